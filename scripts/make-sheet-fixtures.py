#!/usr/bin/python3
"""Makes the grade-sheet fixtures of tests/platform/sheet/fixtures: the same
class saved by LibreOffice Calc (xlsx, xls, csv), by openpyxl (xlsx) and
written as csv/tsv in the encodings teachers' tools export, plus sheets with
dates, truth values and merged cells. Needs soffice and python3-openpyxl
(run with /usr/bin/python3); the files are committed, so tests need neither.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "platform", "sheet", "fixtures")

HEADER = ["姓名", "第1题", "第2题", "第3题", "总分"]
FULL_MARKS = ["满分", 10, 20, 30, 60]
STUDENTS = [
    ["张三", 8, 15, 27],
    ["李四", 10, 20, 30],
    ["王五", 5.5, 12, 18],
    ["赵六", 0, 7, 21],
    ["钱七", 9, 18.5, 25],
]


def total(row):
    return sum(row[1:])


def number_text(value):
    return str(int(value)) if float(value).is_integer() else repr(value)


# --- LibreOffice: a flat ODS with formulas for the totals, saved as xlsx, xls, csv.

def cell(value):
    if isinstance(value, str):
        return f'<table:table-cell office:value-type="string"><text:p>{value}</text:p></table:table-cell>'
    if isinstance(value, bool):
        text = "TRUE" if value else "FALSE"
        return (f'<table:table-cell table:style-name="bool" office:value-type="boolean" '
                f'office:boolean-value="{str(value).lower()}">'
                f'<text:p>{text}</text:p></table:table-cell>')
    if isinstance(value, datetime.date):
        return (f'<table:table-cell table:style-name="date" office:value-type="date" '
                f'office:date-value="{value.isoformat()}"><text:p>{value.isoformat()}</text:p></table:table-cell>')
    if isinstance(value, tuple):  # (formula, cached value)
        formula, cached = value
        return (f'<table:table-cell table:formula="of:={formula}" office:value-type="float" '
                f'office:value="{cached}"><text:p>{number_text(cached)}</text:p></table:table-cell>')
    if value is None:
        return '<table:table-cell/>'
    return (f'<table:table-cell office:value-type="float" office:value="{value}">'
            f'<text:p>{number_text(value)}</text:p></table:table-cell>')


def table(name, rows):
    body = "".join("<table:table-row>" + "".join(cell(v) for v in row) + "</table:table-row>" for row in rows)
    return f'<table:table table:name="{name}">{body}</table:table>'


def fods(tables):
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="iso"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <style:style style:name="date" style:family="table-cell" style:data-style-name="iso"/>
 <number:boolean-style style:name="truth"><number:boolean/></number:boolean-style>
 <style:style style:name="bool" style:family="table-cell" style:data-style-name="truth"/>
</office:automatic-styles>
<office:body><office:spreadsheet>{"".join(tables)}</office:spreadsheet></office:body></office:document>
'''


def class_rows():
    rows = [HEADER, FULL_MARKS]
    for k, student in enumerate(STUDENTS):
        r = k + 3
        rows.append(student + [(f"SUM([.B{r}:.D{r}])", total(student))])
    return rows


def odd_rows():
    # 张三's second score is a date, 李四's third a truth value.
    rows = [HEADER[:4], ["张三", 8, datetime.date(2024, 6, 1), 27], ["李四", 10, 20, True]]
    return rows


def soffice(source, target_format, outdir, profile):
    subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                    "--convert-to", target_format, "--outdir", outdir, source],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def libreoffice_files(work):
    profile = os.path.join(work, "profile")
    source = os.path.join(work, "libreoffice-class.fods")
    with open(source, "w", encoding="utf-8") as f:
        f.write(fods([table("一班", class_rows()), table("日期和逻辑值", odd_rows())]))
    soffice(source, "xlsx", OUT, profile)
    soffice(source, "xls", OUT, profile)
    # The first sheet as UTF-8 csv (44 comma, 34 quote, 76 UTF-8).
    soffice(source, "csv:Text - txt - csv (StarCalc):44,34,76,1", OUT, profile)


# --- openpyxl: numbers, a blank row inside, a second sheet, odd cells.

def openpyxl_files():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "一班"
    sheet.append(HEADER)
    sheet.append(FULL_MARKS)
    for k, student in enumerate(STUDENTS):
        if k == 2:
            sheet.append([])  # a wholly blank row is skipped
        sheet.append(student + [total(student)])
    mid = book.create_sheet("期中")
    mid.append(["学号", "1", "2"])
    mid.append([2023001, 7, 9])
    mid.append([2023002, 6, 10])
    odd = book.create_sheet("日期和逻辑值")
    for row in odd_rows():
        odd.append(row)
    merged = book.create_sheet("合并")
    merged.append(HEADER[:4])
    merged.append(["张三", 8, 15, 27])
    merged.append(["李四", 10, 10, 30])
    merged.merge_cells("B3:C3")  # leaves C3 blank
    book.save(os.path.join(OUT, "openpyxl-class.xlsx"))


# --- csv and tsv as other tools write them.

def text_files():
    def lines(separator):
        rows = [HEADER, FULL_MARKS] + [s + [total(s)] for s in STUDENTS]
        return [separator.join(v if isinstance(v, str) else number_text(v) for v in row) for row in rows]

    with open(os.path.join(OUT, "class-utf8-bom.csv"), "w", encoding="utf-8-sig", newline="") as f:
        f.write("\r\n".join(lines(",")) + "\r\n")
    # GB18030 with semicolons, a quoted name holding the separator and a quote.
    rows = lines(";")
    rows[2] = rows[2].replace("张三", '"张;""三"""', 1)
    with open(os.path.join(OUT, "class-gb18030.csv"), "wb") as f:
        f.write(("\n".join(rows) + "\n").encode("gb18030"))
    with open(os.path.join(OUT, "class.tsv"), "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(lines("\t")))


def main():
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sheet-fixtures-")
    try:
        libreoffice_files(work)
        openpyxl_files()
        text_files()
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
