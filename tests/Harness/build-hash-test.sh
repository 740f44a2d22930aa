#!/usr/bin/env bash
# The build identifier: the player carries the commit git names for the
# sources (marked "-dirty" when tracked files changed), and the generator
# (cmake/WriteBuildHash.cmake) says "unknown" outside a repository or without
# git, and marks a changed tree, on a small repository of its own.
#   build-hash-test.sh CMAKE SOURCE_DIR PLAYER_EXE
set -uo pipefail
cmake=$1 source=$2 player=$3
script="$source/cmake/WriteBuildHash.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# identifier_of SOURCE [PATH]: what the generator writes for that folder (with that search path for git).
identifier_of() {
  rm -f "$work/BuildHash.rc"
  PATH=${2:-$PATH} "$cmake" -DSOURCE_DIR="$1" -DOUTPUT="$work/BuildHash.rc" -P "$script" >/dev/null 2>&1
  sed -n 's/^ *"\(.*\)\\0"$/\1/p' "$work/BuildHash.rc"
}
git_identifier() { # git_identifier SOURCE
  local commit
  commit=$(git -C "$1" rev-parse HEAD) || return 1
  if [ -n "$(git -C "$1" status --porcelain --untracked-files=no)" ]; then echo "$commit-dirty"; else echo "$commit"; fi
}

if command -v git >/dev/null && git -C "$source" rev-parse HEAD >/dev/null 2>&1; then
  expected=$(git_identifier "$source")
else
  expected=unknown
fi
grep -aqF "$expected" "$player" || fail "the player does not carry \"$expected\""
if [ "$expected" = "${expected%-dirty}" ] && grep -aqF "$expected-dirty" "$player"; then
  fail "the player of a clean tree is marked changed"
fi

mkdir -p "$work/repo" "$work/plain"
[ "$(identifier_of "$work/plain")" = unknown ] || fail "outside a repository: not \"unknown\""
[ "$(identifier_of "$source" /nonexistent)" = unknown ] || fail "without git: not \"unknown\""
if command -v git >/dev/null; then
  (cd "$work/repo" && git init -q && echo a > file && git add file &&
    git -c user.name=t -c user.email=t@t commit -qm one) || fail "no small repository"
  commit=$(git -C "$work/repo" rev-parse HEAD)
  [ "$(identifier_of "$work/repo")" = "$commit" ] || fail "a clean tree: not the commit"
  echo b > "$work/repo/file"
  [ "$(identifier_of "$work/repo")" = "$commit-dirty" ] || fail "a changed tree: not marked"
  identifier_of "$work/repo" >/dev/null
  touch -d 2000-01-01 "$work/BuildHash.rc"
  cp -p "$work/BuildHash.rc" "$work/before.rc"
  "$cmake" -DSOURCE_DIR="$work/repo" -DOUTPUT="$work/BuildHash.rc" -P "$script" >/dev/null 2>&1
  [ "$work/BuildHash.rc" -nt "$work/before.rc" ] && fail "an unchanged identifier was written again (a rebuild every build)"
fi

[ $failures -eq 0 ] && echo "build identifier: all cases passed"
exit $((failures > 0))
