/*
 * Turns a set of extended statistics into one table when the window is built and uses that table
 * for both display and export, so the workbook holds the figures on screen. The constructor fills
 * the grid, puts the paper's figures below it and the export button last. The table is not
 * computed again afterwards.
 */
#include "analyzer/ui/results/detail_window.h"

#include "analyzer/core/office/detail_workbook.h"
#include "platform/dialogs/dialogs.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

const QColor flagged_colour(0xff, 0x00, 0x00);

QFont window_font() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(10.5);
    return font;
}

} // namespace

DetailWindow::DetailWindow(const ExtendedStatistics& figures, const QString& course_name,
                           Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), m_table(detail_table(figures)), m_course_name(course_name),
      m_dialogs(dialogs) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("详细指标"));
    setFont(window_font());

    table = new QTableWidget(this);
    fill_table();
    export_button = new QPushButton(QStringLiteral("导出Excel"), this);
    connect(export_button, &QPushButton::clicked, this, &DetailWindow::export_workbook);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(export_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(make_paper_figures());
    layout->addLayout(buttons);
    adjustSize();
}

// The headings fix the number of columns, and each row must hold at least that many cells, since
// the cells are indexed by column.
void DetailWindow::fill_table() {
    const int columns = int(m_table.headings.size());
    table->setColumnCount(columns);
    table->setRowCount(int(m_table.rows.size()));
    QStringList headings;
    for (const QString& heading : m_table.headings)
        headings << heading;
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setTabKeyNavigation(false); // Tab moves on to the button
    for (int r = 0; r < int(m_table.rows.size()); ++r) {
        const DetailRow& row = m_table.rows[std::size_t(r)];
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(row.cells[std::size_t(c)].text);
            // The hints in the last column read from the left; the other columns are centred.
            item->setTextAlignment(c == columns - 1 ? Qt::AlignLeft | Qt::AlignVCenter
                                                    : Qt::AlignCenter);
            if (row.flagged)
                item->setForeground(flagged_colour);
            table->setItem(r, c, item);
        }
    }
    // The widths are measured from the contents, so this has to wait until the cells are filled.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // Every question in view (there are at most nine), and room for the
    // longest hint, so the window needs no scrolling.
    table->setColumnWidth(columns - 1, std::max(table->columnWidth(columns - 1), 300));
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    int width = 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    for (int c = 0; c < columns; ++c)
        width += table->columnWidth(c);
    // Up to 600 pixels the height is fixed, as minimum and maximum are equal. A table 700 high may
    // shrink to 600 and then scrolls, but does not grow past 700, so no blank space opens below
    // the last row.
    table->setMinimumSize(width, std::min(height, 600));
    table->setMaximumHeight(height);
}

QWidget* DetailWindow::make_paper_figures() {
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t f = 0; f < m_table.paper.size(); ++f) {
        paper_captions[f] = new QLabel(m_table.paper[f].caption + QStringLiteral("："), panel);
        paper_values[f] = new QLabel(m_table.paper[f].value.text, panel);
        paper_values[f]->setMinimumWidth(60);
        // Caption and value take neighbouring columns of one row: the fourth figure, f = 3, uses
        // columns 6 and 7.
        grid->addWidget(paper_captions[f], 0, int(2 * f));
        grid->addWidget(paper_values[f], 0, int(2 * f + 1));
    }
    // The empty column after the last pair takes the spare width, so the pairs stay together on
    // the left.
    grid->setColumnStretch(int(2 * m_table.paper.size()), 1);
    return panel;
}

// Writes the table the window already holds. Cancelling the dialog ends it without a message;
// otherwise one message tells either the error or the path written.
void DetailWindow::export_workbook() {
    FileRequest request;
    request.title = QStringLiteral("导出详细指标");
    request.filter = QStringLiteral("Excel文件(*.xlsx)|*.xlsx|");
    request.filter_index = 1;
    request.file_name = detail_workbook_name(m_course_name);
    request.ask_before_overwrite = true;
    const std::optional<QString> chosen = m_dialogs.save_file(request);
    if (!chosen)
        return;
    // The name as chosen: the dialog adds the ending to a bare name and asks
    // before replacing, so another name must not be made up here.
    const QString path = *chosen;
    const Status saved = write_detail_workbook(m_table, path);
    if (!saved.ok()) {
        m_dialogs.show_message(saved.error(), MessageIcon::exclamation, QStringLiteral("导出失败"));
        return;
    }
    m_dialogs.show_message(
        QStringLiteral("详细指标已保存到“%1”。").arg(QDir::toNativeSeparators(path)),
        MessageIcon::information, QStringLiteral("完成"));
}

} // namespace quorvel
