#include "analyzer/core/office/grade_workbook.h"

#include "analyzer/core/state/exam_state.h"
#include "platform/sheet/sheet_names.h"
#include "platform/sheet/workbook_writer.h"

#include <cmath>

namespace quorvel {

namespace {

// The formulas fill rows 2 to 35; the teacher drags them further for a
// larger class, as the note in I11 says.
constexpr int last_formula_row = 35;

const QColor blue(0x00, 0x00, 0xff); // palette colour 5
const QColor red(0xff, 0x00, 0x00);  // palette colour 3

} // namespace

QString grade_workbook_target(const QString& program_folder) {
    return free_workbook_path(program_folder, QStringLiteral("book1"));
}

QString grade_sheet_name(const QString& class_name) {
    return valid_sheet_name(class_name, QStringLiteral("成绩表"));
}

Result<QString> write_grade_workbook(const ExamState& exam, const QString& path) {
    // The count as a whole number of any size; one row per student below the
    // headings must fit on the sheet.
    const double count = exam.student_count;
    if (!(count >= 0))
        return failure(QStringLiteral("学生人数无效，无法制作成绩表"));
    if (count >= double(sheet_max_rows))
        return failure(QStringLiteral("学生人数 %1 超过工作表可容纳的 %2 人，无法制作成绩表")
                           .arg(QString::number(count, 'f', 0))
                           .arg(sheet_max_rows - 1));
    const int students = int(count);

    WorkbookWriter book;
    const int sheet = book.add_sheet(grade_sheet_name(exam.class_name));
    book.set_column_width(sheet, 0, 4);
    book.set_column_width(sheet, 1, 6);
    book.set_column_width(sheet, 2, 16);
    const QString headings[] = {
        QStringLiteral("序号"),     QStringLiteral("卷面分"),   QStringLiteral("折算后得分（70%）"),
        QStringLiteral("平时成绩"), QStringLiteral("期中成绩"), QStringLiteral("实验成绩"),
        QStringLiteral("总成绩"),   QStringLiteral("五级成绩")};
    for (int c = 0; c < 8; ++c)
        book.write_text(sheet, {0, c}, headings[c]);
    book.write_text(sheet, {10, 8}, QStringLiteral("只须补上相关项成绩即可,第35行后由拖动完成。"),
                    CellFormat{false, blue});

    for (int k = 1; k <= students; ++k) {
        // A student without a total (never computed) counts 0.
        const double total =
            std::size_t(k) < exam.totals.size() ? exam.totals[std::size_t(k)] : 0.0;
        if (!std::isfinite(total))
            return failure(QStringLiteral("第 %1 名学生的总分不是有效数字，无法制作成绩表").arg(k));
        book.write_text(sheet, {k, 0}, QString::number(k).rightJustified(2, u'0'));
        book.write_number(sheet, {k, 1}, total);
        // The paper counts 70 % of the final grade.
        book.write_number(sheet, {k, 2}, 0.7 * total);
    }

    for (int row = 1; row < last_formula_row; ++row) {
        book.write_r1c1_formula(sheet, {row, 6}, QStringLiteral("=RC[-4]+RC[-3]+RC[-2]+RC[-1]"));
        book.write_r1c1_formula(
            sheet, {row, 7},
            QStringLiteral("=IF(RC[-1]>=90,\"优\",IF(RC[-1]>=80,\"良\",IF(RC[-1]>=70,\"中\","
                           "IF(RC[-1]>=60,\"及格\",\"不及格\"))))"));
    }
    book.add_equal_condition(sheet, {{1, 7}, {last_formula_row - 1, 7}},
                             QStringLiteral("=\"不及格\""), red);
    book.set_a4_one_page_wide(sheet);

    const Status saved = book.save(path);
    if (!saved.ok())
        return failure(QStringLiteral("成绩表未能保存：%1").arg(saved.error()));
    return success(path);
}

} // namespace quorvel
