#!/usr/bin/python3
# What wixl 0.101 leaves out of the package or writes otherwise than
# VORNConfig.wxs says, set in the built package with msitools:
#
#   finish_package.py PACKAGE FILES_DIR WXS
#
# FILES_DIR holds the packaged files under their names; WXS is the source the
# package was built from. Run by build_package.sh under its frozen clock.
# Debian's python3-pefile reads the version resources.
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pefile

package, files, wxs = sys.argv[1], Path(sys.argv[2]), sys.argv[3]

# Custom action type bits (Windows Installer's "Custom Action In-Script
# Execution Options").
ROLLBACK, COMMIT, IN_SCRIPT, NO_IMPERSONATE = 0x100, 0x200, 0x400, 0x800

# Who may do what in the install folder and to the programs in it: SYSTEM and
# Administrators everything, Users read and run (0x1200a9: FILE_GENERIC_READ |
# FILE_GENERIC_EXECUTE), and no entry inherited from the folder above (P), such
# as the root's Authenticated Users Modify on a folder like C:\Tools\VORN. The
# OWNER RIGHTS entry (OW) takes from a user who made the folder before the
# install the owner's implicit right to change its permissions. Folder entries
# pass to the files made in it (OICI).
FOLDER_SDDL = "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)"
FILE_SDDL = "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)(A;;0x1200a9;;;OW)"


def table(name):
    """The rows of a table as dicts, by msiinfo export (no rows if absent)."""
    done = subprocess.run(["msiinfo", "export", package, name], capture_output=True, text=True)
    if done.returncode != 0:
        return []
    lines = done.stdout.replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def sql(*statements):
    arguments = ["msibuild", package]
    for statement in statements:
        arguments += ["-q", statement]
    subprocess.run(arguments, check=True)


def quoted(text):
    return "'" + text.replace("'", "''") + "'"


def version_resource(path):
    """(a.b.c.d, languages) of a PE file's version resource, or None."""
    try:
        pe = pefile.PE(str(path), fast_load=True)
    except pefile.PEFormatError:
        return None
    pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        return None
    fixed = pe.VS_FIXEDFILEINFO[0]
    version = "%d.%d.%d.%d" % (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF, fixed.FileVersionLS >> 16,
                               fixed.FileVersionLS & 0xFFFF)
    languages = []
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for var in getattr(entry, "Var", []):
                for pair in var.entry.values():
                    language = int(pair.split()[0], 16) & 0xFFFF if isinstance(pair, str) else None
                    if language is not None and str(language) not in languages:
                        languages.append(str(language))
    return version, ",".join(languages)


def long_name(field):
    return field.split("|")[-1]


# File Versioning Rules: the installer compares a packaged file with the
# installed one by the File table's Version; an empty Version makes the file
# unversioned, and an installed file with a version then wins over it. wixl
# leaves Version and Language empty; they come from each file's own version
# resource. MsiFileHash holds unversioned files only.
for row in table("File"):
    found = version_resource(files / long_name(row["FileName"]))
    if found is None:
        continue
    version, languages = found
    sql(f"UPDATE `File` SET `Version` = {quoted(version)}, `Language` = {quoted(languages)} "
        f"WHERE `File` = {quoted(row['File'])}",
        f"DELETE FROM `MsiFileHash` WHERE `File_` = {quoted(row['File'])}")

# ICE03: a file or folder name that is not a valid short (8.3) name comes as
# "short|long". wixl writes the long name alone. The short name is made as
# Windows makes one: up to six valid characters, "~" and a number unique in
# its folder, the extension's first three characters.
SHORT_NAME = re.compile(r"^[A-Za-z0-9_$~!#%&'(){}@^`-]{1,8}(\.[A-Za-z0-9_$~!#%&'(){}@^`-]{1,3})?$")


def short_name(name, taken):
    stem, dot, extension = name.rpartition(".")
    if not dot:
        stem, extension = name, ""
    stem = re.sub(r"[^A-Za-z0-9_$~!#%&'(){}@^`-]", "", stem).upper()
    extension = re.sub(r"[^A-Za-z0-9_$~!#%&'(){}@^`-]", "", extension).upper()[:3]
    for number in range(1, 10):
        candidate = f"{stem[:6]}~{number}" + (f".{extension}" if extension else "")
        if candidate not in taken:
            taken.add(candidate)
            return candidate
    raise SystemExit(f"finish_package: no short name for {name}")


def with_short_name(field, taken):
    if "|" in field or SHORT_NAME.match(field) or field in (".", "SourceDir"):
        return None
    return short_name(field, taken) + "|" + field


taken_in = {}
folder_of = {row["Component"]: row["Directory_"] for row in table("Component")}
for row in table("File"):
    taken = taken_in.setdefault(("file", folder_of[row["Component_"]]), set())
    named = with_short_name(row["FileName"], taken)
    if named:
        sql(f"UPDATE `File` SET `FileName` = {quoted(named)} WHERE `File` = {quoted(row['File'])}")
for row in table("Directory"):
    taken = taken_in.setdefault(("directory", row["Directory_Parent"]), set())
    target, colon, source = row["DefaultDir"].partition(":")
    named = with_short_name(target, taken)
    if named:
        value = named + (colon + source if colon else "")
        sql(f"UPDATE `Directory` SET `DefaultDir` = {quoted(value)} WHERE `Directory` = {quoted(row['Directory'])}")
for row in table("Shortcut"):
    taken = taken_in.setdefault(("shortcut", row["Directory_"]), set())
    named = with_short_name(row["Name"], taken)
    if named:
        sql(f"UPDATE `Shortcut` SET `Name` = {quoted(named)} WHERE `Shortcut` = {quoted(row['Shortcut'])}")

# The custom actions' execution as the source says it. wixl writes every
# action that is not deferred as an immediate one, and marks every action
# NoImpersonate unless it says Impersonate="yes". A rollback or commit action
# runs from the script (In-Script, 0x400) on rollback (0x100) or commit
# (0x200); NoImpersonate means something only for actions in the script, and
# ICE68 refuses it on the others.
declared = {action.get("Id"): action for action in ElementTree.parse(wxs).getroot().iter(
    "{http://schemas.microsoft.com/wix/2006/wi}CustomAction")}
for row in table("CustomAction"):
    source = declared.get(row["Action"])
    kind = int(row["Type"])
    execute = source.get("Execute", "immediate") if source is not None else "immediate"
    wanted = kind & ~(ROLLBACK | COMMIT)
    if execute in ("rollback", "commit"):
        wanted |= IN_SCRIPT | (ROLLBACK if execute == "rollback" else COMMIT)
    if wanted & IN_SCRIPT and source is not None and source.get("Impersonate") == "no":
        wanted |= NO_IMPERSONATE
    if not wanted & IN_SCRIPT:
        wanted &= ~NO_IMPERSONATE
    if wanted != kind:
        sql(f"UPDATE `CustomAction` SET `Type` = {wanted} WHERE `Action` = {quoted(row['Action'])}")

# Securing Resources: MsiLockPermissionsEx (Windows Installer 5.0; the package
# has no LockPermissions table, which together with it fails with 1941) sets
# the install folder's permissions when CreateFolders makes it, and each
# program's when InstallFiles writes it. wixl knows neither table nor element.
folder_components = [row for row in table("CreateFolder") if row["Directory_"] == "INSTALLDIR"]
if not folder_components:
    raise SystemExit("finish_package: no CreateFolder row for INSTALLDIR to lock")
locks = [("LockInstallFolder", "INSTALLDIR", "CreateFolder", FOLDER_SDDL)]
components_in_folder = {row["Component"] for row in table("Component") if row["Directory_"] == "INSTALLDIR"}
for row in table("File"):
    if row["Component_"] in components_in_folder:
        locks.append(("Lock" + row["File"], row["File"], "File", FILE_SDDL))
sql("CREATE TABLE `MsiLockPermissionsEx` (`MsiLockPermissionsEx` CHAR(72) NOT NULL, `LockObject` CHAR(72) NOT NULL, "
    "`Table` CHAR(32) NOT NULL, `SDDLText` LONGCHAR NOT NULL, `Condition` CHAR(255) PRIMARY KEY `MsiLockPermissionsEx`)",
    *[f"INSERT INTO `MsiLockPermissionsEx` (`MsiLockPermissionsEx`, `LockObject`, `Table`, `SDDLText`) "
      f"VALUES ({quoted(key)}, {quoted(lock)}, {quoted(kind)}, {quoted(sddl)})" for key, lock, kind, sddl in locks])
