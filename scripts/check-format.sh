#!/bin/sh
# Quintaro - a dice game. MIT licence, see LICENSE.
#
# Fails when a C++ file under version control is not laid out as the committed
# .clang-format says; lists each such file and place. Exits 77 (skipped) when
# clang-format or git is missing or the source is not a git checkout.
cd "$(dirname "$0")/.." || exit 2
if ! command -v clang-format >/dev/null 2>&1; then
    echo "check-format.sh: clang-format is not installed (Debian package clang-format)" >&2
    exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check-format.sh: not a git checkout, no file list" >&2
    exit 77
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror
