#!/usr/bin/env bash
# Times `quorvel-cli report` with large cause analyses and reports its peak
# memory: a 16 MiB cause file (the largest the cause reader accepts), one of
# 50,000 lines and one of 1,000,000 short lines, each GB18030 with CR LF line
# ends as the results window saves it, next to a run without a cause file.
#   scripts/bench-report-cause.sh
# Builds quorvel-cli in build-bench-release/ (Release) first. A timed command,
# not a test: it prints figures and fails only when something does not run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench-release"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvel-cli quorvel_documents >/dev/null
cli="$build/app/quorvel-cli"
template="$build/app/Quorvel表.docx"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A class of 40 students on five questions, as the score-entry window saves it.
python3 - "$work/scores.txt" <<'PY'
import random, sys
random.seed(20240601)
full_marks = [20, 20, 20, 15, 25]
with open(sys.argv[1], "wb") as out:
    out.write("试卷各题满分为：".encode("gb18030") + b"".join(b"%d;" % m for m in full_marks) + b"\r\n")
    for p in range(1, 41):
        fields = "".join(str(random.randint(0, m)).rjust(4) + "," for m in full_marks)
        out.write((fields + "  %02d\r\n" % p).encode("ascii"))
PY

# make_cause FILE MODE: "max" fills 16 MiB with lines of Chinese prose,
# "max-short" 16 MiB of lines "原因" (6 bytes each, the most paragraphs a
# file of the limit gives but for empty lines), "lines N" writes N lines of
# that prose, "short N" N lines of "原因".
make_cause() {
    python3 - "$@" <<'PY'
import sys
path, mode = sys.argv[1], sys.argv[2]
prose = "第{}题：学生对基本概念掌握不够牢固，计算过程中出现符号错误，审题不仔细。"
limit = 16 * 1024 * 1024
with open(path, "wb") as out:
    if mode == "max":
        size, n = 0, 1
        while True:
            line = (prose.format(n) + "\r\n").encode("gb18030")
            if size + len(line) > limit:
                break
            out.write(line)
            size += len(line)
            n += 1
    elif mode == "max-short":
        out.write("原因\r\n".encode("gb18030") * (limit // 6))
    else:
        count = int(sys.argv[3])
        pattern = prose if mode == "lines" else "原因"
        chunk = []
        for n in range(1, count + 1):
            chunk.append(pattern.format(n) + "\r\n")
            if len(chunk) == 10000:
                out.write("".join(chunk).encode("gb18030"))
                chunk = []
        out.write("".join(chunk).encode("gb18030"))
PY
}

make_cause "$work/max.txt" max
make_cause "$work/max-short.txt" max-short
make_cause "$work/lines50k.txt" lines 50000
make_cause "$work/short1m.txt" short 1000000

# run NAME [CAUSE]: one report into a fresh folder; prints time and peak memory.
run() {
    local name=$1 cause=${2:-} out="$work/out-$1" figures
    local args=(report "$work/scores.txt" --out "$out" --course 高等数学 --class 计算机2301
        --template "$template")
    [ -n "$cause" ] && args+=(--cause-file "$cause")
    /usr/bin/time -o "$work/time" -f '%e %M' "$cli" "${args[@]}" >/dev/null 2>"$work/err" || {
        cat "$work/err" >&2
        echo "$name: quorvel-cli report failed" >&2
        exit 1
    }
    figures=$(tail -1 "$work/time")
    local docx
    docx=$(stat -c %s "$out/高等数学Quorvel.docx")
    local lines=0 bytes=0
    if [ -n "$cause" ]; then
        bytes=$(stat -c %s "$cause")
        lines=$(wc -l <"$cause")
    fi
    awk -v n="$name" -v f="$figures" -v b="$bytes" -v l="$lines" -v d="$docx" 'BEGIN {
        split(f, v, " ")
        printf "%-22s %9.1f MiB %8d lines  %6.2f s  peak %7.1f MB  report %7.2f MB\n",
            n, b / 1048576, l, v[1], v[2] / 1024, d / 1e6 }'
    rm -rf "$out"
}

run "no cause file"
run "50,000 lines" "$work/lines50k.txt"
run "1,000,000 short lines" "$work/short1m.txt"
run "16 MiB (the limit)" "$work/max.txt"
run "16 MiB of short lines" "$work/max-short.txt"
