#!/usr/bin/env bash
# Times the print preview of a 2-page and a 6-page report: from the moment the
# PDF exists until its first page is drawn in the preview window, and the
# peak memory of the preview, under Xvfb with openbox. Leaves a picture of
# each window (100 % zoom) for a look at the table's borders.
#   scripts/bench-preview.sh [OUTPUT_FOLDER]
# Builds in build-bench-preview/ (Release) first. A timed command, not a
# test: it prints figures and fails only when something does not run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench-preview"
out=${1:-$(mktemp -d)}
mkdir -p "$out"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvel-cli quorvel_preview_timing quorvel_documents >/dev/null
cli="$build/app/quorvel-cli"
timing="$build/tests/platform/dialogs/quorvel_preview_timing"

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A class of 45 on nine questions, and a cause text long enough for six pages.
/usr/bin/python3 - "$work" <<'PY'
import random, sys
folder = sys.argv[1]
random.seed(7)
full_marks = [10, 10, 10, 10, 10, 10, 10, 15, 15]
lines = ["试卷各题满分为：" + "".join("%d;" % m for m in full_marks)]
for p in range(1, 46):
    lines.append("".join(str(random.randint(m // 3, m)).rjust(4) + "," for m in full_marks) + "  %02d" % p)
open(folder + "/class.txt", "wb").write(("\r\n".join(lines) + "\r\n").encode("gb18030"))
cause = "\r\n".join("第%d条：本题考查的知识点较多，学生在审题、计算和表达方面均有不足，"
                    "需要在今后的教学中加强基础训练和综合应用能力的培养。" % i for i in range(1, 108))
open(folder + "/cause.txt", "wb").write(cause.encode("gb18030"))
PY

make_pdf() { # name, extra report options...
    local name=$1
    shift
    "$cli" report "$work/class.txt" --out "$work/$name" --course 高等数学 --class 计算机2301 \
        --teacher 王老师 --time 2024年6月 --template "$build/app/Quorvel表.docx" "$@" >/dev/null 2>&1
    soffice "-env:UserInstallation=file://$work/profile" --headless --norestore --convert-to pdf \
        --outdir "$work/$name" "$work/$name/高等数学Quorvel.docx" >/dev/null 2>&1
    echo "$work/$name/高等数学Quorvel.pdf"
}

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=("$!")
sleep 1

for report in "2 pages:short" "6 pages:long"; do
    label=${report%%:*}
    if [ "${report##*:}" = long ]; then
        pdf=$(make_pdf long --cause-file "$work/cause.txt")
    else
        pdf=$(make_pdf short)
    fi
    pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
    shot="$out/preview-${label%% *}-pages.png"
    printf '%-8s (%s pages in the PDF): ' "$label" "$pages"
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$timing" "$pdf" "$shot" 2>/dev/null
done
echo "window pictures in $out"
