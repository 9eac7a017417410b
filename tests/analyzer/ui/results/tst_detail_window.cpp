/*
 * Checks DetailWindow by reading the widgets and the dialogs it asks for. Two tests build the
 * window directly over the figures of three_questions(), with FakeDialogs in place of real
 * dialogs; the last goes through the entry form, an imported score file and the results window's
 * menu. An answer has to be queued before the click that asks for it, because the click runs to
 * its end before the test continues. The fake then holds the recorded calls, which the tests read
 * in the order they were made.
 */
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/core/stats/extended_of_exam.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/results/detail_window.h"
#include "analyzer/ui/results/form3.h"
#include "platform/dialogs/fake_dialogs.h"
#include "platform/sheet/workbook_reader.h"
#include "tests/analyzer/ui/startup/form_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;

using namespace Qt::StringLiterals;

// The detail window: its table and figures, red for flagged questions, empty
// cells for what is unset, the export, and the results window's menu item.
class TestDetailWindow : public QObject {
    Q_OBJECT

  private slots:
    void shows_the_figures();
    // Qt Test pairs the two by name: it calls exports once for each row that exports_data adds.
    void exports_data();
    void exports();
    void opened_from_the_view_menu_with_the_exams_figures();
};

namespace {

// Three questions: the first plain, the second with every flag, the third
// with figures that are unset; the kurtosis unset.
ExtendedStatistics three_questions() {
    // The lists run in parallel: index 0 of each belongs to question 1, and so on, so a question
    // added here needs an entry in every list.
    ExtendedStatistics figures;
    figures.item_total_correlation = {0.891042111, -0.693375245, std::nullopt};
    figures.item_rest_correlation = {0.327326835, -0.802955069, std::nullopt};
    figures.alpha_if_deleted = {-1.3333333, 0.842105263, std::nullopt};
    figures.discrimination_band = {DiscriminationBand::good, DiscriminationBand::poor,
                                   std::nullopt};
    // A question without flags has an empty set, not an unset value, so the third question gets no
    // hint text and no figures for different reasons.
    figures.flags = {{},
                     {ItemFlag::negative_item_rest, ItemFlag::alpha_rises_if_deleted,
                      ItemFlag::low_discrimination},
                     {}};
    figures.alpha = 0.115384615;
    figures.sd_total = 2.081665999;
    figures.sem = 1.957890021;
    // Lies halfway between two values of three decimals, so the text depends on the rounding rule:
    // away from zero gives -1.294, towards zero -1.293.
    figures.skewness_g1 = -1.2935;
    return figures;
}

// QTableWidget::item() is null for a cell that was never filled, so this relies on the window
// putting an item in each cell, with empty text where a figure is unset.
QStringList row_texts(const QTableWidget* table, int row) {
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << table->item(row, c)->text();
    return texts;
}

} // namespace

void TestDetailWindow::shows_the_figures() {
    FakeDialogs dialogs;
    DetailWindow window(three_questions(), u"高等数学"_s, dialogs);
    QCOMPARE(window.windowTitle(), u"详细指标"_s);
    const QTableWidget* table = window.table;
    QCOMPARE(table->rowCount(), 3);
    QStringList headings;
    for (int c = 0; c < table->columnCount(); ++c)
        headings << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headings, (QStringList{u"题号"_s, u"题总相关"_s, u"题余相关"_s, u"删题后信度"_s,
                                    u"区分度等级"_s, u"提示"_s}));
    QCOMPARE(row_texts(table, 0),
             (QStringList{u"1"_s, u"0.891"_s, u"0.327"_s, u"-1.333"_s, u"良好"_s, QString()}));
    QCOMPARE(row_texts(table, 1),
             (QStringList{u"2"_s, u"-0.693"_s, u"-0.803"_s, u"0.842"_s, u"差"_s,
                          u"题余相关为负；删去后信度提高；区分度低"_s}));
    QCOMPARE(row_texts(table, 2),
             (QStringList{u"3"_s, QString(), QString(), QString(), QString(), QString()}));
    const QColor red(0xff, 0x00, 0x00);
    // The whole flagged row is red, question number included. A plain cell may have no brush of
    // its own or one of another colour, hence the two ways to pass.
    for (int c = 0; c < table->columnCount(); ++c) {
        QCOMPARE(table->item(1, c)->foreground().color(), red);
        QVERIFY(table->item(0, c)->foreground().style() == Qt::NoBrush ||
                table->item(0, c)->foreground().color() != red);
    }
    QStringList paper;
    // Captions and values are paired by index. The unset kurtosis keeps its caption and has
    // nothing after it.
    for (std::size_t f = 0; f < window.paper_values.size(); ++f)
        paper << window.paper_captions[f]->text() + window.paper_values[f]->text();
    // 1.2935 rounds half away from zero, as by hand.
    QCOMPARE(paper, (QStringList{u"信度α：0.115"_s, u"标准差：2.082"_s, u"标准误：1.958"_s,
                                 u"偏度：-1.294"_s, u"峰度："_s}));
}

void TestDetailWindow::exports_data() {
    QTest::addColumn<QString>("answer"); // the save dialog's; empty: cancelled
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("message_title"); // empty: none shown
    QTest::newRow("saved") << u"导出.xlsx"_s << true << u"完成"_s;
    QTest::newRow("cancelled") << QString() << false << QString();
    // The folder in the path is never created, so the write has to fail.
    QTest::newRow("a folder that does not exist")
        << u"没有的文件夹/导出.xlsx"_s << false << u"导出失败"_s;
}

// The suggested name is the course's; a workbook is reported saved only when
// it reads back, and a failure names its reason and leaves no file.
void TestDetailWindow::exports() {
    QFETCH(QString, answer);
    QFETCH(bool, written);
    QFETCH(QString, message_title);
    QTemporaryDir folder;
    FakeDialogs dialogs;
    // filePath() of an empty name would give the folder itself, so a cancelled row keeps an empty
    // path.
    const QString path = answer.isEmpty() ? QString() : folder.filePath(answer);
    // An unset answer is what tells the fake dialog that the user cancelled.
    dialogs.queue_text(answer.isEmpty() ? std::nullopt : std::optional(path));
    DetailWindow window(three_questions(), u"高等数学"_s, dialogs);
    window.export_button->click();

    QVERIFY(!dialogs.calls.isEmpty());
    const DialogCall& save = dialogs.calls.front();
    QCOMPARE(save.kind, DialogCall::Kind::save_file);
    QCOMPARE(save.file.file_name, u"高等数学详细指标.xlsx"_s);
    QVERIFY(save.file.ask_before_overwrite);
    const QList<MessageRequest> messages = dialogs.messages();
    QCOMPARE(messages.isEmpty() ? QString() : messages.front().title, message_title);
    // front() can be called here: with no messages the title comparison above would already have
    // failed and returned.
    if (message_title == u"导出失败"_s)
        QVERIFY2(messages.front().text.startsWith(u"文件夹不存在"_s),
                 qPrintable(messages.front().text));
    if (!written) {
        QVERIFY(path.isEmpty() || !QFile::exists(path));
        return;
    }
    WorkbookReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.error_string()));
    QCOMPARE(reader.sheet_names(), QStringList{u"详细指标"_s});
}

// 视图 keeps its items and order and ends with 详细指标, which shows the
// figures of the exam on screen.
void TestDetailWindow::opened_from_the_view_menu_with_the_exams_figures() {
    // The fixture supplies the module, the windows, a folder and fake dialogs; the exam's counts
    // below agree with the three questions and five students in the file written later.
    FormFixture fixture;
    Module1& module = *fixture.module;
    module.exam.course_name = u"高等数学"_s;
    module.exam.question_count = 3;
    module.exam.student_count = 5;
    Form2* entry = fixture.open_windows().entry_form();
    entry->Form_Activate();
    const QString path = fixture.folder.filePath(u"class.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(score_file_bytes({u"10"_s, u"20"_s, u"30"_s}, {{"8", "15", "27"},
                                                              {"10", "20", "30"},
                                                              {"5", "12", "18"},
                                                              {"9", "16", "25"},
                                                              {"7", "19", "22"}}));
    // Closing flushes the buffered bytes, so the import reads a complete file.
    file.close();
    fixture.dialogs.queue_text(path);
    entry->indata_Click();
    entry->show();
    entry->analyse_Click();
    form3* results = fixture.windows->results_form();
    QVERIFY(results);

    QStringList items;
    for (const QAction* action : results->view->actions())
        items << action->text();
    QCOMPARE(items, (QStringList{u"图象颜色"_s, u"填充样式"_s, u"坐标颜色"_s, u"详细指标"_s}));
    // The comparison above has established that the last item is the one for the detail window.
    results->view->actions().last()->trigger();
    // The window is found only if the results window is its ancestor, which also means it is
    // destroyed with it.
    const QList<DetailWindow*> windows = results->findChildren<DetailWindow*>();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.front()->isVisible());
    const ExtendedStatistics expected = compute_extended_statistics(module.exam);
    // Without a set alpha the comparisons below could pass on empty texts.
    QVERIFY(expected.alpha);
    QCOMPARE(windows.front()->table->rowCount(), 3);
    // The expected texts come from the same formatting code, so this checks which exam the figures
    // belong to; the literal texts are checked in shows_the_figures.
    const DetailTable texts = detail_table(expected);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            QCOMPARE(windows.front()->table->item(r, c)->text(),
                     texts.rows[std::size_t(r)].cells[std::size_t(c)].text);
    QCOMPARE(windows.front()->paper_values[0]->text(), texts.paper[0].value.text);
}

// The test class is declared in this .cpp file, so the moc output has to be included below for its
// slots to be known.
QTEST_MAIN(TestDetailWindow)
#include "tst_detail_window.moc"
