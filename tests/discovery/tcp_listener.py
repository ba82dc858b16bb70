#!/usr/bin/python3
"""A device's TCP port for the probe tests, run in the device namespace:
accepts every connection on ADDRESS:PORT and closes it at once.

Prints "ready" once it listens.
"""

import socket
import sys


def main():
    address, port = sys.argv[1], int(sys.argv[2])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
    listener.listen(16)
    print("ready", flush=True)
    while True:
        connection, peer = listener.accept()
        print(f"connection from {peer[0]}:{peer[1]}", flush=True)
        connection.close()


if __name__ == "__main__":
    main()
