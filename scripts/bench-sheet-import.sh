#!/usr/bin/env bash
# How long a grade sheet takes to load, up to its score columns: a class of
# 40 and one of 99,999 students (nine questions, a name column and a total,
# saved by openpyxl as a teacher's tool would), and a sheet of a million rows,
# which is refused at the student limit. Prints the best of a few runs and the
# peak memory; a timed command, not a test. Release build in
# build-bench-sheets/. Needs /usr/bin/python3 with python3-openpyxl.
#   scripts/bench-sheet-import.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench-sheets"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvel_grade_sheet_timing | grep -E "error|FAILED" || true
timing=$(find "$build" -name quorvel_grade_sheet_timing -type f -perm -u+x | head -1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work" <<'PY'
import random, sys, zipfile
import openpyxl

work = sys.argv[1]
random.seed(20240601)
full_marks = [10, 10, 10, 10, 10, 10, 10, 15, 15]

def class_sheet(path, students):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("成绩")
    sheet.append(["姓名"] + [f"第{k + 1}题" for k in range(9)] + ["总分"])
    sheet.append(["满分"] + full_marks + [sum(full_marks)])
    for p in range(1, students + 1):
        scores = [random.randint(0, 2 * m) / 2 for m in full_marks]
        sheet.append([f"学生{p:05d}"] + scores + [sum(scores)])
    book.save(path)

class_sheet(f"{work}/40.xlsx", 40)
class_sheet(f"{work}/99999.xlsx", 99999)

# A million rows written straight into the package: openpyxl would take minutes.
with zipfile.ZipFile(f"{work}/1000000.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
    z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="成绩" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    with z.open("xl/worksheets/sheet1.xml", "w") as out:
        out.write(b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
        rows = []
        for r in range(1, 1000001):
            cells = "".join(f'<c r="{c}{r}"><v>{random.randint(0, 10)}</v></c>' for c in "ABCDEFGHI")
            rows.append(f'<row r="{r}">{cells}</row>')
            if len(rows) == 10000:
                out.write("".join(rows).encode())
                rows = []
        out.write(b"</sheetData></worksheet>")
PY

for students in 40 99999 1000000; do
    file="$work/$students.xlsx"
    printf '%8s rows  %6s KiB  ' "$students" "$(( $(stat -c %s "$file") / 1024 ))"
    "$timing" "$file" 5 | sed 's/refused: .*：/refused: /'
done
