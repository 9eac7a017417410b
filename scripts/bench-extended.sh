#!/usr/bin/env bash
# How much the extended item statistics add to `quorvel-cli analyse`: times
# their computation alone on a generated class of STUDENTS (default
# 1,000,000) nine-question students, and the whole command on a score file of
# the same size, and prints the share. A timed command, not a test: it prints
# figures and fails only when something does not run. Release build in
# build-bench-extended/.
#   scripts/bench-extended.sh [STUDENTS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench-extended"
students=${1:-1000000}
runs=5

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvel-cli quorvel_extended_timing >/dev/null
cli="$build/app/quorvel-cli"
timing=$(find "$build" -name quorvel_extended_timing -type f -perm -u+x | head -1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The score file as scripts/time-cli-analyse.sh makes it: nine questions of
# half points, one line per student.
python3 - "$work/large.txt" "$students" <<'PY'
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

cat "$work/large.txt" >/dev/null # warm the cache
command_seconds=$(best_of "$cli" analyse "$work/large.txt")
extended_seconds=$("$timing" "$students" 2>/dev/null)
if "$cli" analyse "$work/large.txt" | grep -q '"extended"'; then
    included="included"
else
    included="not yet included"
fi

echo "students: $students, 9 questions"
echo "quorvel-cli analyse FILE > /dev/null (extended figures $included): $command_seconds s"
echo "compute_extended_statistics alone:                      $extended_seconds s"
awk -v e="$extended_seconds" -v c="$command_seconds" -v inc="$included" 'BEGIN {
    base = (inc == "included") ? c - e : c
    printf "added to the command without them:                     %.1f %%\n", 100 * e / base }'
