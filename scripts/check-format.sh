#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format (the version Debian 12
# ships, 14) makes of it under the repository's .clang-format; lists each
# file with the lines it would change.
#   scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
find common platform analyzer installer tests -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    sort -z | xargs -0 clang-format --dry-run -Werror
