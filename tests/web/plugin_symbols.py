#!/usr/bin/env python3
"""Checks that a plug-in carries no copy of the program's own libraries: it defines none of their classes,
structs, enums or namespaces (also inline members and type information), nor any symbol one of their archives
defines.

plugin_symbols.py NM MODULE --headers DIR... --archives ARCHIVE...
"""

import pathlib
import re
import subprocess
import sys

# A type or namespace declared at the top of a header: not a forward declaration.
DECLARED = re.compile(r"^(?:class|struct|namespace|enum class|enum)\s+([A-Za-z_]\w*)(?![^\n]*;\s*$)", re.M)
# An identifier that is not part of a longer one and not nested in another name.
TOP_NAME = re.compile(r"(?<![\w:])[A-Za-z_]\w*")


def nm(tool, path, demangle):
    args = [tool, "--defined-only"] + (["-C"] if demangle else []) + [path]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.split(maxsplit=2)
        if len(parts) == 3:
            symbols.append((parts[1], parts[2]))
    return symbols


def main():
    tool, module = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    headers = rest[rest.index("--headers") + 1 : rest.index("--archives")]
    archives = rest[rest.index("--archives") + 1 :]

    names = set()
    for folder in headers:
        for header in pathlib.Path(folder).glob("*.h"):
            names.add(header.stem)
            names.update(DECLARED.findall(header.read_text(encoding="utf-8")))

    found = []
    for _, symbol in nm(tool, module, demangle=True):
        hits = names.intersection(TOP_NAME.findall(symbol))
        if hits:
            found.append(f"{symbol}  ({', '.join(sorted(hits))})")

    # Strong symbols of the archives: their own functions and data, never an inline copy of someone else's.
    strong = set()
    for archive in archives:
        strong.update(s for kind, s in nm(tool, archive, demangle=False) if kind in "TDBR")
    found += [f"{s}  (defined in an archive)" for kind, s in nm(tool, module, demangle=False) if s in strong]

    if not names or not strong:
        print("nothing to compare against: no names or no archive symbols", file=sys.stderr)
        return 2
    if found:
        print(f"{module} defines {len(found)} symbols of the program's libraries:", file=sys.stderr)
        for line in found[:40]:
            print("  " + line, file=sys.stderr)
        return 1
    print(f"{module}: none of {len(names)} names, none of {len(strong)} archive symbols")
    return 0


if __name__ == "__main__":
    sys.exit(main())
