#!/usr/bin/env bash
# Checks that the C and C++ files changed here follow .clang-format: the
# files of the commits not yet on the upstream branch (the last commit when
# there are none, or no upstream), and any uncommitted edits. Names each file
# that differs and the command that lays it out.
# Usage: bash scripts/check-format.sh [ROOT] [--all]
#   --all checks every file instead of the changed ones.
# Exit status: 0 laid out, 1 a file differs, 77 no clang-format 14 here (the
# layout was made with 14; another version lays some lines out otherwise).
set -euo pipefail

root=.
all=0
for arg in "$@"; do
  case "$arg" in
    --all) all=1 ;;
    *) root=$arg ;;
  esac
done
cd "$root"

formatter=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null &&
     "$candidate" --version | grep -q 'version 14\.'; then
    formatter=$candidate
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "check-format: no clang-format 14 on this machine" >&2
  exit 77
fi

changed_files() {
  if [ "$all" = 1 ]; then
    git ls-files
    return
  fi
  local base
  if base=$(git rev-parse --verify --quiet '@{upstream}' 2>/dev/null) &&
     [ "$(git rev-parse HEAD)" != "$base" ]; then
    git diff --name-only --diff-filter=ACMR "$base...HEAD"
  elif git rev-parse --verify --quiet HEAD~1 >/dev/null; then
    git diff --name-only --diff-filter=ACMR HEAD~1 HEAD
  else
    git ls-files
  fi
  git diff --name-only --diff-filter=ACMR HEAD
  git ls-files --others --exclude-standard
}

mapfile -t files < <(changed_files | grep -E '\.(cc|cpp|c|h)$' | grep -v '^out/' | sort -u)
unformatted=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  if ! "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done

if [ "${#unformatted[@]}" -gt 0 ]; then
  for file in "${unformatted[@]}"; do
    echo "$file: not laid out as .clang-format says" >&2
  done
  echo "lay them out with: $formatter -i ${unformatted[*]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files laid out"
