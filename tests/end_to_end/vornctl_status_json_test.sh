#!/usr/bin/env bash
# vornctl status --json as a deployment script reads it: after the
# installer's `create /m` on a machine without the driver's files, the exit
# status says "error findings", and the JSON, read by python3, says which.
# Another vendor's name outside ASCII, stored as Unicode by regedit and read
# by vornctl in the ANSI code page, arrives as UTF-8.
#   vornctl_status_json_test.sh VORNConfig.exe vornctl.exe
# Runs in the test command's Wine session; leaves no registration behind.
set -uo pipefail
config=$1
ctl=$2
wine=/usr/lib/wine/wine64

other='HKEY_LOCAL_MACHINE\SOFTWARE\PassThruSupport.04.04\Gerätebau - Brücke'
regfile=$(mktemp --suffix=.reg)
trap 'rm -f "$regfile"' EXIT
# A .reg file in UTF-16, so that no code page stands between the name and the registry.
python3 -c '
import sys
key = sys.argv[1]
text = "Windows Registry Editor Version 5.00\r\n\r\n[" + key + "]\r\n" + \
    "\"Vendor\"=\"Gerätebau\"\r\n\"Name\"=\"Brücke\"\r\n\"FunctionLibrary\"=\"C:\\\\b.dll\"\r\n"
open(sys.argv[2], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
' "$other" "$regfile"

"$wine" "$config" create /m </dev/null || { echo "create /m failed"; exit 1; }
"$wine" regedit /s "Z:${regfile//\//\\}" </dev/null || { echo "regedit failed"; exit 1; }
json=$("$wine" "$ctl" status --json </dev/null)
status=$?
"$wine" "$config" delete </dev/null
# The other vendor's key, and with it the parent that now holds nothing else.
"$wine" reg delete 'HKLM\SOFTWARE\PassThruSupport.04.04' /f </dev/null >/dev/null 2>&1
rm -f "$WINEPREFIX/drive_c/windows/ZIVORN.ini"

printf '%s' "$json" | python3 -c '
import json, sys
status = int(sys.argv[1])
report = json.load(sys.stdin)
errors = [f for f in report["findings"] if f["severity"] == "error"]
assert status == (1 if errors else 0), (status, errors)
assert status == 1, "no driver library is installed: that is an error"
assert [(r["api"], r["view"], r["found"]) for r in report["registrations"]] == [
    ("04.04", "32", True), ("05.00", "32", True), ("04.04", "64", True), ("05.00", "64", True)], report["registrations"]
codes = sorted({f["code"] for f in report["findings"]})
assert codes == ["config-application-missing", "library-missing"], codes
assert report["ini_address"] == "192.168.1.1", report["ini_address"]
assert all(r["ip_address"] == "192.168.1.1" for r in report["registrations"] if r["api"] == "04.04")
others = [(o["vendor"], o["name"], o["api"], o["view"]) for o in report["other_registrations"]]
assert others == [("Gerätebau", "Brücke", "04.04", "64")], others
print("status --json: exit", status, "and", len(report["findings"]), "findings as expected")
' "$status"
