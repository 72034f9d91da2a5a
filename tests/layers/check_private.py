#!/usr/bin/env python3
"""A screen's widgets and a data module's cursors are its own: no screen or data module class
declares a data member outside its private (or protected) sections. Prints each one found and
fails; passes in silence."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
# Screens (ufrm*, uCaptura*, UPrincipal, the record-maintenance base) and data modules (udtm*).
HEADERS = re.compile(r"^(ufrm|udtm|uCaptura|UPrincipal|uDMCap|ScreenFrame)\w*\.h$")
CLASS = re.compile(r"^\s*(class|struct)\s+(\w+)[^;]*\{")
ACCESS = re.compile(r"^\s*(public|protected|private)\s*(slots|Q_SLOTS)?\s*:")
# A declaration that ends in ';' and has no parenthesis before its initialiser: a data member.
# (A value struct such as a search prompt is a class's vocabulary, not its state: only classes.)
MEMBER = re.compile(r"^\s*(?!\s)(?!using\b|friend\b|typedef\b|enum\b|static\b|return\b|Q_)"
                    r"[\w:<>,]+(?:\s*\*)?\s*\*?\s*\w+\s*(\{[^}]*\}|=[^;(]*)?;")

found = []
for path in sorted(ROOT.glob("src/**/*.h")):
    if not HEADERS.match(path.name):
        continue
    depth = 0
    stack = []  # (class name, depth of its body, access)
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        code = line.split("//")[0]
        match = CLASS.match(code)
        if match and not code.rstrip().endswith(";"):
            default = "public" if match.group(1) == "struct" else "private"
            stack.append([match.group(2), depth + 1, default, match.group(1)])
        elif stack and depth == stack[-1][1]:
            access = ACCESS.match(code)
            if access:
                stack[-1][2] = access.group(1)
            elif (stack[-1][2] == "public" and stack[-1][3] == "class" and "(" not in code
                  and ")" not in code and MEMBER.match(code)):
                found.append(f"{path.relative_to(ROOT)}:{number}: {stack[-1][0]}: {line.strip()}")
        depth += code.count("{") - code.count("}")
        while stack and depth < stack[-1][1]:
            stack.pop()

for entry in found:
    print(entry)
sys.exit(1 if found else 0)
