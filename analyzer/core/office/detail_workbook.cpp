/*
 * Lays a detail table out on one sheet in memory, then checks the target path and saves.
 * fill_sheet walks the headings, questions and paper figures from top to bottom, and write_cell
 * decides per cell between number and text. The path checks come before the save so that common
 * mistakes get their own message.
 */
#include "analyzer/core/office/detail_workbook.h"

#include "analyzer/core/office/report_file_name.h"
#include "common/whole_file.h"
#include "platform/sheet/workbook_writer.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

const QColor red(0xff, 0x00, 0x00);

// A figure keeps its value and shows it as the window does ("0.000").
void write_cell(WorkbookWriter& book, int sheet, CellRef at, const DetailCell& cell,
                const CellFormat& format, bool figure = true) {
    // A number takes precedence over the cell's text. With neither, nothing is written and the
    // cell stays empty.
    if (cell.number && figure)
        book.write_number(sheet, at, *cell.number, QString::fromLatin1(detail_number_format),
                          format);
    else if (cell.number)
        book.write_number(sheet, at, *cell.number, format);
    else if (!cell.text.isEmpty())
        book.write_text(sheet, at, cell.text, format);
}

void fill_sheet(WorkbookWriter& book, const DetailTable& table) {
    const int sheet = book.add_sheet(QStringLiteral("详细指标"));
    book.set_column_width(sheet, 0, 10);
    for (int c = 1; c <= 4; ++c)
        book.set_column_width(sheet, c, 12);
    book.set_column_width(sheet, 5, 36);
    for (int c = 0; c < int(table.headings.size()); ++c)
        book.write_text(sheet, {0, c}, table.headings[std::size_t(c)]);
    int row = 1;
    for (const DetailRow& question : table.rows) {
        // Made anew for each question, so the red of a flagged row does not carry over to the
        // next.
        CellFormat format;
        if (question.flagged)
            format.font_colour = red;
        // The first column is written without the three-place format, so a 3 there does not show
        // as 3.000.
        for (int c = 0; c < int(question.cells.size()); ++c)
            write_cell(book, sheet, {row, c}, question.cells[std::size_t(c)], format, c > 0);
        ++row;
    }
    // With 20 questions the rows used are 1 to 20 and row is now 21; stepping to 22 leaves index
    // 21 blank.
    ++row; // a blank row before the paper's figures
    for (const DetailFigure& figure : table.paper) {
        book.write_text(sheet, {row, 0}, figure.caption);
        write_cell(book, sheet, {row, 1}, figure.value, {});
        ++row;
    }
}

} // namespace

QString detail_workbook_name(const QString& course_name) {
    return report_file_name(course_name, u"详细指标.xlsx");
}

Status write_detail_workbook(const DetailTable& table, const QString& path) {
    WorkbookWriter book;
    fill_sheet(book, table);
    // Used in the messages only; the checks and the save take the path as given.
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo target(path);
    // Tested before the parent folder, because an existing folder also has an existing parent and
    // would pass that check.
    if (target.isDir())
        return failure(QStringLiteral("“%1”是一个文件夹，详细指标未能保存。").arg(shown));
    if (!target.absoluteDir().exists())
        return failure(QStringLiteral("文件夹不存在，详细指标未能保存：%1").arg(shown));
    const Status saved = book.save(path, PendingFile::Target::replace);
    if (!saved.ok())
        return failure(QStringLiteral("详细指标未能保存：%1").arg(saved.error()));
    return success();
}

} // namespace quorvel
