#!/usr/bin/env python3
"""Checks that the source folders form layers: a file includes only from its
own folder or from a folder below it. Prints every include that breaks the
order and exits with 1 when there is one.

Usage: check_layers.py [checkout]   (default: the checkout this script is in)
"""
import os
import re
import sys

# The targets' folders from the bottom up; folders on one line include none of each other.
TARGETS = [
    ["base"],
    ["engine", "platform", "host_api"],
    ["mail", "help"],
    ["ai"],
    ["app"],
    ["assistant"],
    ["ui"],
    ["runner"],
]

# Inside these folders the subfolders form layers the same way, from the bottom
# up; the files at the top of the folder (the central state, the entry and its
# wiring) sit above all of them.
SUBFOLDERS = {
    "app": [["storage"], ["catalog", "orders", "pylon"], ["stats", "system"], ["account"], ["scans"]],
    "ui": [["common"], ["order"], ["assist", "reports"], ["settings"], ["desktop"], ["touch"]],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".h", ".cpp", ".inc")


def ranks(layers):
    return {folder: level for level, line in enumerate(layers) for folder in line}


TARGET_RANK = ranks(TARGETS)
# Inside a target with layers, the subfolder's rank; its top ("") ranks above them all.
INNER_RANK = {target: {**ranks(layers), "": len(layers)} for target, layers in SUBFOLDERS.items()}


def place(path):
    """The target of a path and, inside a target with layers, its subfolder ("" for the top)."""
    parts = path.split("/")
    if parts[0] not in TARGET_RANK:
        return None
    inner = parts[1] if parts[0] in SUBFOLDERS and len(parts) > 2 else ""
    return parts[0], inner


def where(target, inner):
    return f"{target}/{inner}/" if inner else f"the top of {target}/"


def breaks(source, included):
    """Why the include breaks the layers, or None."""
    here, there = place(source), place(included)
    if here is None or there is None or here == there:
        return None
    if here[0] != there[0]:
        if TARGET_RANK[there[0]] >= TARGET_RANK[here[0]]:
            return f"{here[0]}/ may not include from {there[0]}/"
        return None
    inner = INNER_RANK[here[0]]
    top = inner[""]
    if inner.get(there[1], top) >= inner.get(here[1], top):
        return f"{where(*here)} may not include from {where(*there)}"
    return None


def main():
    checkout = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    for target, named in INNER_RANK.items():
        for entry in sorted(os.listdir(os.path.join(checkout, target))):
            if os.path.isdir(os.path.join(checkout, target, entry)) and entry not in named:
                faults.append(f"{target}/{entry}/ has no place in the layers of {target}/")
    for target in TARGET_RANK:
        for folder, _, names in os.walk(os.path.join(checkout, target)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                source = os.path.relpath(os.path.join(folder, name), checkout)
                with open(os.path.join(checkout, source), encoding="utf-8") as text:
                    for number, line in enumerate(text, 1):
                        found = INCLUDE.match(line)
                        why = found and breaks(source, found.group(1))
                        if why:
                            faults.append(f"{source}:{number}: includes {found.group(1)}: {why}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
