#!/usr/bin/env bash
# Times `quorvel-cli analyse` on a generated 1,000,000-student, nine-question
# score file against `cat` of the same file (the reading floor, warm cache),
# reports its peak memory, and times a 30-student file for the start-up cost.
#   scripts/time-cli-analyse.sh [STUDENTS]
# Builds quorvel-cli in build-cli-release/ (Release) first. A timed command,
# not a test: it prints figures and fails only when something does not run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-cli-release"
students=${1:-1000000}
runs=5

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvel-cli >/dev/null
cli="$build/app/quorvel-cli"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/scripts/bench-timing.sh"

big="$work/large.txt"
small="$work/class.txt"
make_score_file "$big" "$students"
make_score_file "$small" 30
size=$(stat -c %s "$big")
mb=$(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1e6 }')

cat "$big" >/dev/null # warm the cache
cat_seconds=$(best_of cat "$big")
cli_seconds=$(best_of "$cli" analyse "$big")
# Large files are parsed on the thread pool; the same run held to two cores.
two_core_seconds=$(best_of taskset -c 0,1 "$cli" analyse "$big")
small_seconds=$(best_of "$cli" analyse "$small")
rss_kb=$(/usr/bin/time -f %M "$cli" analyse "$big" 2>&1 >/dev/null | tail -1)

echo "score file: $students students, 9 questions, $mb MB"
awk -v s="$cat_seconds" -v mb="$mb" 'BEGIN { printf "cat FILE > /dev/null:                  %.4f s  %8.1f MB/s\n", s, mb / s }'
awk -v s="$cli_seconds" -v mb="$mb" -v c="$cat_seconds" \
    'BEGIN { printf "quorvel-cli analyse FILE > /dev/null:  %.4f s  %8.1f MB/s  (%.1f x cat)\n", s, mb / s, s / c }'
awk -v s="$two_core_seconds" -v c="$cat_seconds" \
    'BEGIN { printf "the same on two cores (taskset -c 0,1): %.4f s  (%.1f x cat)\n", s, s / c }'
awk -v kb="$rss_kb" 'BEGIN { printf "peak memory (max RSS):                 %.1f MB\n", kb / 1024 }'
awk -v s="$small_seconds" 'BEGIN { printf "30-student file:                       %.4f s\n", s }'
