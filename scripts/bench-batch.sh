#!/usr/bin/env bash
# Times `quorvel-cli batch` on 1,000 classes of 45 students and nine
# questions (every class folder and the grade summaries) against 1/50 of what
# LibreOffice takes to convert the report template 1,000 times (20
# conversions timed and scaled), reports the peak memory for 200 and 1,000
# classes, and the time on two cores (taskset -c 0,1).
#   scripts/bench-batch.sh [CLASSES]
# Builds quorvel-cli in build-bench-batch/ (Release) first. A timed command,
# not a test: it prints figures and fails only when something does not run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench-batch"
classes=${1:-1000}
conversions=20

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvel-cli quorvel_documents >/dev/null
cli="$build/app/quorvel-cli"
template="$build/app/Quorvel表.docx"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Score files as the entry window writes them (GB18030 header, scores in half
# points right-aligned in four characters), from a fixed seed; every class
# sits the same paper, so the grade row takes all of them.
make_classes() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import os, random, sys
folder, classes = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
random.seed(20241222)
full_marks = [10, 10, 10, 10, 10, 10, 10, 15, 15]
header = "试卷各题满分为：".encode("gb18030") + b"".join(b"%d;" % m for m in full_marks) + b"\r\n"
for c in range(1, classes + 1):
    lines = []
    for p in range(1, 46):
        fields = []
        for m in full_marks:
            half_points = random.randint(0, 2 * m)
            fields.append((str(half_points // 2) + (".5" if half_points % 2 else "")).rjust(4) + ",")
        lines.append("".join(fields) + "  %02d\r\n" % p)
    with open(os.path.join(folder, "%04d班.txt" % c), "wb") as out:
        out.write(header + "".join(lines).encode("ascii"))
PY
}

# Runs the batch under /usr/bin/time -v; prints "seconds peak_kib".
timed_batch() {
    local input=$1 out=$2
    shift 2
    rm -rf "$out"
    "$@" /usr/bin/time -v "$cli" batch "$input" --out "$out" --course 数学 \
        --template "$template" 2>"$work/time.txt" >/dev/null </dev/null || {
        tail -20 "$work/time.txt"
        exit 1
    }
    local wall peak
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0;
        for (i = 1; i <= n; i++) s = s * 60 + t[i]; printf "%.2f", s }' "$work/time.txt")
    peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
    echo "$wall $peak"
}

make_classes "$work/in" "$classes"
make_classes "$work/in200" 200

read -r seconds peak <<<"$(timed_batch "$work/in" "$work/out")"
folders=$(find "$work/out" -mindepth 1 -maxdepth 1 -type d | wc -l)
[ "$folders" -eq "$classes" ] || { echo "only $folders of $classes folders written" >&2; exit 1; }
read -r seconds_two peak_two <<<"$(timed_batch "$work/in" "$work/out2" taskset -c 0,1)"
read -r seconds_200 peak_200 <<<"$(timed_batch "$work/in200" "$work/out200")"

# LibreOffice converting the report template, a fresh start each time.
profile="$work/lo-profile"
start=$(date +%s%N)
for i in $(seq "$conversions"); do
    soffice -env:UserInstallation="file://$profile" --headless --convert-to pdf \
        --outdir "$work/pdf" "$template" >/dev/null 2>&1
done
end=$(date +%s%N)
libreoffice=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.2f", ns / 1e9 }')
# 1,000 conversions scaled from 20, and 1/50 of that.
budget=$(awk -v t="$libreoffice" -v n="$conversions" 'BEGIN { printf "%.2f", t / n * 1000 / 50 }')

echo "cores: $(nproc)"
echo "batch, $classes classes x 45 students x 9 questions: ${seconds} s, peak ${peak} KiB"
echo "batch on 2 cores (taskset -c 0,1): ${seconds_two} s, peak ${peak_two} KiB"
echo "batch, 200 classes: ${seconds_200} s, peak ${peak_200} KiB"
echo "LibreOffice, $conversions conversions of the template: ${libreoffice} s"
echo "budget (1/50 of 1,000 conversions): ${budget} s"
awk -v s="$seconds" -v b="$budget" 'BEGIN { print (s < b ? "within the budget" : "OVER the budget") }'
awk -v p="$peak" 'BEGIN { print (p < 1048576 ? "peak memory under 1 GB" : "peak memory OVER 1 GB") }'
