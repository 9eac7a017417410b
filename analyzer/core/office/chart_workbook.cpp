/*
 * Produces the histogram's workbook and picture from an exam, or the picture alone from a workbook
 * saved earlier. Both routes begin with histogram_workbook_chart and end in render_column_chart,
 * so they share one layout. When building, the picture is drawn from the labels and counts in
 * memory, not from the file, so each output can fail without the other. When redrawing, cells and
 * chart settings are read from the file first and laid over that layout.
 */
#include "analyzer/core/office/chart_workbook.h"

#include "analyzer/core/state/exam_state.h"
#include "common/number_text.h"
#include "common/numeric.h"
#include "platform/sheet/chart_renderer.h"
#include "platform/sheet/sheet_names.h"
#include "platform/sheet/workbook_reader.h"
#include "platform/sheet/workbook_writer.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace quorvel {

namespace {

// The builder creates the sheet under this name and the redraw looks up both cells and chart by
// it, so a changed name no longer finds workbooks saved before.
const QString sheet_name = QStringLiteral("直方图");
constexpr int bands = 10;

// "0-9", "10-19", ... "80-89", then "90-100" for the last band.
QString band_label(int band) {
    // The last band also takes in 100; the general formula would label it "90-99".
    if (band == bands)
        return QStringLiteral("90-100");
    return QStringLiteral("%1-%2").arg(10 * (band - 1)).arg(10 * (band - 1) + 9);
}

// An error already recorded is kept, so the first failure is the one reported. The written flags
// pass through as they were.
ChartOutcome picture_failed(ChartOutcome outcome, const QString& error) {
    outcome.ok = false;
    if (outcome.error.isEmpty())
        outcome.error = error;
    return outcome;
}

} // namespace

QString chart_workbook_target(const QString& program_folder) {
    return free_workbook_path(program_folder, QStringLiteral("book2"));
}

ColumnChart histogram_workbook_chart() {
    ColumnChart chart;
    // Cell references are {row, column} counted from 0: {0, 1} to {0, 10} is B1:K1, and the anchor
    // {3, 1} is B4, below the two data rows.
    chart.categories = {{0, 1}, {0, bands}};
    chart.values = {{1, 1}, {1, bands}};
    chart.anchor = {3, 1};
    chart.value_labels = true;
    chart.gap_width = 30;
    chart.legend = false;
    chart.category_tick_marks = false;
    chart.category_font_size = 9;
    chart.category_label_rotation = 0;
    chart.value_font_size = 9;
    chart.dotted_grid_lines = true;
    chart.plot_area_fill = QColor(Qt::white);
    chart.chart_area_border = QColor(Qt::white);
    return chart;
}

ChartOutcome write_chart_workbook(const ExamState& exam, const QString& workbook_path,
                                  const QString& picture_path) {
    ChartOutcome outcome;
    WorkbookWriter book;
    const int sheet = book.add_sheet(sheet_name);
    book.write_text(sheet, {0, 0}, QStringLiteral("分数段"));
    book.write_text(sheet, {1, 0}, QStringLiteral("人 数"));
    QStringList labels;
    std::vector<double> counts;
    for (int band = 1; band <= bands; ++band) {
        // The first nine labels are cells formatted as text, so that no
        // application reads "10-19" as a date or a subtraction.
        const CellFormat format{band < bands, std::nullopt};
        labels << band_label(band);
        // Entry 0 is not read; band_counts must already hold bands 1 to 10, since nothing here
        // computes them from the totals.
        counts.push_back(double(exam.band_counts[std::size_t(band)]));
        book.write_text(sheet, {0, band}, labels.back(), format);
        book.write_number(sheet, {1, band}, counts.back());
    }
    const ColumnChart chart = histogram_workbook_chart();
    book.add_column_chart(sheet, chart);
    book.set_a4_one_page_wide(sheet);

    // An empty text from save_bitmap means success. A failure is only noted here, without
    // returning, so the workbook is still attempted.
    const QString picture_error =
        save_bitmap(render_column_chart(chart, labels, counts), picture_path);
    outcome.picture_written = picture_error.isEmpty();
    if (!outcome.picture_written)
        outcome.error = QStringLiteral("图表图片未能保存：%1").arg(picture_error);

    const Status saved = book.save(workbook_path);
    outcome.workbook_written = saved.ok();
    // the workbook's failure first: a caller that names the workbook's file
    // shows the reason for that file
    if (!saved.ok())
        outcome.error =
            QStringLiteral("图表工作簿未能保存：%1").arg(saved.error()) +
            (outcome.error.isEmpty() ? QString() : QStringLiteral("；") + outcome.error);
    outcome.ok = outcome.workbook_written && outcome.picture_written;
    return outcome;
}

ChartOutcome chart_picture_from_workbook(const QString& workbook_path,
                                         const QString& picture_path) {
    ChartOutcome outcome;
    // isFile is false for a folder as well as for a missing path, so both end here with the path
    // in the message.
    if (!QFileInfo(workbook_path).isFile())
        return picture_failed(
            outcome,
            QStringLiteral("图表工作簿不存在：%1").arg(QDir::toNativeSeparators(workbook_path)));
    WorkbookReader reader;
    if (!reader.open(workbook_path))
        return picture_failed(outcome, reader.error_string());
    // The cells and the chart must both be readable before anything is drawn; a workbook whose
    // sheet lacks a readable chart is refused even if its counts are intact.
    const auto cells = reader.cells(sheet_name);
    if (!cells)
        return picture_failed(outcome, reader.error_string());
    const std::optional<SavedChart> saved = reader.chart(sheet_name);
    if (!saved)
        return picture_failed(outcome, reader.error_string());

    // B1:K1 and B2:K2 as they are now; a count typed as text that is a
    // number counts as that number, anything else as 0, as a chart shows it.
    QStringList labels;
    std::vector<double> counts;
    for (int column = 1; column <= bands; ++column) {
        // A cell that is absent from the map is no error: it gives an empty label or a count of 0.
        // Each pass appends one label and one count, so the two lists stay aligned by band.
        const auto label = cells->find(CellRef{0, column});
        const auto count = cells->find(CellRef{1, column});
        QString text;
        if (label != cells->end())
            text = label->second.value.is_number() ? general_text(label->second.value.number)
                                                   : label->second.value.text;
        labels << text;
        double value = 0;
        if (count != cells->end()) {
            const SheetValue& v = count->second.value;
            if (v.is_number())
                value = v.number;
            else if (v.is_text() && counts_as_numeric(v.text))
                value = numeric_value(v.text);
        }
        counts.push_back(value);
    }

    // Only the title, fill, gap width and value labels follow the saved chart. Other changes made
    // there, such as font sizes or a legend, do not reach the picture.
    ColumnChart chart = histogram_workbook_chart();
    chart.title = saved->title;
    // Without a saved fill the column colour that ColumnChart starts with stays in force.
    if (saved->fill)
        chart.fill = *saved->fill;
    chart.gap_width = saved->gap_width;
    chart.value_labels = saved->value_labels;

    const QString error = save_bitmap(render_column_chart(chart, labels, counts), picture_path);
    if (!error.isEmpty())
        return picture_failed(outcome, QStringLiteral("图表图片未能保存：%1").arg(error));
    // workbook_written stays false because this route only reads the workbook; success is told by
    // ok.
    outcome.ok = true;
    outcome.picture_written = true;
    return outcome;
}

} // namespace quorvel
