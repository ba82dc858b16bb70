#!/usr/bin/python3
"""The devices' side of the discovery tests, run in the device namespace.

Takes commands, one line per TCP connection on CONTROL_ADDRESS:5390, and
answers "ok ..." once the peer is in the asked state:

  quiet                       no responder, no armed datagrams; forgets the
                              queries seen
  queries                     "ok COUNT HEX": how many queries with identifier
                              0x1234 arrived since "quiet", and the last one
  responder NAME IP           a real responder (python3-zeroconf) offering
                              NAME._vantrel._tcp.local. with the A address IP
  crafted multicast|unicast HEX...
                              on the next query with identifier 0x1234, send
                              these datagrams in order, to 224.0.0.251:5353
                              or back to the query's sender; the word "pause"
                              in place of a datagram waits PAUSE_SECONDS

Prints "ready" when the control port listens.
"""

import socket
import struct
import sys
import threading
import time

from zeroconf import IPVersion, ServiceInfo, Zeroconf

MDNS_GROUP = "224.0.0.251"
MDNS_PORT = 5353
CONTROL_PORT = 5390
# Half the searcher's quiet interval: a pause never ends its listening.
PAUSE_SECONDS = 0.5
SERVICE_TYPE = "_vantrel._tcp.local."


class CraftedSender:
    """Sees every query on the mDNS port and plays armed datagrams once."""

    def __init__(self, address):
        self.address = address
        self.lock = threading.Lock()
        self.armed = None
        self.played = 0
        self.queries = []
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
        self.sock.bind(("", MDNS_PORT))
        membership = socket.inet_aton(MDNS_GROUP) + socket.inet_aton(address)
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(address))
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 0)
        self.sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
        threading.Thread(target=self._listen, daemon=True).start()

    def arm(self, mode, datagrams):
        with self.lock:
            self.armed = (mode, datagrams)

    def disarm(self):
        with self.lock:
            self.armed = None
            self.queries = []
            played, self.played = self.played, 0
            return played

    def seen_queries(self):
        with self.lock:
            last = self.queries[-1].hex() if self.queries else "-"
            return f"ok {len(self.queries)} {last}"

    def _listen(self):
        while True:
            data, sender = self.sock.recvfrom(9000)
            if len(data) < 4:
                continue
            identifier, flags = struct.unpack("!HH", data[:4])
            if identifier != 0x1234 or flags & 0x8000:
                continue
            with self.lock:
                self.queries.append(data)
                armed, self.armed = self.armed, None
            if armed is None:
                continue
            mode, datagrams = armed
            target = (MDNS_GROUP, MDNS_PORT) if mode == "multicast" else sender
            print(f"query from {sender[0]}:{sender[1]}: {len(datagrams)} datagrams to {target[0]}:{target[1]}", flush=True)
            for datagram in datagrams:
                if datagram is None:
                    time.sleep(PAUSE_SECONDS)
                    continue
                self.sock.sendto(datagram, target)
                time.sleep(0.02)  # keeps the order of arrival; far below the quiet interval
            with self.lock:
                self.played += 1


class Responder:
    def __init__(self, address):
        self.address = address
        self.zeroconf = None

    def start(self, name, ip):
        self.stop()
        self.zeroconf = Zeroconf(interfaces=[self.address], ip_version=IPVersion.V4Only)
        info = ServiceInfo(
            SERVICE_TYPE,
            f"{name}.{SERVICE_TYPE}",
            addresses=[socket.inet_aton(ip)],
            port=7000,
            server=f"{name}.local.",
        )
        self.zeroconf.register_service(info)  # returns after probing and announcing
        # A record multicast within the last second is answered only after a
        # delay (RFC 6762, section 14); let the announcements age first, so the
        # answer comes within the searcher's quiet interval.
        time.sleep(1.2)

    def stop(self):
        if self.zeroconf is not None:
            self.zeroconf.close()  # sends the goodbyes before it returns
            self.zeroconf = None


def handle(line, sender, responder):
    words = line.split()
    if not words:
        return "error empty"
    if words[0] == "quiet":
        responder.stop()
        return f"ok played={sender.disarm()}"
    if words[0] == "queries":
        return sender.seen_queries()
    if words[0] == "responder" and len(words) == 3:
        sender.disarm()
        responder.start(words[1], words[2])
        return "ok"
    if words[0] == "crafted" and len(words) >= 3 and words[1] in ("multicast", "unicast"):
        responder.stop()
        sender.arm(words[1], [None if w == "pause" else bytes.fromhex(w) for w in words[2:]])
        return "ok"
    return "error " + line


def main():
    address = sys.argv[1]
    sender = CraftedSender(address)
    responder = Responder(address)
    control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    control.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    control.bind((address, CONTROL_PORT))
    control.listen(4)
    print("ready", flush=True)
    while True:
        connection, _ = control.accept()
        with connection, connection.makefile("rw", newline="\n") as stream:
            line = stream.readline().strip()
            try:
                reply = handle(line, sender, responder)
            except Exception as error:  # reported to the test, which fails on it
                reply = f"error {error!r}"
            stream.write(reply + "\n")
            stream.flush()


if __name__ == "__main__":
    main()
