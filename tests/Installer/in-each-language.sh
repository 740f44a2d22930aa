#!/usr/bin/env bash
# in-each-language.sh WINE_RUN PROGRAM LOCALE... -- ARGUMENTS...
# PROGRAM under the harness once in each Unix LOCALE (LC_ALL=LOCALE.UTF-8), one run after another in one prefix.
# Wine gives a program, and every program it starts, the UI language of its Unix locale, so each language is a run of
# its own; a run after the first takes the prefix and its running server as the run before left them, without a new
# server and a new boot of the session (docs/time-budget.md). Each run may take its share of the harness's time limit.
set -uo pipefail
wine_run=$1 program=$2
shift 2
locales=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  locales+=("$1")
  shift
done
[ $# -gt 0 ] && shift
if [ "${#locales[@]}" -eq 0 ]; then
  echo "usage: in-each-language.sh WINE_RUN PROGRAM LOCALE... -- ARGUMENTS..." >&2
  exit 2
fi
if [ -n "${VELMORA_TIME_LIMIT:-}" ]; then
  export VELMORA_TIME_LIMIT=$((VELMORA_TIME_LIMIT / ${#locales[@]}))
fi
status=0
for locale in "${locales[@]}"; do
  echo "in-each-language: $(basename "$program") in $locale"
  if ! LC_ALL=$locale.UTF-8 "$wine_run" "$program" "$@"; then
    echo "in-each-language: $(basename "$program") failed in $locale" >&2
    status=1
  fi
  export VELMORA_FRESH_PREFIX=0
done
exit $status
