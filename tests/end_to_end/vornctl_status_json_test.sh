#!/usr/bin/env bash
# vornctl status --json as a deployment script reads it: after the
# installer's `create /m` on a machine without the driver's files, the exit
# status says "error findings", and the JSON, read by python3, says which.
#   vornctl_status_json_test.sh VORNConfig.exe vornctl.exe
# Runs in the test command's Wine session; leaves no registration behind.
set -uo pipefail
config=$1
ctl=$2
wine=/usr/lib/wine/wine64

"$wine" "$config" create /m </dev/null || { echo "create /m failed"; exit 1; }
json=$("$wine" "$ctl" status --json </dev/null)
status=$?
"$wine" "$config" delete </dev/null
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
print("status --json: exit", status, "and", len(report["findings"]), "findings as expected")
' "$status"
