#!/usr/bin/env bash
# How much the extended item statistics add to `quorvel-cli analyse`: times
# their computation alone on a generated class of STUDENTS (default
# 1,000,000) nine-question students, and the whole command on a score file of
# the same size, and prints the share. Given BASELINE (a git revision from
# before the figures were printed), it also builds that revision's
# quorvel-cli and times both commands in turn on the same file, so a busy
# machine slows both alike. A timed command, not a test: it prints figures
# and fails only when something does not run. Release builds in
# build-bench-extended/ (and build-bench-extended/baseline/).
#   scripts/bench-extended.sh [STUDENTS] [BASELINE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench-extended"
students=${1:-1000000}
baseline=${2:-}
runs=7

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvel-cli quorvel_extended_timing >/dev/null
cli="$build/app/quorvel-cli"
timing=$(find "$build" -name quorvel_extended_timing -type f -perm -u+x | head -1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -n "$baseline" ]; then
    base_source="$build/baseline/source"
    rm -rf "$base_source" && mkdir -p "$base_source"
    git -C "$here" archive "$baseline" | tar -x -C "$base_source"
    cmake -S "$base_source" -B "$build/baseline/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build/baseline/build" --target quorvel-cli >/dev/null
    base_cli="$build/baseline/build/app/quorvel-cli"
fi

. "$here/scripts/bench-timing.sh"
make_score_file "$work/large.txt" "$students"

smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

cat "$work/large.txt" >/dev/null # warm the cache
extended_seconds=$("$timing" "$students" 2>/dev/null)
echo "students: $students, 9 questions"
echo "compute_extended_statistics alone:          $extended_seconds s"
if [ -z "$baseline" ]; then
    command_seconds=$(best_of "$cli" analyse "$work/large.txt")
    echo "quorvel-cli analyse FILE > /dev/null:       $command_seconds s"
    awk -v e="$extended_seconds" -v c="$command_seconds" \
        'BEGIN { printf "share of the command:                       %.1f %%\n", 100 * e / c }'
    exit 0
fi
# Both commands in turn, best of each.
best_new="" best_base=""
for _ in $(seq "$runs"); do
    best_base=$(smaller "$(seconds_of "$base_cli" analyse "$work/large.txt")" "$best_base")
    best_new=$(smaller "$(seconds_of "$cli" analyse "$work/large.txt")" "$best_new")
done
printf '%-44s%s s\n' "quorvel-cli analyse, $baseline:" "$best_base"
printf '%-44s%s s\n' "quorvel-cli analyse, this tree:" "$best_new"
awk -v n="$best_new" -v b="$best_base" \
    'BEGIN { printf "added by the extended figures:              %.1f %%\n", 100 * (n - b) / b }'
