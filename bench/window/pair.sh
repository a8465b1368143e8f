#!/bin/bash
# Two builds of the game in the window benchmark at the same time, one on each
# pair of cores, swapped every round, so that both meet the machine's load as it
# is at that moment: on a shared machine the ratio of their frame rates holds
# far better than runs one after the other do.
#
#   bench/window/pair.sh [--mode offscreen|xvfb] [--rounds N] [--cores A,B C,D] \
#       GAME_A ASSETS_A GAME_B ASSETS_B [-- more window_bench options]
#
# Prints each round's frame rates and their ratio B / A, then the median ratio.
# Run from the repository root after `make bench` built build-bench/window.
set -euo pipefail
mode=offscreen rounds=6 coresA=6,7 coresB=8,9
while [[ $# -gt 0 && $1 == --* ]]; do
    case $1 in
        --mode) mode=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --cores) coresA=$2 coresB=$3; shift 3 ;;
        *) echo "pair.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
if [[ $# -lt 4 ]]; then
    echo "usage: pair.sh [--mode offscreen|xvfb] [--rounds N] [--cores A,B C,D] GAME_A ASSETS_A GAME_B ASSETS_B [-- options]" >&2
    exit 2
fi
gameA=$1 assetsA=$2 gameB=$3 assetsB=$4
shift 4
[[ ${1:-} == -- ]] && shift
bench=build-bench/window/window_bench shim=build-bench/window/libframeclock.so
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

fps() {  # cores game assets file
    taskset -c "$1" "$bench" --game "$2" --shim "$shim" --assets "$3" --only "$mode" --no-high \
        --first-frame-runs 1 "${extra[@]}" 2>&1 |
        awk '/frames per second/ {print $(NF-3)}' >"$4"
}
extra=("$@")
ratios=()
for ((i = 1; i <= rounds; ++i)); do
    if ((i % 2)); then a=$coresA b=$coresB; else a=$coresB b=$coresA; fi
    fps "$a" "$gameA" "$assetsA" "$out/a" &
    fps "$b" "$gameB" "$assetsB" "$out/b"
    wait
    fa=$(cat "$out/a") fb=$(cat "$out/b")
    if [[ -z $fa || -z $fb ]]; then
        echo "round $i: a run gave no frame rate" >&2
        continue
    fi
    r=$(awk -v a="$fa" -v b="$fb" 'BEGIN {printf "%.3f", b / a}')
    ratios+=("$r")
    echo "round $i: A $fa fps (cores $a), B $fb fps (cores $b), B / A $r, load $(cut -d' ' -f1 /proc/loadavg)"
done
[[ ${#ratios[@]} -gt 0 ]] || exit 1
printf '%s\n' "${ratios[@]}" | sort -n |
    awk '{r[NR] = $1} END {m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2;
         printf "median B / A over %d rounds: %.3f (%.3f to %.3f)\n", NR, m, r[1], r[NR]}'
