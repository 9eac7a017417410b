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

# A score file as the score-entry window writes it: GB18030 header
# "试卷各题满分为：" and nine full marks, then one line per student, each score
# right-aligned in four characters and ended by ",", then the student number.
# Scores in half points from a fixed seed, so many totals tie as in a class.
make_score_file() {
    python3 - "$1" "$2" <<'PY'
import random, sys
path, students = sys.argv[1], int(sys.argv[2])
random.seed(20240601)
full_marks = [10, 10, 10, 10, 10, 10, 10, 15, 15]
with open(path, "wb") as out:
    out.write("试卷各题满分为：".encode("gb18030") + b"".join(b"%d;" % m for m in full_marks) + b"\r\n")
    lines = []
    for p in range(1, students + 1):
        fields = []
        for m in full_marks:
            half_points = random.randint(0, 2 * m)
            text = str(half_points // 2) + (".5" if half_points % 2 else "")
            fields.append(text.rjust(4) + ",")
        lines.append("".join(fields) + "  %02d\r\n" % p)
        if len(lines) == 10000:
            out.write("".join(lines).encode("ascii"))
            lines = []
    out.write("".join(lines).encode("ascii"))
PY
}

# Best wall-clock seconds of $runs runs of a command, output discarded.
best_of() {
    local best="" start end seconds
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        seconds=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }')
        if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$seconds
        fi
    done
    echo "$best"
}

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
