#!/usr/bin/env bash
# Every JSON output of vornctl, as real runs give it, against its schema in
# ctl/schemas/ (draft 2020-12, Debian's python3-jsonschema): status on an
# empty machine, after `create /m` (with --probe) and with a damaged
# registration; repair of that registration, dry and for real; detect on the
# test network; probe reachable, refused and without a target. A copy of one output with a member taken out
# and one with a member added must be refused, so the check can fail.
#   vornctl_json_schema_test.sh VORNConfig.exe vornctl.exe SCHEMA_DIR
# VORN_CTL_UNDER_TEST and VORN_PROGRAM_UNDER_TEST (Unix paths) choose other
# builds, e.g. the shipping 32-bit ones. Runs in the test command's Wine
# session; leaves no registration behind.
set -uo pipefail
config=${VORN_PROGRAM_UNDER_TEST:-$1}
ctl=${VORN_CTL_UNDER_TEST:-$2}
schemas=$3
wine=/usr/lib/wine/wine64
device=${VORN_NETNS_DEV_ADDR:-}
outputs=$(mktemp -d)
trap 'rm -rf "$outputs"' EXIT

cleanup_machine() {
  "$wine" "$config" delete </dev/null >/dev/null 2>&1
  rm -f "$WINEPREFIX/drive_c/windows/ZIVORN.ini"
}
# NAME SCHEMA ARGS...: one output, kept with the schema it must meet.
capture() {
  local name=$1 schema=$2
  shift 2
  "$wine" "$ctl" "$@" </dev/null >"$outputs/$name.$schema.json" 2>/dev/null
  echo "$name: vornctl $* exited $?"
}

cleanup_machine
capture status-empty status status --json
"$wine" "$config" create /m </dev/null || { echo "create /m failed"; exit 1; }
capture status-created status status --json --probe
"$wine" reg delete 'HKLM\SOFTWARE\PassThruSupport.04.04\Zandor Instruments - VORN' /v Logging /f /reg:64 \
  </dev/null >/dev/null 2>&1
"$wine" reg add 'HKLM\SOFTWARE\PassThruSupport.04.04\Zandor Instruments - VORN' /v PortNum /t REG_SZ /d 7000 /f \
  /reg:32 </dev/null >/dev/null 2>&1
capture status-damaged status status --json
capture repair-dry repair repair --dry-run --json
capture repair-done repair repair --json
capture probe-registered probe probe --json --timeout-ms 500
if [ -n "$device" ]; then
  capture probe-reachable probe probe --json --address "$device" --port 7000
fi
capture probe-refused probe probe --json --address 127.0.0.1 --port 9
cleanup_machine
capture probe-none probe probe --json
# The device side's peer answers only when a test asks it to: no device.
[ -n "$device" ] && capture detect-quiet detect detect --json --quiet-seconds 1

/usr/bin/python3 - "$schemas" "$outputs" <<'PY'
import json, pathlib, sys
import jsonschema

schemas = {p.name.split(".")[0]: json.loads(p.read_text()) for p in pathlib.Path(sys.argv[1]).glob("*.schema.json")}
store = {}
for schema in schemas.values():
    jsonschema.Draft202012Validator.check_schema(schema)
    store[schema["$id"]] = schema
def validator(kind):
    resolver = jsonschema.RefResolver.from_schema(schemas[kind], store=store)
    return jsonschema.Draft202012Validator(schemas[kind], resolver=resolver)

failed = 0
checked = {}
for path in sorted(pathlib.Path(sys.argv[2]).glob("*.json")):
    name, kind, _ = path.name.split(".")
    text = path.read_text(encoding="utf-8")
    try:
        document = json.loads(text)
    except ValueError as e:
        print(f"FAIL {name}: not JSON ({e}): {text[:200]!r}")
        failed += 1
        continue
    errors = sorted(validator(kind).iter_errors(document), key=str)
    for error in errors:
        print(f"FAIL {name} against {kind}.schema.json: {'/'.join(map(str, error.absolute_path))}: {error.message}")
    failed += bool(errors)
    checked[name] = (kind, document)
    if not errors:
        print(f"ok   {name} meets {kind}.schema.json")

# The outputs hold what the runs were meant to produce, so each shape was met.
expect = {
    "status-empty": lambda d: not any(r["found"] for r in d["registrations"]),
    "status-created": lambda d: all(r["found"] for r in d["registrations"]) and "probe" in d,
    "status-damaged": lambda d: {"value-missing", "value-wrong-kind"} <= {f["code"] for f in d["findings"]},
    "probe-refused": lambda d: d["result"] == "refused",
    "probe-none": lambda d: d["target"] is None and d["problem"],
    "probe-reachable": lambda d: d["result"] == "reachable",
    "repair-dry": lambda d: d["dry_run"] and len(d["changes"]) >= 2 and not d["in_order"],
    "repair-done": lambda d: not d["dry_run"] and len(d["changes"]) >= 2 and not d["failures"],
}
for name, holds in expect.items():
    if name in checked and not holds(checked[name][1]):
        print(f"FAIL {name} does not show what its run was for: {checked[name][1]}")
        failed += 1

# The schemas refuse what breaks the contract: a member missing, an unknown
# member, another schema version.
kind, document = checked["status-created"]
spoiled = [
    ("without schemaVersion", {k: v for k, v in document.items() if k != "schemaVersion"}),
    ("with an unknown member", dict(document, extra=1)),
    ("with schemaVersion 2", dict(document, schemaVersion=2)),
    ("with a registration lacking its port",
     dict(document, registrations=[{k: v for k, v in r.items() if k != "port"} for r in document["registrations"]])),
]
for what, bad in spoiled:
    if validator(kind).is_valid(bad):
        print(f"FAIL status output {what} passed the schema")
        failed += 1
print(f"{len(checked)} outputs checked, {failed} failures")
sys.exit(1 if failed or len(checked) < 8 else 0)
PY
