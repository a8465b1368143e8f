#!/bin/sh
# Runs a fuzz target on each input given and prints, per input, the finding's
# first line and the first frames of it in our own code, so findings can be
# told apart.
#   fuzz/triage.sh build-fuzz/lr_fuzz_content build-fuzz/findings/content/crash-*
set -u
target=$1
shift
for input in "$@"; do
  out=$(UBSAN_OPTIONS=print_stacktrace=1 "$target" "$input" 2>&1)
  first=$(printf '%s\n' "$out" | grep -m1 -E 'Assertion .* failed|==lr-fuzz==|runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|ERROR: libFuzzer' )
  frames=$(printf '%s\n' "$out" | grep -E '^ +#[0-9]+ .*/(engine|game)/[^ ]*\.(cpp|h):[0-9]+' | head -n 3 | sed -E 's/^ +#[0-9]+ 0x[0-9a-f]+ in /    /')
  printf '%s\n  %s\n%s\n' "$input" "${first:-no finding}" "$frames"
done
