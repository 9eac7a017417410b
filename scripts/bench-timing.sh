# Sourced by the timing scripts: the generated score file they time and a
# best-of timer. Not run on its own.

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

# Wall-clock seconds of one run of a command, output discarded.
seconds_of() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}
