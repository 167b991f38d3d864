#!/usr/bin/env bash
# scripts/check-format.sh passes a repository whose changed files follow
# .clang-format, and names the file when the last commit, or an edit not yet
# committed, lays a line out otherwise. Skips (77) without clang-format 14.
# usage: check_format_test.sh PROJECT_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check() { bash "$root/scripts/check-format.sh" "$work" 2>"$work/.report" >/dev/null; }
expect_refused() {
  local file=$1 status=0
  check || status=$?
  if [ "$status" = 77 ]; then
    echo "skipped: $(cat "$work/.report")"
    exit 77
  fi
  if [ "$status" != 1 ] || ! grep -q "^$file: not laid out" "$work/.report"; then
    echo "check-format did not name $file (status $status):" >&2
    cat "$work/.report" >&2
    exit 1
  fi
}

cd "$work"
git init -q
git config user.email test@example.invalid
git config user.name test
cp "$root/.clang-format" .
printf 'int main() { return 0; }\n' >good.cc
git add -A && git commit -qm first
printf 'int  twice( int x ){return 2*x;}\n' >bad.cc
git add bad.cc && git commit -qm second
expect_refused bad.cc

printf 'int twice(int x) { return 2 * x; }\n' >bad.cc
git commit -qam third
check || { cat "$work/.report" >&2; exit 1; }

printf 'int  main() { return 0; }\n' >good.cc
expect_refused good.cc
echo "check-format passes laid-out files and names a committed and an uncommitted file that are not"
