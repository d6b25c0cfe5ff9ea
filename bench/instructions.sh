#!/usr/bin/env bash
# The instruction counts of the engine's two speed goals, from callgrind, each
# printed beside its goal: the read and build of the bench's 20,000-item
# workbook against the unzip + expat floor (both whole processes, as
# catalog_bench runs them), and one analysis of the bench's 60-line order at
# 20,000 items. Instruction counts hold on a loaded machine, where times do not.
#
#   bench/instructions.sh [build folder]    (default: build)
#
# Needs valgrind (Debian package "valgrind") and the two bench programs built.
set -euo pipefail

build=${1:-build}
for program in catalog_bench analysis_bench; do
  [ -x "$build/bench/$program" ] || { echo "build $build/bench/$program first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is missing: apt-get install valgrind" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions that callgrind counted in one run of the command.
instructions() {
  local out="$work/callgrind.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>"$work/valgrind.log" \
    || { cat "$work/valgrind.log" >&2; exit 1; }
  awk '/^totals:/ { print $2 }' "$out"
}

millions() { awk -v n="$1" 'BEGIN { printf "%.1f M", n / 1e6 }'; }

"$build/bench/catalog_bench" --write-workbook "$work/items.xlsx"
load=$(instructions "$build/bench/catalog_bench" --child-load "$work/items.xlsx")
floor=$(instructions "$build/bench/catalog_bench" --child-floor "$work/items.xlsx")
echo "read + build of 20,000 items, whole process: $(millions "$load")"
echo "unzip + expat floor, whole process:          $(millions "$floor")"
awk -v a="$load" -v b="$floor" 'BEGIN { printf "ratio %.3f (goal: at most 1.6)\n", a / b }'

# One analysis after another has compiled the expressions: only the calls
# inside the counted function are collected.
runs=5
analyses=$(instructions --toggle-collect='*countedAnalyses*' "$build/bench/analysis_bench" --analyses 20000 "$runs")
per=$((analyses / runs))
echo "analysis of the 60-line order at 20,000 items: $(millions "$per") per analysis (goal: at most 190 M)"
