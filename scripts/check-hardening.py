#!/usr/bin/env python3
"""Reads back, from each shipped image of the given build folders, what the
build asks of the linker and of the loader, and fails when any is missing:

- DllCharacteristics: DYNAMIC_BASE (ASLR) and NX_COMPAT (DEP) everywhere,
  HIGH_ENTROPY_VA in 64-bit images, TERMINAL_SERVICE_AWARE in the programs;
- a .reloc section with a non-empty base relocation directory (ASLR needs it);
- imports only from KnownDLLs, which Windows loads from System32 whatever
  the search order, so that no library of the same name beside the program
  is loaded in their place.

Usage: check-hardening.py BUILD_DIR...   (objdump from binutils-mingw-w64)
"""
import re
import subprocess
import sys

IMAGES = ("VORNConfig.exe", "vornctl.exe", "VORNCustomActions.dll")

DYNAMIC_BASE = 0x0040
HIGH_ENTROPY_VA = 0x0020
NX_COMPAT = 0x0100
TERMINAL_SERVER_AWARE = 0x8000

# HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs of the
# Windows versions served (those an image of ours could plausibly import).
# comctl32, version and msi are not among them.
KNOWN_DLLS = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll",
    "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}
# Imports allowed beyond them, and why. msi.dll: Windows Installer loads the
# custom-action DLL into a process that has msi.dll loaded already, so the
# name resolves to that module and nothing is searched for.
ALSO_ALLOWED = {"VORNCustomActions.dll": {"msi.dll"}}


def objdump(path):
    return subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], check=True,
                          capture_output=True, text=True).stdout


def check(path, name):
    text = objdump(path)
    problems = []
    magic = re.search(r"^Magic\s+\S+\s+\((PE32\+?)\)", text, re.M)
    wide = magic is not None and magic.group(1) == "PE32+"
    found = re.search(r"^DllCharacteristics\s+([0-9a-fA-F]+)", text, re.M)
    flags = int(found.group(1), 16) if found else 0
    wanted = {"DYNAMIC_BASE": DYNAMIC_BASE, "NX_COMPAT": NX_COMPAT}
    if wide:
        wanted["HIGH_ENTROPY_VA"] = HIGH_ENTROPY_VA
    if name.endswith(".exe"):
        wanted["TERMINAL_SERVICE_AWARE"] = TERMINAL_SERVER_AWARE
    for word, bit in wanted.items():
        if not flags & bit:
            problems.append(f"DllCharacteristics lacks {word}")
    relocations = re.search(r"^Entry 5 ([0-9a-fA-F]+) ([0-9a-fA-F]+) Base Relocation Directory", text, re.M)
    if not relocations or int(relocations.group(2), 16) == 0:
        problems.append("no base relocation directory")
    if not re.search(r"\.reloc\b", subprocess.run(["x86_64-w64-mingw32-objdump", "-h", path], check=True,
                                                   capture_output=True, text=True).stdout):
        problems.append("no .reloc section")
    imports = sorted({m.lower() for m in re.findall(r"^\s*DLL Name: (\S+)", text, re.M)})
    allowed = KNOWN_DLLS | ALSO_ALLOWED.get(name, set())
    for dll in imports:
        if dll not in allowed:
            problems.append(f"imports {dll}, which is not a KnownDLL: a file of that name beside the image is loaded")
    summary = f"{path}: {'PE32+' if wide else 'PE32'}, DllCharacteristics 0x{flags:04X}, imports {', '.join(imports)}"
    return summary, problems


def main(folders):
    if not folders:
        print(__doc__, file=sys.stderr)
        return 2
    failed = False
    for folder in folders:
        for name in IMAGES:
            summary, problems = check(f"{folder}/{name}", name)
            print(summary)
            for problem in problems:
                print(f"  FAILED: {problem}")
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
