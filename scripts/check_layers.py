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


def place(path, target_rank):
    """The target of a path and, inside a target with layers, its subfolder ("" for the top)."""
    parts = path.split("/")
    target = parts[0]
    if target not in target_rank:
        return None
    if target in SUBFOLDERS:
        return target, parts[1] if len(parts) > 2 else ""
    return target, ""


def breaks(source, included, target_rank):
    """Why the include breaks the layers, or None."""
    here, there = place(source, target_rank), place(included, target_rank)
    if here is None or there is None or here == there:
        return None
    if here[0] != there[0]:
        if target_rank[there[0]] >= target_rank[here[0]]:
            return f"{here[0]}/ may not include from {there[0]}/"
        return None
    inner = ranks(SUBFOLDERS[here[0]])
    lowest_above_all = len(SUBFOLDERS[here[0]])
    here_rank = inner.get(here[1], lowest_above_all) if here[1] else lowest_above_all
    there_rank = inner.get(there[1], lowest_above_all) if there[1] else lowest_above_all
    if there_rank >= here_rank:
        inside = lambda folder: f"{here[0]}/{folder}/" if folder else f"the top of {here[0]}/"
        return f"{inside(here[1])} may not include from {inside(there[1])}"
    return None


def main():
    checkout = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    target_rank = ranks(TARGETS)
    faults = []
    for target, layers in SUBFOLDERS.items():
        named = {folder for line in layers for folder in line}
        for entry in sorted(os.listdir(os.path.join(checkout, target))):
            if os.path.isdir(os.path.join(checkout, target, entry)) and entry not in named:
                faults.append(f"{target}/{entry}/ has no place in the layers of {target}/")
    for target in target_rank:
        for folder, _, names in os.walk(os.path.join(checkout, target)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                source = os.path.relpath(os.path.join(folder, name), checkout)
                with open(os.path.join(checkout, source), encoding="utf-8") as text:
                    for number, line in enumerate(text, 1):
                        found = INCLUDE.match(line)
                        why = found and breaks(source, found.group(1), target_rank)
                        if why:
                            faults.append(f"{source}:{number}: includes {found.group(1)}: {why}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
