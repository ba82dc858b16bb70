#!/usr/bin/python3
# The package check: reads the built Windows Installer packages with msitools
# and checks them against Windows Installer's documented rules, which Wine's
# msiexec does not enforce (it is more lenient than Windows), so that the
# package tests under Wine cannot show them. Each rule names the
# documentation it rests on.
#
#   scripts/check-package.py PACKAGE...     (the x86 and the x64 package)
#
# Prints one line per rule and package, "ok" or what is wrong; exits 1 when a
# rule fails. Debian's python3-pefile reads the version resources.
import re
import subprocess
import sys
import tempfile
from pathlib import Path

import pefile

ROLLBACK, COMMIT, IN_SCRIPT, NO_IMPERSONATE = 0x100, 0x200, 0x400, 0x800
FILE_GENERIC_READ_EXECUTE = 0x1200A9
FULL_CONTROL = 0x1F01FF
UPGRADE_ONLY_DETECT, UPGRADE_INCLUDE_MINIMUM, UPGRADE_INCLUDE_MAXIMUM = 0x2, 0x100, 0x200
COMPONENT_64BIT, LOCATOR_64BIT = 0x100, 0x10


class Package:
    def __init__(self, path):
        self.path = path
        self._tables = {}

    def table(self, name):
        """A table's rows as dicts (none when the package has no such table)."""
        if name not in self._tables:
            done = subprocess.run(["msiinfo", "export", self.path, name], capture_output=True, text=True)
            rows = []
            if done.returncode == 0:
                lines = done.stdout.replace("\r", "").split("\n")
                columns = lines[0].split("\t")
                rows = [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]
            self._tables[name] = rows
        return self._tables[name]

    def has_table(self, name):
        done = subprocess.run(["msiinfo", "tables", self.path], capture_output=True, text=True, check=True)
        return name in done.stdout.split()

    def property(self, name):
        return next((row["Value"] for row in self.table("Property") if row["Property"] == name), "")

    def summary(self, field):
        done = subprocess.run(["msiinfo", "suminfo", self.path], capture_output=True, text=True, check=True)
        match = re.search(rf"^{field}: (.*)$", done.stdout, re.M)
        return match.group(1) if match else ""

    def sequence(self, table="InstallExecuteSequence"):
        return sorted(self.table(table), key=lambda row: int(row["Sequence"]))

    def custom_actions(self):
        return {row["Action"]: int(row["Type"]) for row in self.table("CustomAction")}


def long_name(field):
    return field.split("|")[-1]


# ---------------------------------------------------------------- conditions
# A reader of the Conditional Statement Syntax, as far as the package's
# conditions use it: properties, string and integer literals, ( ), NOT, AND,
# OR, and the comparisons = <> < > <= >= with ~ for case-insensitive ones.
TOKEN = re.compile(r'\s*(?:(?P<string>"[^"]*")|(?P<number>-?\d+)|(?P<op>~?(?:<>|>=|<=|=|<|>))|(?P<paren>[()])'
                   r'|(?P<name>[A-Za-z_][A-Za-z0-9_.]*))')


def tokens(text):
    position, found = 0, []
    while position < len(text.rstrip()):
        match = TOKEN.match(text, position)
        if not match:
            raise ValueError(f"cannot read condition {text!r} at {position}")
        found.append((match.lastgroup, match.group(match.lastgroup)))
        position = match.end()
    return found


def evaluate(condition, properties):
    """Whether `condition` holds with `properties` set (others unset)."""
    if not condition.strip():
        return True
    items = tokens(condition)
    position = 0

    def peek():
        return items[position] if position < len(items) else (None, None)

    def take():
        nonlocal position
        position += 1
        return items[position - 1]

    def value():
        kind, text = take()
        if kind == "string":
            return text[1:-1]
        if kind == "number":
            return int(text)
        if kind == "name":
            return properties.get(text, "")
        raise ValueError(f"unexpected {text!r} in {condition!r}")

    def comparison():
        kind, text = peek()
        if kind == "paren" and text == "(":
            take()
            result = disjunction()
            take()
            return result
        if kind == "name" and text.upper() == "NOT":
            take()
            return not comparison()
        left = value()
        kind, op = peek()
        if kind != "op":
            return left not in ("", None)
        take()
        right = value()
        insensitive = op.startswith("~")
        op = op.lstrip("~")
        if insensitive and isinstance(left, str) and isinstance(right, str):
            left, right = left.lower(), right.lower()
        if isinstance(left, int) != isinstance(right, int):
            left, right = str(left), str(right)
        return {"=": left == right, "<>": left != right, "<": left < right, ">": left > right,
                "<=": left <= right, ">=": left >= right}[op]

    def conjunction():
        result = comparison()
        while peek()[0] == "name" and peek()[1].upper() == "AND":
            take()
            result = comparison() and result
        return result

    def disjunction():
        result = conjunction()
        while peek()[0] == "name" and peek()[1].upper() == "OR":
            take()
            result = conjunction() or result
        return result

    return disjunction()


# The runs of a package's life, as the properties Windows Installer sets for
# them (Wine sets no UPGRADINGPRODUCTCODE; the older version's own
# FindNewerVersion sets NEWERVERSIONDETECTED instead).
RUNS = {
    "first install": {},
    "first install with ADDRESS": {"ADDRESS": "10.1.2.3"},
    "upgrade or replacement of the other build": {"OLDERVERSIONDETECTED": "{0}"},
    "upgrade with ADDRESS": {"OLDERVERSIONDETECTED": "{0}", "ADDRESS": "10.1.2.3"},
    "removal": {"Installed": "1", "REMOVE": "ALL"},
    "removal by an upgrade (Windows)": {"Installed": "1", "REMOVE": "ALL", "UPGRADINGPRODUCTCODE": "{1}"},
    "removal by an upgrade (Wine)": {"Installed": "1", "REMOVE": "ALL", "NEWERVERSIONDETECTED": "{1}"},
    "repair": {"Installed": "1", "REINSTALL": "ALL", "REINSTALLMODE": "omus"},
    "ADDRESS on an installed product": {"Installed": "1", "ADDRESS": "10.1.2.3"},
}


# ---------------------------------------------------------------------- rules
def file_versions(package, extracted):
    """File Versioning Rules; File Table (Version, Language); MsiFileHash
    Table: a versioned file's Version and Language are its version
    resource's, or Windows treats it as unversioned and never lets it replace
    an installed program that has a version; only unversioned files are
    hashed."""
    problems = []
    hashed = {row["File_"] for row in package.table("MsiFileHash")}
    found = {path.name: path for path in Path(extracted).rglob("*") if path.is_file()}
    for row in package.table("File"):
        name = long_name(row["FileName"])
        if name not in found:
            problems.append(f"{name} is not in the package's cabinet")
            continue
        try:
            pe = pefile.PE(str(found[name]), fast_load=True)
            pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
        except pefile.PEFormatError:
            pe = None
        if pe is None or not hasattr(pe, "VS_FIXEDFILEINFO"):
            if row["Version"]:
                problems.append(f"{name} has no version resource but Version {row['Version']}")
            continue
        fixed = pe.VS_FIXEDFILEINFO[0]
        version = "%d.%d.%d.%d" % (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                                   fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)
        languages = []
        for info in getattr(pe, "FileInfo", []):
            for entry in info:
                for var in getattr(entry, "Var", []):
                    for pair in var.entry.values():
                        languages.append(str(int(pair.split()[0], 16)))
        if row["Version"] != version:
            problems.append(f"{name}: File Version {row['Version']!r}, version resource {version}")
        if row["Language"] != ",".join(languages):
            problems.append(f"{name}: File Language {row['Language']!r}, version resource {','.join(languages)}")
        if row["File"] in hashed:
            problems.append(f"{name} is versioned but has an MsiFileHash row")
    return problems


SHORT = re.compile(r"^[A-Za-z0-9_$~!#%&'(){}@^`-]{1,8}(\.[A-Za-z0-9_$~!#%&'(){}@^`-]{1,3})?$")


def short_names(package, extracted):
    """ICE03 (Filename data type): a name that is not a valid short (8.3) name
    is written "short|long", the short part a valid 8.3 name. TARGETDIR's
    "SourceDir" and "." (a folder that takes its parent's name) are the
    documented exceptions."""
    problems = []
    names = [("File " + row["File"], row["FileName"]) for row in package.table("File")]
    for row in package.table("Directory"):
        for part in row["DefaultDir"].split(":"):
            if part not in ("SourceDir", "."):
                names.append(("Directory " + row["Directory"], part))
    names += [("Shortcut " + row["Shortcut"], row["Name"]) for row in package.table("Shortcut")]
    for where, field in names:
        short = field.split("|")[0]
        if not SHORT.match(short):
            problems.append(f"{where}: {field!r} has no valid short name")
    return problems


def impersonation(package, extracted):
    """ICE68 and Custom Action In-Script Execution Options: NoImpersonate
    (0x800) means something only for an action in the script; every action in
    the script (deferred, rollback, commit) writes the machine's state (HKLM,
    the Windows folder) and runs as the system, without impersonation."""
    problems = []
    for action, kind in package.custom_actions().items():
        if kind & IN_SCRIPT and not kind & NO_IMPERSONATE:
            problems.append(f"{action} runs in the script but impersonates the user (type {kind})")
        if not kind & IN_SCRIPT and kind & NO_IMPERSONATE:
            problems.append(f"{action} is immediate but marked NoImpersonate (type {kind})")
    return problems


# The custom-action DLL's entry points by what they do: those that write the
# machine's state (HKLM, the Windows folder, the firewall), and those that only
# read it and set properties.
WRITING_ENTRIES = {"RunProgram", "RunRepair", "WriteInstallationDirectory", "RestoreInstallationDirectory", "UndoInstall",
                   "RemoveRegistrations", "UndoRemoval", "AddFirewallRules", "UndoFirewallRules",
                   "RemoveFirewallRules", "UndoFirewallRemoval"}
READING_ENTRIES = {"CheckAddress", "CheckInstallationFolder", "FindNewerVersion", "SnapshotMachine", "SnapshotRemoval"}
DLL_IN_BINARY = 1


def writes_in_script(package, extracted):
    """Custom Action In-Script Execution Options, Rollback Custom Actions:
    an action that writes the machine's state runs from the script (deferred,
    rollback or commit; an immediate one runs before the transaction and
    nothing undoes it) and as the system; an immediate action of the DLL only
    reads. Every entry point the package calls is one of the two kinds."""
    problems = []
    for row in package.table("CustomAction"):
        kind = int(row["Type"])
        if kind & 0x3F != DLL_IN_BINARY:
            continue
        entry = row["Target"]
        if entry in WRITING_ENTRIES and kind & (IN_SCRIPT | NO_IMPERSONATE) != IN_SCRIPT | NO_IMPERSONATE:
            problems.append(f"{row['Action']} ({entry}) writes the machine's state but is not deferred as the "
                            f"system (type {kind})")
        elif entry in READING_ENTRIES and kind & IN_SCRIPT:
            problems.append(f"{row['Action']} ({entry}) only reads but runs from the script (type {kind})")
        elif entry not in WRITING_ENTRIES | READING_ENTRIES:
            problems.append(f"{row['Action']} calls {entry}, which the check does not know as writing or reading")
    return problems


def rollback_before_writes(package, extracted):
    """Rollback Custom Actions: a rollback action runs only if it was
    scheduled before the failure point, so in every run of the package's life
    each deferred action that writes the machine's state comes after a
    rollback action of the same run (the rollback-dependent steps are
    documented for RollbackDisabled, where none runs)."""
    problems = []
    kinds = package.custom_actions()
    for run, properties in RUNS.items():
        rollback_seen = None
        for row in package.sequence():
            if not evaluate(row["Condition"], properties):
                continue
            kind = kinds.get(row["Action"])
            if kind is None or not kind & IN_SCRIPT:
                continue
            if kind & ROLLBACK:
                rollback_seen = rollback_seen or row["Action"]
            elif not kind & COMMIT and rollback_seen is None:
                problems.append(f"{run}: {row['Action']} ({row['Sequence']}) has no rollback action before it")
    return problems


def remove_existing_products(package, extracted):
    """RemoveExistingProducts Action and ICE63: the older version is removed
    between InstallExecute and InstallFinalize, directly after InstallExecute:
    this version's script (its files, the quiet repair, its registration)
    has run, so that the older package's removal finds it registered, and a
    failed or cancelled removal rolls back both."""
    problems = []
    sequence = [row["Action"] for row in package.sequence()]
    for action in ("InstallExecute", "RemoveExistingProducts", "InstallFinalize"):
        if action not in sequence:
            return [f"{action} is not in InstallExecuteSequence"]
    execute = sequence.index("InstallExecute")
    if sequence[execute + 1:execute + 3] != ["RemoveExistingProducts", "InstallFinalize"]:
        problems.append("not InstallExecute, RemoveExistingProducts, InstallFinalize in a row: " +
                        ", ".join(sequence[execute:]))
    kinds = package.custom_actions()
    for action in sequence[execute + 1:]:
        if action in kinds and kinds[action] & IN_SCRIPT:
            problems.append(f"{action} runs in the script after InstallExecute")
    for action in ("RegisterProduct", "PublishProduct", "InstallFiles"):
        if action in sequence and sequence.index(action) > execute:
            problems.append(f"{action} comes after InstallExecute")
    condition = next(row["Condition"] for row in package.table("InstallExecuteSequence")
                     if row["Action"] == "RemoveExistingProducts")
    if condition:
        problems.append(f"RemoveExistingProducts is conditioned: {condition}")
    return problems


def upgrade_rows(package, extracted):
    """Upgrade Table, FindRelatedProducts Action, SecureCustomProperties: as
    the README says, every installed version up to and including this one
    (the other build of the same version too) is found as
    OLDERVERSIONDETECTED and removed; a newer one is only detected, as
    NEWERVERSIONDETECTED, and a first install under it stops (LaunchCondition).
    Both properties are secure, or they do not reach the server side."""
    problems = []
    version, code = package.property("ProductVersion"), package.property("UpgradeCode")
    rows = {row["ActionProperty"]: row for row in package.table("Upgrade")}
    expected = {
        "OLDERVERSIONDETECTED": ("0.0.0", version, UPGRADE_INCLUDE_MINIMUM | UPGRADE_INCLUDE_MAXIMUM),
        "NEWERVERSIONDETECTED": (version, "", UPGRADE_ONLY_DETECT),
    }
    if set(rows) != set(expected) or len(package.table("Upgrade")) != 2:
        problems.append(f"Upgrade rows for {sorted(rows)}, expected {sorted(expected)}")
    for prop, (minimum, maximum, attributes) in expected.items():
        row = rows.get(prop)
        if row is None:
            continue
        got = (row["UpgradeCode"], row["VersionMin"], row["VersionMax"], int(row["Attributes"] or 0),
               row.get("Remove", ""), row.get("Language", ""))
        if got != (code, minimum, maximum, attributes, "", ""):
            problems.append(f"{prop}: {got}, expected {(code, minimum, maximum, attributes, '', '')}")
    secure = package.property("SecureCustomProperties").split(";")
    for prop in expected:
        if prop not in secure:
            problems.append(f"{prop} is not in SecureCustomProperties")
    if not any(row["Condition"].replace(" ", "") == "InstalledORNOTNEWERVERSIONDETECTED"
               for row in package.table("LaunchCondition")):
        problems.append("no launch condition stops a first install under a newer version")
    return problems


SDDL_ACE = re.compile(r"\((A|D);([A-Z]*);([^;]*);;;([A-Z]{2}|S-[0-9-]+)\)")
RIGHTS = {"FA": FULL_CONTROL, "GA": FULL_CONTROL, "FR": 0x120089, "FX": 0x1200A0, "FW": 0x120116}


def rights(text):
    if text.startswith("0x"):
        return int(text, 16)
    mask = 0
    for name in re.findall("..", text):
        mask |= RIGHTS.get(name, 0xFFFFFFFF)
    return mask


def dacl_problems(what, sddl, container):
    """A protected DACL that gives SYSTEM and Administrators full control and
    Users read and run, and nobody else more than read and run."""
    problems = []
    if not sddl.startswith("D:P"):
        problems.append(f"{what}: {sddl} is not a protected DACL (it would inherit its parent's entries)")
    aces = SDDL_ACE.findall(sddl)
    if not aces or "".join(f"({'|'.join(a)})" for a in aces).count("(") != sddl.count("("):
        problems.append(f"{what}: cannot read {sddl}")
    granted = {}
    for kind, flags, mask, sid in aces:
        if kind != "A":
            continue
        granted[sid] = granted.get(sid, 0) | rights(mask)
        if container and not ("OI" in flags and "CI" in flags):
            problems.append(f"{what}: the entry for {sid} does not pass to files and folders in it")
    for sid in ("SY", "BA"):
        if granted.get(sid, 0) & FULL_CONTROL != FULL_CONTROL:
            problems.append(f"{what}: {sid} lacks full control")
    if granted.get("BU", 0) & FILE_GENERIC_READ_EXECUTE != FILE_GENERIC_READ_EXECUTE:
        problems.append(f"{what}: Users cannot read and run")
    for sid, mask in granted.items():
        if sid not in ("SY", "BA") and mask & ~FILE_GENERIC_READ_EXECUTE:
            problems.append(f"{what}: {sid} may do more than read and run ({mask:#x})")
    return problems


def install_folder_permissions(package, extracted):
    """Securing Resources, MsiLockPermissionsEx Table (Windows Installer 5.0,
    so InstallerVersion 500; never beside a LockPermissions table, error
    1941): the install folder (its CreateFolder row) and every program in it
    admit only Administrators and SYSTEM to change them, whatever folder the
    package installs to. Wine does not enforce file permissions; this is
    where it shows."""
    problems = []
    if package.has_table("LockPermissions"):
        problems.append("a LockPermissions table beside MsiLockPermissionsEx")
    if int((package.summary("Version") or "0").split()[0]) < 500:
        problems.append(f"InstallerVersion {package.summary('Version')} is below 500")
    locks = {(row["LockObject"], row["Table"]): row for row in package.table("MsiLockPermissionsEx")}
    if not any(row["Directory_"] == "INSTALLDIR" for row in package.table("CreateFolder")):
        problems.append("no CreateFolder row for INSTALLDIR")
    folder = locks.get(("INSTALLDIR", "CreateFolder"))
    if folder is None:
        problems.append("INSTALLDIR has no MsiLockPermissionsEx row")
    else:
        problems += dacl_problems("INSTALLDIR", folder["SDDLText"], True)
        if folder["Condition"]:
            problems.append(f"INSTALLDIR's permissions are conditioned: {folder['Condition']}")
    in_folder = {row["Component"] for row in package.table("Component") if row["Directory_"] == "INSTALLDIR"}
    for row in package.table("File"):
        if row["Component_"] not in in_folder:
            continue
        lock = locks.get((row["File"], "File"))
        if lock is None:
            problems.append(f"{long_name(row['FileName'])} has no MsiLockPermissionsEx row")
        else:
            problems += dacl_problems(long_name(row["FileName"]), lock["SDDLText"], False)
    return problems


def remembered_folder(package, extracted):
    """AppSearch Action, RegLocator Table, Registry Table (the remembered
    property pattern): INSTALLDIR is written at install to a registry value of
    the package and read back by AppSearch from the same value, in the same
    registry view, so that an upgrade, a repair, a change and the removal use
    the folder the first install chose."""
    problems = []
    searches = [row["Signature_"] for row in package.table("AppSearch") if row["Property"] == "INSTALLDIR"]
    if len(searches) != 1:
        return [f"AppSearch rows for INSTALLDIR: {searches}"]
    locator = next((row for row in package.table("RegLocator") if row["Signature_"] == searches[0]), None)
    if locator is None:
        return [f"no RegLocator row {searches[0]}"]
    components = {row["Component"]: int(row["Attributes"]) for row in package.table("Component")}
    written = [row for row in package.table("Registry")
               if (row["Root"], row["Key"].lower(), row["Name"].lower()) ==
               (locator["Root"], locator["Key"].lower(), locator["Name"].lower())]
    if len(written) != 1 or written[0]["Value"] != "[INSTALLDIR]":
        problems.append(f"the value AppSearch reads is not written as [INSTALLDIR]: {written}")
    elif bool(components[written[0]["Component_"]] & COMPONENT_64BIT) != bool(int(locator["Type"]) & LOCATOR_64BIT):
        problems.append("AppSearch reads INSTALLDIR from another registry view than the package writes it to")
    if int(locator["Type"]) & 0xF != 2:
        problems.append(f"RegLocator Type {locator['Type']} does not read the raw value")
    return problems


RULES = [file_versions, short_names, impersonation, writes_in_script, rollback_before_writes, remove_existing_products,
         upgrade_rows, install_folder_permissions, remembered_folder]


def shared_components(packages):
    """Component Rules and Changing the Component Code: a component that two
    packages share (the Start-menu shortcut, so that replacing one build by
    the other keeps it) has the same GUID, the same key path in the same
    registry view, and the same resources in both; the programs of the two
    builds, in different folders, have GUIDs of their own."""
    problems = []

    def shortcut_components(package):
        components = {row["Component"]: row for row in package.table("Component")}
        registry = {row["Registry"]: row for row in package.table("Registry")}
        result = {}
        for shortcut in package.table("Shortcut"):
            component = components[shortcut["Component_"]]
            key = registry.get(component["KeyPath"])
            result[component["ComponentId"]] = (
                shortcut["Name"], shortcut["Directory_"], component["Attributes"],
                (key["Root"], key["Key"], key["Name"]) if key else component["KeyPath"])
        return result

    first, *others = packages
    for other in others:
        if shortcut_components(first) != shortcut_components(other):
            problems.append(f"the shortcut's components differ: {shortcut_components(first)} in {first.path}, "
                            f"{shortcut_components(other)} in {other.path}")

        def program_guids(package):
            return {row["ComponentId"] for row in package.table("Component") if row["Directory_"] == "INSTALLDIR"
                    and not row["KeyPath"] in {r["Registry"] for r in package.table("Registry")}}

        if program_guids(first) & program_guids(other):
            problems.append("the two builds' programs share component GUIDs")
        if first.property("UpgradeCode") != other.property("UpgradeCode"):
            problems.append("the two builds have different UpgradeCodes")
        if first.property("ProductCode") == other.property("ProductCode"):
            problems.append("the two builds have the same ProductCode")
    return problems


def main():
    if len(sys.argv) < 2:
        print("usage: check-package.py PACKAGE...", file=sys.stderr)
        return 2
    packages = [Package(path) for path in sys.argv[1:]]
    failed = 0
    for package in packages:
        if not Path(package.path).is_file():
            print(f"package check: {package.path} is missing: build the msi target first")
            failed += 1
            continue
        with tempfile.TemporaryDirectory() as extracted:
            subprocess.run(["msiextract", "-C", extracted, package.path], check=True, stdout=subprocess.DEVNULL)
            for rule in RULES:
                problems = rule(package, extracted)
                failed += bool(problems)
                print(f"{'ok  ' if not problems else 'FAIL'} {rule.__name__}: {package.path}")
                for problem in problems:
                    print(f"       {problem}")
    if len(packages) > 1 and all(Path(package.path).is_file() for package in packages):
        problems = shared_components(packages)
        failed += bool(problems)
        print(f"{'ok  ' if not problems else 'FAIL'} shared_components: both packages")
        for problem in problems:
            print(f"       {problem}")
    print(f"package check: {'every rule holds' if not failed else f'{failed} rule(s) broken'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
