/*
 * Collects sheets, cells and charts in memory and turns them into an .xlsx file on save(). The
 * setters only record; the first mistake they meet stays in m_error and makes save() refuse.
 * save() checks names and formulas, has write_file() pass everything to libxlsxwriter under a
 * temporary path, and then edits the XML of parts for what that library cannot express. The
 * temporary file is read back and compared with the recorded cells before it takes the target's
 * name. Formula results come from computed(), which both save() and write_file() use.
 */
#include "platform/sheet/workbook_writer.h"

#include "common/whole_file.h"
#include "platform/sheet/exact_numbers_xml.h"
#include "platform/sheet/formula_evaluator.h"
#include "platform/sheet/line_series_xml.h"
#include "platform/sheet/r1c1_formula.h"
#include "platform/sheet/sheet_names.h"
#include "platform/sheet/workbook_reader.h"
#include "platform/zip/zip_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// 2000-01-01 00:00:00 UTC: the fixed creation time that keeps output repeatable.
constexpr time_t fixed_creation_time = 946684800;

// rgb() carries the alpha in its top byte, which libxlsxwriter's colours do not have: 0xff4472c4
// becomes 0x4472c4.
lxw_color_t lxw_colour(const QColor& colour) {
    return lxw_color_t(colour.rgb() & 0xffffff);
}

QString lxw_text(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

// libxlsxwriter leaves a rotation of 0 unwritten, which lets an application
// turn crowded category labels. Horizontal labels are fixed in the written
// chart parts of the given numbers (chart1.xml, ...).
bool make_labels_horizontal(ZipPackage& package, const std::vector<int>& charts, QString& error) {
    // The search is for these exact bytes, as libxlsxwriter writes them. If it wrote the element
    // otherwise, nothing would match and saving would fail instead of leaving the labels as they
    // were.
    const QByteArray plain = "<a:bodyPr/>";
    for (int number : charts) {
        const QString name = QStringLiteral("xl/charts/chart%1.xml").arg(number);
        QByteArray xml = package.part(name);
        const qsizetype axis = xml.indexOf("<c:catAx>");
        // Starting at the category axis leaves alone the same element in a title before it.
        const qsizetype body = axis < 0 ? -1 : xml.indexOf(plain, axis);
        // A match behind the end of the category axis belongs to something else, such as the value
        // axis, and must not be changed.
        if (body < 0 || body > xml.indexOf("</c:catAx>", axis)) {
            error = QStringLiteral("图表 %1 的分类轴无法设置为水平文字").arg(number);
            return false;
        }
        xml.replace(body, plain.size(), "<a:bodyPr rot=\"0\" vert=\"horz\"/>");
        package.set_part(name, xml);
    }
    return true;
}

// The charts of the given numbers get their second series drawn as a line
// (see line_series_xml.h).
bool make_second_series_lines(ZipPackage& package,
                              const std::vector<std::pair<int, QString>>& charts, QString& error) {
    for (const auto& [number, axis_format] : charts) {
        const QString name = QStringLiteral("xl/charts/chart%1.xml").arg(number);
        const QByteArray xml = with_second_series_as_line(package.part(name), axis_format);
        // An empty result means the chart's XML could not be rewritten; the part is then left
        // alone and saving stops.
        if (xml.isEmpty()) {
            error = QStringLiteral("图表 %1 的折线无法写入").arg(number);
            return false;
        }
        package.set_part(name, xml);
    }
    return true;
}

// The number cells that lose digits in libxlsxwriter's form get all of
// theirs, in the parts of the given sheet numbers.
bool restore_lost_digits(ZipPackage& package,
                         const std::vector<std::pair<int, std::map<QString, double>>>& sheets,
                         QString& error) {
    // Each entry pairs a sheet number, counted from 1 as in the part name, with the values to
    // restore, keyed by A1 name.
    for (const auto& [number, cells] : sheets) {
        const QString name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(number);
        const QByteArray xml = with_exact_numbers(package.part(name), cells);
        if (xml.isEmpty()) {
            error = QStringLiteral("工作表 %1 的数值无法完整保存").arg(number);
            return false;
        }
        package.set_part(name, xml);
    }
    return true;
}

// Frees the workbook without writing a file, for the early returns of write_file(). On the normal
// path workbook_close() frees it itself, which is why the pointer is released there; otherwise it
// would be freed twice.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

} // namespace

// The returned index is what all the other calls take. Sheets are never removed or reordered, so
// it stays valid, and index + 1 is the sheet's number in the written file.
int WorkbookWriter::add_sheet(const QString& name) {
    m_sheets.push_back(Sheet{name, {}, {}, {}, {}, false, false});
    return int(m_sheets.size()) - 1;
}

// Callers skip their work on nullptr, and save() reports the error later. Only the first error is
// kept, since later ones often follow from it. The pointer must not be held across add_sheet(),
// which may move the sheets.
WorkbookWriter::Sheet* WorkbookWriter::sheet_at(int index) {
    if (index < 0 || index >= int(m_sheets.size())) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("工作表编号 %1 不存在").arg(index);
        return nullptr;
    }
    return &m_sheets[std::size_t(index)];
}

void WorkbookWriter::set_column_width(int sheet, int column, double width) {
    if (Sheet* s = sheet_at(sheet))
        s->column_widths[column] = width;
}

// Writing to a cell again, with this or another write call, replaces its content and format
// completely.
void WorkbookWriter::write_text(int sheet, CellRef cell, const QString& text, CellFormat format) {
    if (Sheet* s = sheet_at(sheet))
        s->cells[cell] = Cell{Cell::Kind::text, text, 0, format, {}};
}

void WorkbookWriter::write_number(int sheet, CellRef cell, double value, CellFormat format) {
    if (Sheet* s = sheet_at(sheet))
        s->cells[cell] = Cell{Cell::Kind::number, {}, value, format, {}};
}

void WorkbookWriter::write_number(int sheet, CellRef cell, double value,
                                  const QString& number_format, CellFormat format) {
    if (Sheet* s = sheet_at(sheet))
        s->cells[cell] = Cell{Cell::Kind::number, {}, value, format, number_format};
}

void WorkbookWriter::write_r1c1_formula(int sheet, CellRef cell, const QString& formula,
                                        CellFormat format) {
    Sheet* s = sheet_at(sheet);
    if (!s)
        return;
    // The formula is converted relative to its own cell and kept in A1 form: "R[-1]C" written to
    // B3 refers to B2. On failure the cell is not stored, but m_error keeps the workbook from
    // being saved without it.
    const Result<QString> a1 = r1c1_to_a1(formula, cell);
    if (!a1.ok()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("单元格 %1：%2").arg(a1_name(cell), a1.error());
        return;
    }
    s->cells[cell] = Cell{Cell::Kind::formula, a1.value(), 0, format, {}};
}

// The formula is handed on as given; unlike write_r1c1_formula() there is no conversion to A1
// form.
void WorkbookWriter::add_equal_condition(int sheet, CellRange range, const QString& formula,
                                         const QColor& font_colour) {
    if (Sheet* s = sheet_at(sheet))
        s->conditions.push_back(Condition{range, formula, font_colour});
}

void WorkbookWriter::set_a4_one_page_wide(int sheet) {
    if (Sheet* s = sheet_at(sheet))
        s->a4 = true;
}

// Sets a mark only; save() looks for the affected numbers, so cells written after this call are
// covered as well.
void WorkbookWriter::keep_every_digit(int sheet) {
    if (Sheet* s = sheet_at(sheet))
        s->every_digit = true;
}

void WorkbookWriter::add_column_chart(int sheet, const ColumnChart& chart) {
    if (Sheet* s = sheet_at(sheet))
        s->charts.push_back(chart);
}

// Finds a cell's value by evaluating formulas recursively through the cells they refer to.
// in_progress holds the formulas between the first cell and this one. nullopt means failure with
// `error` set, while a cell never written is simply empty. Results are not kept, so a cell
// referred to twice is evaluated twice.
std::optional<SheetValue> WorkbookWriter::computed(const Sheet& sheet, CellRef cell,
                                                   std::vector<CellRef>& in_progress,
                                                   QString& error) const {
    const auto found = sheet.cells.find(cell);
    if (found == sheet.cells.end())
        return SheetValue{};
    const Cell& c = found->second;
    if (c.kind == Cell::Kind::text)
        return SheetValue::of(c.text);
    if (c.kind == Cell::Kind::number)
        return SheetValue::of(c.number);
    // If A1 refers to B1 and B1 to A1, the list holds A1 and B1 when A1 is asked for again;
    // without this test the recursion would not end.
    if (std::find(in_progress.begin(), in_progress.end(), cell) != in_progress.end()) {
        error = QStringLiteral("单元格 %1 的公式引用了自身").arg(a1_name(cell));
        return std::nullopt;
    }
    in_progress.push_back(cell);
    bool failed = false;
    const Result<SheetValue> result = evaluate_formula(c.text, [&](CellRef ref) {
        // The evaluator cannot be stopped from inside the callback, so after a failure it gets
        // empty values for the rest. No further cell is evaluated, which keeps the first message.
        if (failed)
            return SheetValue{};
        std::optional<SheetValue> v = computed(sheet, ref, in_progress, error);
        failed = !v;
        return v.value_or(SheetValue{});
    });
    // Removed once done, so that two cells may both refer to a third without it being taken for a
    // circle.
    in_progress.pop_back();
    // Asked before the evaluator's own result, which rests on made-up empty values after a failure
    // and could hide the real reason.
    if (failed)
        return std::nullopt;
    if (!result.ok()) {
        error = QStringLiteral("单元格 %1：%2").arg(a1_name(cell), result.error());
        return std::nullopt;
    }
    // A formula that shows a referenced empty cell shows 0.
    if (result.value().kind == SheetValue::Kind::empty)
        return SheetValue::of(0.0);
    return result.value();
}

// An index out of range is reported here without touching m_error, so a wrong question does not
// spoil a later save(). `error` may be null; on success it is set to an empty text.
std::optional<SheetValue> WorkbookWriter::value(int sheet, CellRef cell, QString* error) const {
    QString message;
    std::optional<SheetValue> v;
    if (sheet < 0 || sheet >= int(m_sheets.size())) {
        message = QStringLiteral("工作表编号 %1 不存在").arg(sheet);
    } else {
        std::vector<CellRef> in_progress;
        v = computed(m_sheets[std::size_t(sheet)], cell, in_progress, message);
    }
    if (error)
        *error = message;
    return v;
}

// Expects names and formulas already checked by save(). libxlsxwriter builds the workbook in
// memory and writes the file at the close, so an earlier return leaves no finished workbook. A
// false result with `error` empty means that the writing itself failed.
bool WorkbookWriter::write_file(const QString& path, QString& error) const {
    lxw_workbook_options options{};
    const QByteArray file_name = QFile::encodeName(path);
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(file_name.constData(), &options));
    if (!workbook) {
        error = QStringLiteral("无法建立工作簿");
        return false;
    }
    lxw_doc_properties properties{};
    properties.created = fixed_creation_time;
    workbook_set_properties(workbook.get(), &properties);

    // One libxlsxwriter format per distinct cell format and number format.
    struct Made {
        CellFormat format;
        QString number_format;
        lxw_format* made;
    };
    std::vector<Made> formats;
    // A cell with no special format gets nullptr, libxlsxwriter's default. Otherwise cells with
    // the same pair share one format, found by a plain search, as distinct formats are expected to
    // be few compared with cells. The formats belong to the workbook and are freed with it.
    auto format_of = [&](const Cell& cell) -> lxw_format* {
        const CellFormat& format = cell.format;
        if (format == CellFormat{} && cell.number_format.isEmpty())
            return nullptr;
        for (const Made& known : formats)
            if (known.format == format && known.number_format == cell.number_format)
                return known.made;
        lxw_format* made = workbook_add_format(workbook.get());
        if (format.as_text)
            format_set_num_format_index(made, 49); // built-in "@"
        if (format.font_colour)
            format_set_font_color(made, lxw_colour(*format.font_colour));
        if (!cell.number_format.isEmpty())
            format_set_num_format(made, cell.number_format.toUtf8().constData());
        formats.push_back(Made{format, cell.number_format, made});
        return made;
    };

    lxw_error status = LXW_NO_ERROR;
    // Keeps the first error and lets the loops run on; it is looked at once, before the file is
    // written.
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && status == LXW_NO_ERROR)
            status = e;
    };
    // Sheets go out in the order they were added, so the part numbers save() works out, index + 1,
    // fit the written parts.
    for (const Sheet& sheet : m_sheets) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(workbook.get(), name.constData());
        if (!ws) {
            error = QStringLiteral("电子表格不接受工作表名称“%1”").arg(sheet.name);
            return false;
        }
        // The call takes a first and a last column; giving the same one twice sets a single
        // column.
        for (const auto& [column, width] : sheet.column_widths)
            check(worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), width, nullptr));
        if (sheet.a4) {
            worksheet_set_paper(ws, 9);
            worksheet_fit_to_pages(ws, 1, 0); // one page wide, as many tall as needed
        }
        for (const auto& [ref, cell] : sheet.cells) {
            lxw_format* format = format_of(cell);
            const auto row = lxw_row_t(ref.row);
            const auto col = lxw_col_t(ref.column);
            if (cell.kind == Cell::Kind::text) {
                check(worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(), format));
            } else if (cell.kind == Cell::Kind::number) {
                check(worksheet_write_number(ws, row, col, cell.number, format));
            } else {
                // The result is stored beside the formula, so that programs which do not
                // calculate, and the check after writing, find a value.
                std::vector<CellRef> in_progress;
                const std::optional<SheetValue> v = computed(sheet, ref, in_progress, error);
                if (!v)
                    return false;
                const QByteArray formula = cell.text.toUtf8();
                if (v->kind == SheetValue::Kind::number) {
                    check(worksheet_write_formula_num(ws, row, col, formula.constData(), format,
                                                      v->number));
                } else if (v->kind == SheetValue::Kind::text) {
                    check(worksheet_write_formula_str(ws, row, col, formula.constData(), format,
                                                      v->text.toUtf8().constData()));
                } else {
                    // Only numbers and texts are stored as results. An empty result cannot get
                    // here, since computed() turns it into 0, so this is a truth value or an error
                    // such as "#DIV/0!", and the whole save fails.
                    error = QStringLiteral("单元格 %1 的公式结果无法保存（%2）")
                                .arg(a1_name(ref), v->kind == SheetValue::Kind::error
                                                       ? v->text
                                                       : QStringLiteral("逻辑值"));
                    return false;
                }
            }
        }
        for (const Condition& condition : sheet.conditions) {
            // A separate format holding only the font colour, so the rule changes nothing else
            // about the cells it applies to.
            lxw_format* font = workbook_add_format(workbook.get());
            format_set_font_color(font, lxw_colour(condition.font_colour));
            const QByteArray value = condition.formula.toUtf8();
            lxw_conditional_format rule{};
            rule.type = LXW_CONDITIONAL_TYPE_CELL;
            rule.criteria = LXW_CONDITIONAL_CRITERIA_EQUAL_TO;
            // The cast is needed because the field is not const. `value` is a named variable so
            // that its bytes live until the rule has been added.
            rule.value_string = const_cast<char*>(value.constData());
            rule.format = font;
            check(worksheet_conditional_format_range(
                ws, lxw_row_t(condition.range.first.row), lxw_col_t(condition.range.first.column),
                lxw_row_t(condition.range.last.row), lxw_col_t(condition.range.last.column),
                &rule));
        }
        for (const ColumnChart& wanted : sheet.charts) {
            // save() numbers the charts by the same walk, sheet by sheet and chart by chart. The
            // two must stay in step, or the later edits would go to the wrong chart part.
            lxw_chart* chart = workbook_add_chart(workbook.get(), LXW_CHART_COLUMN);
            lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
            // The ranges carry no sheet of their own; a chart shows cells of the sheet it stands
            // on.
            chart_series_set_categories(
                series, name.constData(), lxw_row_t(wanted.categories.first.row),
                lxw_col_t(wanted.categories.first.column), lxw_row_t(wanted.categories.last.row),
                lxw_col_t(wanted.categories.last.column));
            chart_series_set_values(series, name.constData(), lxw_row_t(wanted.values.first.row),
                                    lxw_col_t(wanted.values.first.column),
                                    lxw_row_t(wanted.values.last.row),
                                    lxw_col_t(wanted.values.last.column));
            lxw_chart_fill fill{};
            fill.color = lxw_colour(wanted.fill);
            chart_series_set_fill(series, &fill);
            if (wanted.value_labels)
                chart_series_set_labels(series);
            const QByteArray series_name = wanted.series_name.toUtf8();
            if (!wanted.series_name.isEmpty())
                chart_series_set_name(series, series_name.constData());
            // Written as columns here, turned into a line once the file is written.
            const QByteArray line_name = wanted.line_series_name.toUtf8();
            if (wanted.line_values) {
                // Must be the second series added, as make_second_series_lines() picks it by
                // position. It shares the categories of the columns.
                lxw_chart_series* line = chart_add_series(chart, nullptr, nullptr);
                chart_series_set_categories(line, name.constData(),
                                            lxw_row_t(wanted.categories.first.row),
                                            lxw_col_t(wanted.categories.first.column),
                                            lxw_row_t(wanted.categories.last.row),
                                            lxw_col_t(wanted.categories.last.column));
                chart_series_set_values(line, name.constData(),
                                        lxw_row_t(wanted.line_values->first.row),
                                        lxw_col_t(wanted.line_values->first.column),
                                        lxw_row_t(wanted.line_values->last.row),
                                        lxw_col_t(wanted.line_values->last.column));
                if (!wanted.line_series_name.isEmpty())
                    chart_series_set_name(line, line_name.constData());
            }
            // Limited to the format's range before the cast, as a negative number would turn into
            // a large one: -20 gives 0 and 800 gives 500.
            chart_set_series_gap(chart, uint16_t(std::clamp(wanted.gap_width, 0, 500)));
            const QByteArray title = wanted.title.toUtf8();
            // libxlsxwriter takes a title that starts with "=" for a cell reference, so such a
            // title is left out. Switching the title off also matters for an empty one: a
            // spreadsheet may otherwise show the name of a single series as the title.
            if (wanted.title.isEmpty() || wanted.title.startsWith(u'='))
                chart_title_off(chart);
            else
                chart_title_set_name(chart, title.constData());
            if (!wanted.legend)
                chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
            if (!wanted.category_tick_marks)
                chart_axis_set_major_tick_mark(chart->x_axis, LXW_CHART_AXIS_TICK_MARK_NONE);
            lxw_chart_font category_font{};
            category_font.size = wanted.category_font_size;
            // A rotation of 0 is not stored by libxlsxwriter; see make_labels_horizontal.
            category_font.rotation = wanted.category_label_rotation.value_or(0);
            chart_axis_set_num_font(chart->x_axis, &category_font);
            lxw_chart_font value_font{};
            value_font.size = wanted.value_font_size;
            chart_axis_set_num_font(chart->y_axis, &value_font);
            if (wanted.dotted_grid_lines) {
                lxw_chart_line grid{};
                grid.dash_type = LXW_CHART_LINE_DASH_ROUND_DOT;
                chart_axis_major_gridlines_set_line(chart->y_axis, &grid);
            }
            if (wanted.plot_area_fill) {
                lxw_chart_fill plot{};
                plot.color = lxw_colour(*wanted.plot_area_fill);
                chart_plotarea_set_fill(chart, &plot);
            }
            if (wanted.chart_area_border) {
                lxw_chart_line border{};
                border.color = lxw_colour(*wanted.chart_area_border);
                chart_chartarea_set_line(chart, &border);
            }
            lxw_chart_options place{};
            // 480 by 288 pixels is libxlsxwriter's default chart size, and it accepts only a
            // scale: a width of 960 gives 2.0.
            place.x_scale = wanted.size.width() / 480.0;
            place.y_scale = wanted.size.height() / 288.0;
            check(worksheet_insert_chart_opt(ws, lxw_row_t(wanted.anchor.row),
                                             lxw_col_t(wanted.anchor.column), chart, &place));
        }
    }
    // Must come before the close, so that a workbook with refused cells is never written out.
    if (status != LXW_NO_ERROR) {
        error = QStringLiteral("无法写入工作簿内容（%1）").arg(lxw_text(status));
        return false;
    }
    // Writing the file happens here; its failure is explained from the disk
    // (error left empty), since libxlsxwriter's own words are English.
    return workbook_close(workbook.release()) == LXW_NO_ERROR;
}

// The order matters: checks that need no disk come first, then the state of the target, then
// writing, editing and reading back the temporary file, and the commit last. Every return before
// the commit leaves the target as it was.
Status WorkbookWriter::save(const QString& path, PendingFile::Target target) const {
    if (!m_error.isEmpty())
        return failure(m_error);
    if (m_sheets.empty())
        return failure(QStringLiteral("工作簿中没有工作表"));
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        const QString problem = sheet_name_problem(m_sheets[i].name);
        if (!problem.isEmpty())
            return failure(QStringLiteral("%1：%2").arg(problem, m_sheets[i].name));
        // Spreadsheets do not tell names apart by case, so "Marks" and "marks" clash. Comparing
        // with the sheets before this one covers each pair once.
        for (std::size_t j = 0; j < i; ++j)
            if (m_sheets[j].name.compare(m_sheets[i].name, Qt::CaseInsensitive) == 0)
                return failure(QStringLiteral("工作表名称重复：%1").arg(m_sheets[i].name));
    }
    // Formulas are checked before any file is touched.
    for (const Sheet& sheet : m_sheets)
        for (const auto& [ref, cell] : sheet.cells)
            if (cell.kind == Cell::Kind::formula) {
                QString error;
                std::vector<CellRef> in_progress;
                if (!computed(sheet, ref, in_progress, error))
                    return failure(error);
            }

    const QFileInfo existing(path);
    const QString shown = QDir::toNativeSeparators(path);
    const bool keep_existing = target == PendingFile::Target::keep_existing;
    // Asked early to give a clear answer before any work is done. A link that leads nowhere does
    // not "exist" but still occupies the name, hence the second test.
    if (keep_existing && (existing.exists() || existing.isSymLink()))
        return failure(QStringLiteral("文件 %1 已存在，不会覆盖它").arg(shown));
    if (!existing.absoluteDir().exists())
        return failure(QStringLiteral("文件夹不存在，无法保存 %1").arg(shown));

    // libxlsxwriter misses short writes of its own, so what it wrote beside
    // the target counts only once it reads back whole; nothing half-written
    // ever carries the target's name.
    PendingFile pending(path);
    // No temporary path means that the file beside the target could not be set up.
    if (pending.temporary_path().isEmpty())
        return failure(QStringLiteral("无法保存文件 %1（%2）").arg(shown, pending.reason()));
    std::vector<int> horizontal;
    std::vector<std::pair<int, QString>> with_lines;
    int number = 0;
    for (const Sheet& sheet : m_sheets)
        for (const ColumnChart& chart : sheet.charts) {
            // Chart numbers start at 1 and run on across sheets: with one chart on the first sheet
            // and two on the second, the second sheet has 2 and 3.
            ++number;
            // True only for a rotation explicitly set to 0; one left unset does not equal 0, and
            // the application may then turn the labels.
            if (chart.category_label_rotation == 0)
                horizontal.push_back(number);
            if (chart.line_values)
                with_lines.emplace_back(number, chart.line_axis_number_format);
        }
    std::vector<std::pair<int, std::map<QString, double>>> every_digit;
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        // Only sheets marked by keep_every_digit() are searched, and only the numbers that would
        // really change are listed. A sheet without any gets no entry, so its part is not
        // rewritten.
        if (!m_sheets[i].every_digit)
            continue;
        std::map<QString, double> cells;
        for (const auto& [ref, cell] : m_sheets[i].cells)
            if (cell.kind == Cell::Kind::number && loses_digits_when_stored(cell.number))
                cells.emplace(a1_name(ref), cell.number);
        if (!cells.empty())
            every_digit.emplace_back(int(i) + 1, std::move(cells));
    }
    // A file that cannot be written or read again leaves error empty: the
    // disk is to blame. The part rewrites share one read and one write.
    QString error;
    bool written = write_file(pending.temporary_path(), error);
    // With nothing to edit, the file stays as libxlsxwriter wrote it and is not packed a second
    // time.
    if (written && !(horizontal.empty() && with_lines.empty() && every_digit.empty())) {
        ZipPackage package;
        // The chain stops at the first failure. Saving is the last link, so a package edited
        // halfway is not written back.
        written = package.read_file(pending.temporary_path()) &&
                  make_labels_horizontal(package, horizontal, error) &&
                  make_second_series_lines(package, with_lines, error) &&
                  restore_lost_digits(package, every_digit, error) &&
                  package.save(pending.temporary_path());
    }
    if (!written) {
        // A message names something wrong with the content; without one, the reason is asked of
        // the pending file.
        if (!error.isEmpty())
            return failure(error);
        return failure(
            QStringLiteral("无法保存文件 %1（%2）").arg(shown, pending.failure_reason(0)));
    }
    // Runs after the edits, so it tests the very file that is about to take the target's name.
    if (!reads_back_whole(pending.temporary_path()))
        return failure(
            QStringLiteral("无法保存文件 %1（%2）").arg(shown, pending.failure_reason(0)));
    const Status committed = pending.commit(target);
    if (!committed.ok()) {
        // The file was not there at the first test, so one found now appeared in the meantime, and
        // the user gets the same message as for a file that was there from the start.
        if (keep_existing && (QFileInfo(path).exists() || QFileInfo(path).isSymLink()))
            return failure(QStringLiteral("文件 %1 已存在，不会覆盖它").arg(shown));
        return failure(QStringLiteral("无法保存文件 %1（%2）").arg(shown, committed.error()));
    }
    return success();
}

// Opens the file as any reader would and looks up every recorded cell in it. Cells that are in the
// file but were never recorded are not noticed.
bool WorkbookWriter::reads_back_whole(const QString& path) const {
    WorkbookReader reader;
    if (!reader.open(path) || !reader.unreadable_part().isEmpty())
        return false;
    if (reader.sheet_names().size() != qsizetype(m_sheets.size()))
        return false;
    for (const Sheet& sheet : m_sheets) {
        // One readable column chart is enough, even if the sheet has several; the chart's settings
        // are not compared.
        if (!sheet.charts.empty() && !reader.chart(sheet.name))
            return false;
        const std::optional<std::map<CellRef, SavedCell>> saved = reader.cells(sheet.name);
        if (!saved)
            return false;
        for (const auto& [ref, cell] : sheet.cells) {
            const auto found = saved->find(ref);
            if (found == saved->end())
                return false;
            const SavedCell& back = found->second;
            switch (cell.kind) {
            case Cell::Kind::text:
                // Compares the kind along with the text, so a text "12" that came back as the
                // number 12 is a failure.
                if (back.value != SheetValue::of(cell.text))
                    return false;
                break;
            // The allowed difference grows with the value: for 250000 it is 2.5e-10. For values
            // below 1 it stays at 1e-15, so that a number near 0 is not held to an impossibly
            // small one.
            case Cell::Kind::number:
                // stored with 16 significant digits, so equal up to the 16th
                if (!back.value.is_number() || std::abs(back.value.number - cell.number) >
                                                   1e-15 * std::max(1.0, std::abs(cell.number)))
                    return false;
                break;
            case Cell::Kind::formula:
                // The formula's wording and result are not compared, only that both are there. An
                // empty text result still counts as a value, because its kind is text.
                if (back.formula.isEmpty() || back.value.kind == SheetValue::Kind::empty)
                    return false;
                break;
            }
        }
    }
    return true;
}
