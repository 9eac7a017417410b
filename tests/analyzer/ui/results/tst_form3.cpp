/*
 * Works the results window from import to closing and checks its widgets, the files it writes, the
 * dialogs it asks for and the documents it hands to the desktop. init() loads a small class
 * through the entry form, open_results() runs the analysis and yields the window, and cleanup()
 * discards everything. Dialog answers, desktop behaviour, the report template and exam texts are
 * prepared before the action that uses them, and the recorded calls are read afterwards. A window
 * that closes is deleted later by the event loop, so tests that close it and wait for that watch
 * it through a QPointer.
 */
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/core/stats/item_statistics.h"
#include "analyzer/core/stats/totals_and_ranks.h"
#include "analyzer/core/texts/indicator_texts.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/results/chart_picture.h"
#include "analyzer/ui/results/form3.h"
#include "analyzer/ui/startup/form1.h"
#include "common/temp_paths.h"
#include "platform/widgets/twips.h"
#include "platform/word/pdf_conversion.h"
#include "platform/word/word_document.h"
#include "tests/analyzer/ui/startup/form_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <thread>

using namespace quorvel;

using namespace Qt::StringLiterals;

// The results window: what it shows, its chart settings, pictures, toolbar,
// keys and closing; and the analysis that opens it.
class TestForm3 : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs init() and cleanup() around each data row as well as each test, so rows share
    // no fixture.
    void init();
    void cleanup();

    void load_fills_the_window();
    void charts_are_drawn_and_count_bands();
    void colour_dialogs_data();
    void colour_dialogs();
    void fill_style_answers_data();
    void fill_style_answers();
    void save_pictures_twice_under_one_name();
    void hover_frame_follows_the_mouse();
    void keys_back_and_exit_data();
    void keys_back_and_exit();
    void closing_restores_menu_colour_and_deletes_pictures();
    void analyse_opens_a_new_window_each_time();
    void save_report_data();
    void save_report();
    void report_without_template_closes_the_window();
    void report_name_suggested_data();
    void report_name_suggested();
    void report_picture_unwritable();
    void preview_and_print_data();
    void preview_and_print();
    void busy_until_the_dialog_or_the_failure_data();
    void busy_until_the_dialog_or_the_failure();
    void grade_workbook_made_once_beside_foreign_one();
    void spreadsheet_chart_and_apply_box();
    void open_shows_a_report_in_the_users_application_data();
    void open_shows_a_report_in_the_users_application();

  private:
    form3* open_results();

    void install_template();

    // Owns the module, windows, dialogs and folder of the running test.
    std::unique_ptr<FormFixture> m_fixture;
    // Borrowed from the fixture's windows. It is not reset when the window deletes itself, so it
    // must not be used after that.
    form3* m_form = nullptr;
};

namespace {

// Five students, three questions of 10, 20 and 30 marks.
const QList<QStringList> class_scores = {
    {"8", "15", "27"}, {"10", "20", "30"}, {"5", "12", "18"}, {"9", "16", "25"}, {"7", "19", "22"}};

} // namespace

// Brings the program to the point where the analysis can be started, by the same steps a user
// takes. A check that fails here keeps the test function from running.
void TestForm3::init() {
    m_fixture = std::make_unique<FormFixture>();
    Module1& module = *m_fixture->module;
    module.exam.course_name = QStringLiteral("高等数学");
    module.exam.class_name = QStringLiteral("数学2301");
    module.exam.teacher = QStringLiteral("张老师");
    // These counts match class_scores: three marks in each of five rows.
    module.exam.question_count = 3;
    module.exam.student_count = 5;
    // The menu colour the results window has to put back when it closes; the closing test expects
    // this value.
    module.run.saved_menu_color = 0x00C8D0D4;
    Form2* entry = m_fixture->open_windows().entry_form();
    entry->Form_Activate();
    const QString path = m_fixture->folder.filePath(QStringLiteral("class.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(score_file_bytes({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")},
                                class_scores));
    file.close();
    m_fixture->dialogs.queue_text(path);
    entry->indata_Click();
    // Shows that the import was accepted; the tests build on it.
    QVERIFY(entry->analyse->isEnabled());
    // Forgets the import's own dialog, so that calls.first() and messages() in a test refer to
    // what that test caused.
    m_fixture->dialogs.clear();
}

// Destroying the fixture takes the windows with it, which leaves m_form pointing at nothing valid
// until it is cleared. This also runs after a failed test.
void TestForm3::cleanup() {
    m_fixture.reset();
    m_form = nullptr;
}

// Runs the analysis from a visible entry form and remembers the window it opens. The result can be
// null, so callers check it before they touch m_form.
form3* TestForm3::open_results() {
    Form2* entry = m_fixture->windows->entry_form();
    entry->show();
    entry->analyse_Click();
    m_form = m_fixture->windows->results_form();
    return m_form;
}

void TestForm3::load_fills_the_window() {
    QVERIFY(open_results());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("分析结果"));
    // The whole grid is compared with the function that makes its texts; the literal values after
    // the loop keep the check from resting on that function alone.
    const GridTexts texts = indicator_grid_texts(m_fixture->module->exam);
    for (int row = 0; row < 11; ++row)
        for (int column = 0; column < 7; ++column)
            QCOMPARE(m_form->MSFlexGrid1->item(row, column)->text(),
                     texts[std::size_t(row)][std::size_t(column)]);
    QCOMPARE(m_form->MSFlexGrid1->item(10, 6)->text(), QStringLiteral("60"));
    QCOMPARE(m_form->MSFlexGrid1->item(2, 1)->text(), QStringLiteral("82.0"));
    QCOMPARE(m_form->MSFlexGrid1->columnWidth(1), twips_to_px(847));
    QCOMPARE(m_form->MSFlexGrid1->rowHeight(5), twips_to_px(262));
    QCOMPARE(m_form->Label1->text(), QStringLiteral("图-1  考分频数直方图"));
    QCOMPARE(m_form->Label2->text(), QStringLiteral("图-2  成绩折线图"));
    QCOMPARE(m_form->Label3[0]->text(), QStringLiteral("最高分：60"));
    // positions 225 twips apart, the median fifth
    QCOMPARE(m_form->Label3[10]->y() - m_form->Label3[3]->y(),
             twips_to_px(300 + 225 * 4) - twips_to_px(300 + 225 * 3));
    // Display order is not index order: entry 10 comes one step below entry 3, and entry 4 comes
    // below that again.
    QVERIFY(m_form->Label3[4]->y() > m_form->Label3[10]->y());
    QCOMPARE(m_form->Label3[7]->toolTip(), QStringLiteral("大于0.5能体现考生真实水平"));
    QCOMPARE(m_form->Label5->text(), results_title(QStringLiteral("高等数学")));
    // The 22 leading spaces belong to the title, so trimming it would fail here.
    QVERIFY(
        m_form->Label5->text().startsWith(QString(22, QLatin1Char(' ')) + QStringLiteral("《")));

    QCOMPARE(m_form->files->title(), QStringLiteral("文件(&F)"));
    QCOMPARE(m_form->savecause->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(m_form->back->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    QCOMPARE(m_form->exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction* action :
         {m_form->open, m_form->se, m_form->tian, m_form->zbse, m_form->back, m_form->exit})
        QVERIFY(!action->icon().isNull());
    QVERIFY(m_form->savepic->isChecked() && m_form->savepic->icon().isNull());
    QVERIFY(m_form->saveall->isEnabled() && m_form->printsee->isEnabled());
    // Stays disabled until Command3 has made a spreadsheet picture that could be applied.
    QVERIFY(!m_form->Check2->isEnabled());
    for (QFrame* line : m_form->Line1)
        QVERIFY(line->isHidden());
    // The colour test expects these two values back after a cancel, and 5 is also the fill style
    // that an out-of-range answer falls back to.
    QCOMPARE(m_form->qianjing, 0x000000FFu);
    QCOMPARE(m_form->zbcolor, 0x00FF0000u);
    QCOMPARE(m_form->tianchong, 5.0);
    QCOMPARE(m_form->Picture4[3]->toolTip(), QStringLiteral("图象颜色"));
    QVERIFY(!m_fixture->windows->entry_form()->isVisible());
}

void TestForm3::charts_are_drawn_and_count_bands() {
    QVERIFY(open_results());
    // The bands are counted while Picture1 paints, so the window has to be on screen before
    // anything below is read.
    QVERIFY(FormFixture::show_active(m_form));
    QVERIFY(m_form->Picture1->drawn());
    QVERIFY(m_form->Picture2->drawn());
    // totals 50, 60, 35, 50, 48
    const auto& bands = m_fixture->module->exam.band_counts;
    // Bands go by marks, not by percent of the 60 possible: 35 falls in band 4, 48 in band 5, both
    // 50s in band 6 and 60 in band 7.
    QCOMPARE(int(bands[4]), 1);
    QCOMPARE(int(bands[5]), 1);
    QCOMPARE(int(bands[6]), 2);
    QCOMPARE(int(bands[7]), 1);
    // The image matches the widget's size, and the saved bitmap is later checked against the same
    // size.
    QCOMPARE(m_form->Picture1->image().size(), m_form->Picture1->size());
}

void TestForm3::colour_dialogs_data() {
    QTest::addColumn<bool>("axis");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("chart colour chosen") << false << true;
    QTest::newRow("chart colour cancelled") << false << false;
    QTest::newRow("axis colour chosen") << true << true;
    QTest::newRow("axis colour cancelled") << true << false;
}

// Each dialog may change its own colour and must leave the other alone, so both are checked in
// every row.
void TestForm3::colour_dialogs() {
    QFETCH(bool, axis);
    QFETCH(bool, chosen);
    QVERIFY(open_results());
    // Both charts are painted by hand, so there is a finished image to compare with without
    // waiting for the window to appear.
    m_form->Picture1_Paint();
    m_form->Picture2_Paint();
    // QImage copies on write, so this copy keeps the old pixels when the chart is drawn again.
    const QImage before = m_form->Picture2->image();
    m_fixture->dialogs.queue_colour(chosen ? std::optional<std::uint32_t>(0x0000C000)
                                           : std::nullopt);
    if (axis)
        m_form->zbse_Click();
    else
        m_form->se_Click();
    const DialogCall& call = m_fixture->dialogs.calls.constLast();
    QCOMPARE(call.kind, DialogCall::Kind::colour);
    QCOMPARE(call.full_open, axis);
    // For example, choosing an axis colour gives 0x0000C000 for the axis while the chart keeps
    // 0x000000FF.
    const std::uint32_t expected_chart = !axis && chosen ? 0x0000C000 : 0x000000FF;
    const std::uint32_t expected_axis = axis && chosen ? 0x0000C000 : 0x00FF0000;
    QCOMPARE(m_form->qianjing, expected_chart);
    QCOMPARE(m_form->zbcolor, expected_axis);
    // The second chart uses both colours, so either choice must alter it. It is read straight
    // after the click, so the redraw has to happen within the click.
    QCOMPARE(m_form->Picture2->image() == before, !chosen);
}

void TestForm3::fill_style_answers_data() {
    // The optional separates a cancelled dialog from one confirmed with an empty text: the first
    // keeps the style, the second gives 0.
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<double>("stored");
    QTest::newRow("9 is out of range") << std::optional<QString>(QStringLiteral("9")) << 5.0;
    QTest::newRow("-1 is out of range") << std::optional<QString>(QStringLiteral("-1")) << 5.0;
    QTest::newRow("empty is solid") << std::optional<QString>(QString()) << 0.0;
    QTest::newRow("2.5 is kept") << std::optional<QString>(QStringLiteral("2.5")) << 2.5;
    // Text with no number in it counts as 0, which the prompt lists as solid.
    QTest::newRow("text without a number") << std::optional<QString>(QStringLiteral("网格")) << 0.0;
    QTest::newRow("cancel keeps the style") << std::optional<QString>() << 1.0;
}

void TestForm3::fill_style_answers() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(double, stored);
    QVERIFY(open_results());
    // Starting from 1, neither the default 5 nor 0, shows whether a style was kept or replaced:
    // only the cancelled row expects 1 afterwards.
    m_form->tianchong = 1;
    m_fixture->dialogs.queue_text(answer);
    m_form->tian_Click();
    const DialogCall& call = m_fixture->dialogs.calls.constLast();
    QCOMPARE(call.kind, DialogCall::Kind::input);
    QCOMPARE(call.title, QStringLiteral("选择填充样式"));
    QCOMPARE(call.prompt, QStringLiteral("选择样式对应的数值，完成柱状填充：\n"
                                         "0－实心，1－不填充，2－水平线，3－垂直线，\n"
                                         "4－斜线\\，5－反斜线/，6－直网格，7－斜网格"));
    QVERIFY(call.default_text.isEmpty());
    QCOMPARE(m_form->tianchong, stored);
}

// The name given in the dialog becomes a folder that receives one bitmap for each chart. A second
// save under that name is refused with a message and leaves the first files as they were.
void TestForm3::save_pictures_twice_under_one_name() {
    QVERIFY(open_results());
    const QString folder = m_fixture->folder.filePath(QStringLiteral("分析图"));
    m_fixture->dialogs.queue_text(folder);
    m_form->savepic_Click();
    const DialogCall& call = m_fixture->dialogs.calls.constLast();
    QCOMPARE(call.file.title, QStringLiteral("保存图形"));
    QCOMPARE(call.file.filter, QStringLiteral("位图文件(*.bmp)|*.bmp"));
    QCOMPARE(call.file.file_name, QStringLiteral("分析图"));
    // The name is used for a folder, so no .bmp may be added to it although the filter offers
    // bitmaps.
    QVERIFY(!call.file.add_extension);
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
    const QString histogram = folder + QStringLiteral("/频数分布.bmp");
    QImage saved(histogram);
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), m_form->Picture1->size());
    QVERIFY(!QImage(folder + QStringLiteral("/成绩折线.bmp")).isNull());
    // Remembered to show that the refused second save did not rewrite the file.
    const QDateTime written = QFileInfo(histogram).lastModified();

    m_fixture->dialogs.queue_text(folder);
    m_form->savepic_Click();
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    QCOMPARE(m_fixture->dialogs.messages()[0].title, QStringLiteral("保存失败"));
    QVERIFY(m_fixture->dialogs.messages()[0].text.contains(folder));
    QCOMPARE(QFileInfo(histogram).lastModified(), written);

    // Also leaves no answer queued, which the fake treats as a cancelled dialog.
    m_fixture->dialogs.clear();
    m_form->savepic_Click(); // cancelled
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
}

void TestForm3::hover_frame_follows_the_mouse() {
    QVERIFY(open_results());
    QVERIFY(FormFixture::show_active(m_form));
    m_form->Picture4_MouseMove(3);
    for (QFrame* line : m_form->Line1)
        QVERIFY(line->isVisible());
    // The frame stands off from the picture: its left edge is 60 twips before 1410, and its right
    // edge 50 twips past 1410 + 293 = 1703, at 1753.
    QCOMPARE(m_form->Line1[1]->x(), twips_to_px(1410 - 60));
    QCOMPARE(m_form->Line1[3]->x(), twips_to_px(1410 + 293 + 50));
    m_form->Picture4_MouseMove(4);
    // The next picture starts at 1815, so the same four lines move along rather than a second
    // frame appearing.
    QCOMPARE(m_form->Line1[1]->x(), twips_to_px(1815 - 60));
    m_form->Picture4_MouseDown(4);
    // Pressing darkens one line while the opposite one stays white, and releasing makes it white
    // again, so the frame looks pushed in only while the button is down.
    QCOMPARE(m_form->Line1[0]->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(m_form->Line1[2]->palette().color(QPalette::Window), QColor(Qt::white));
    m_form->Picture4_MouseUp(4);
    QCOMPARE(m_form->Line1[0]->palette().color(QPalette::Window), QColor(Qt::white));
    // A move over the bare form means that the mouse has left the pictures.
    m_form->Form_MouseMove();
    for (QFrame* line : m_form->Line1)
        QVERIFY(line->isHidden());
}

void TestForm3::keys_back_and_exit_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ends");
    // Both ways close the results window. Going back brings up the entry form again, while the
    // exit ends the program and also removes the picture folder.
    QTest::newRow("B goes back") << int(Qt::Key_B) << false;
    QTest::newRow("Z exits") << int(Qt::Key_Z) << true;
}

void TestForm3::keys_back_and_exit() {
    QFETCH(int, key);
    QFETCH(bool, ends);
    QVERIFY(open_results());
    QVERIFY(FormFixture::show_active(m_form));
    // Puts pictures on disk first, or the check that they are deleted would prove nothing.
    QVERIFY(m_form->savereportpic());
    // Noted before the key is pressed, because the path is still needed once the folder may be
    // gone.
    const QString picture_folder = temp_picture_folder();
    // Becomes null when the window is deleted, which m_form does not.
    QPointer<form3> window = m_form;
    m_fixture->dialogs.queue_answer(MessageAnswer::no); // loaded scores not saved: leave anyway
    // Shift with a letter goes to the window's own key handling; the menu shortcuts for the same
    // actions use Ctrl.
    QTest::keyClick(m_form, Qt::Key(key), Qt::ShiftModifier);
    QTRY_VERIFY(window.isNull()); // closed and deleted
    QCOMPARE(m_fixture->program_ends, ends ? 1 : 0);
    QCOMPARE(m_fixture->windows->entry_form()->isVisible(), !ends);
    QVERIFY(!QFile::exists(picture_folder + QStringLiteral("/频数分布.bmp")));
    // the exit leaves no private folder behind, not even an empty one
    QCOMPARE(QFileInfo::exists(picture_folder), !ends);
}

void TestForm3::closing_restores_menu_colour_and_deletes_pictures() {
    QVERIFY(open_results());
    QVERIFY(FormFixture::show_active(m_form));
    QCOMPARE(m_fixture->desktop.current_menu_colour, 0x00EDEBEBu);
    // Empty files are enough here, since only their removal is checked. Each one is closed at the
    // end of its pass, before the window tries to delete it.
    for (const QString& path : {report_picture_path(), chart_picture_path()}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_form->close();
    // The value that init() stored as the saved menu colour.
    QCOMPARE(m_fixture->desktop.current_menu_colour, 0x00C8D0D4u);
    QVERIFY(!QFile::exists(report_picture_path()));
    QVERIFY(!QFile::exists(chart_picture_path()));
    QVERIFY(m_fixture->windows->entry_form()->isVisible());
}

void TestForm3::analyse_opens_a_new_window_each_time() {
    Form2* entry = m_fixture->windows->entry_form();
    QVERIFY(open_results());
    QPointer<form3> first = m_form;
    QVERIFY(first->isVisible());
    QVERIFY(!entry->isVisible());
    QCOMPARE(QApplication::focusWidget() == entry->retrn || !entry->isActiveWindow(), true);
    // Going back closes this window for good; the next analysis makes another instead of showing
    // it again.
    first->back_Click();
    QTRY_VERIFY(first.isNull());
    QVERIFY(entry->isVisible());
    // the five statistics are unset again until the next analysis
    entry->Form_Activate();
    QVERIFY(!m_fixture->module->exam.difficulty[0].is_set());
    entry->analyse_Click();
    QVERIFY(m_fixture->windows->results_form());
    QVERIFY(m_fixture->module->exam.difficulty[0].is_set());
}

void TestForm3::open_shows_a_report_in_the_users_application_data() {
    QTest::addColumn<bool>("chosen");
    // Two kinds of failure: the desktop may refuse the document at once, or accept it and have the
    // launcher fail afterwards.
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("launcher_fails");
    QTest::newRow("opened") << true << true << false;
    QTest::newRow("no application for it") << true << false << false;
    QTest::newRow("launcher gives up later") << true << true << true;
    QTest::newRow("cancelled") << false << true << false;
}

void TestForm3::open_shows_a_report_in_the_users_application() {
    QFETCH(bool, chosen);
    QFETCH(bool, opens);
    QFETCH(bool, launcher_fails);
    QVERIFY(open_results());
    // The file is never created: the test follows only its path from the dialog to the desktop.
    const QString report = m_fixture->folder.filePath(QStringLiteral("高等数学Quorvel.docx"));
    m_fixture->dialogs.queue_text(chosen ? std::optional<QString>(report) : std::nullopt);
    m_fixture->desktop.documents_open = opens;
    m_fixture->desktop.launch_fails = launcher_fails;
    // The first toolbar picture does the same as the menu's open item.
    m_form->Picture4_Click(0);
    const DialogCall& call = m_fixture->dialogs.calls.first();
    QCOMPARE(call.kind, DialogCall::Kind::open_file);
    QCOMPARE(call.file.filter, QStringLiteral("word文件(*.docx)|*.docx|"));
    // The fake records the attempt even when it refuses, so the row without an application still
    // expects the path here.
    QCOMPARE(m_fixture->desktop.opened_documents, chosen ? QStringList{report} : QStringList{});
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    // One message for either failure, and none when the dialog was cancelled, whatever the desktop
    // would have done.
    QCOMPARE(shown.size(), chosen && (!opens || launcher_fails) ? 1 : 0);
    if (!shown.isEmpty()) {
        QCOMPARE(shown[0].title, QStringLiteral("打开失败"));
        QVERIFY(shown[0].text.contains(report));
    }
}

// Puts the report template where the program looks for it. It has to run before a report is made,
// and once per fixture, as QFile::copy does not replace an existing file.
void TestForm3::install_template() {
    QVERIFY(QFile::copy(QStringLiteral(QUORVEL_APP_DIR "/Quorvel表.docx"),
                        m_fixture->folder.filePath(QStringLiteral("Quorvel表.docx"))));
}

void TestForm3::save_report_data() {
    QTest::addColumn<QString>("chosen"); // relative to the fixture folder
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved and opened")
        << QStringLiteral("报告.docx") << int(MessageAnswer::yes) << true;
    QTest::newRow("name without extension")
        << QStringLiteral("报告") << int(MessageAnswer::no) << true;
    // init() wrote class.txt as a plain file, so nothing can be created below it. This fails
    // whatever rights the user running the test has, which a read-only folder would not ensure.
    QTest::newRow("folder not writable")
        << QStringLiteral("class.txt/报告.docx") << int(MessageAnswer::no) << false;
}

void TestForm3::save_report() {
    QFETCH(QString, chosen);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    install_template();
    m_fixture->module->exam.cause_text = QStringLiteral("1、试题偏难，成绩普遍不高；");
    QVERIFY(open_results());
    m_fixture->dialogs.queue_text(m_fixture->folder.filePath(chosen));
    // Answers the question whether to open the finished report. The failing row never gets as far
    // as that question.
    m_fixture->dialogs.queue_answer(MessageAnswer(answer));
    QTest::keyClick(m_form, Qt::Key_S);

    // The save dialog comes first; the message about the outcome follows it.
    const DialogCall& request = m_fixture->dialogs.calls.first();
    QCOMPARE(request.file.title, QStringLiteral("保存高等数学Quorvel到…"));
    QCOMPARE(request.file.file_name, QStringLiteral("高等数学Quorvel"));
    QCOMPARE(request.file.filter, QStringLiteral("word文件(*.docx)|*.docx|"));
    QVERIFY(request.file.ask_before_overwrite);
    // The extension is added only when the chosen name lacks it, so both successful rows end at
    // 报告.docx.
    const QString path = m_fixture->folder.filePath(
        chosen.endsWith(QStringLiteral(".docx")) ? chosen : chosen + QStringLiteral(".docx"));
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    // Every row ends with exactly one message: the question whether to open the report, or the
    // failure.
    QCOMPARE(shown.size(), 1);
    // Checked before the early return below, so the window has to regain its normal look after a
    // failure too.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("分析结果"));
    QVERIFY(m_form->Label5->isVisibleTo(m_form) && m_form->Shape1->isHidden());
    if (!saved) {
        QCOMPARE(shown[0].title, QStringLiteral("保存失败"));
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(shown[0].text, QStringLiteral("保存完毕,是否打开。"));
    QCOMPARE(shown[0].title, QStringLiteral("完成"));
    WordDocument report;
    QVERIFY(report.open(path));
    // Paragraphs are addressed by position, so adding or removing one ahead of them in the
    // template shifts these numbers.
    QVERIFY(report.paragraph_text(3).contains(QStringLiteral("高等数学")));
    QVERIFY(report.paragraph_text(16).contains(QStringLiteral("人数： 5")));
    // The report goes to the desktop only after a yes.
    QCOMPARE(m_fixture->desktop.opened_documents,
             MessageAnswer(answer) == MessageAnswer::yes ? QStringList{path} : QStringList{});
    // The picture stays on disk after the save; closing the window is what deletes it.
    QVERIFY(QFile::exists(report_picture_path()));
}

// The dialog suggests the name the headless report command gives, and that
// name can be saved as it stands.
void TestForm3::report_name_suggested_data() {
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("a slash") << QStringLiteral("高数/线代") << QStringLiteral("高数_线代Quorvel");
    // The name is cut to fit 255 bytes, a common limit for one file name: 81 characters of 3 bytes
    // in UTF-8 make 243, "Quorvel" adds 7 and ".docx" 5, which is 255 exactly.
    QTest::newRow("longer than one name holds")
        << QString(90, u'数') << QString(81, u'数') + QStringLiteral("Quorvel");
}

void TestForm3::report_name_suggested() {
    QFETCH(QString, course);
    QFETCH(QString, suggested);
    install_template();
    // Replaces the name from init() before the analysis opens the window, so the title and the
    // suggestion both use it.
    m_fixture->module->exam.course_name = course;
    QVERIFY(open_results());
    // The suggestion itself is given back as the answer, without an extension, to show that a file
    // of that name can be written.
    const QString path = m_fixture->folder.filePath(suggested);
    m_fixture->dialogs.queue_text(path);
    m_fixture->dialogs.queue_answer(MessageAnswer::no);
    m_form->saveall_Click();
    QCOMPARE(m_fixture->dialogs.calls.first().file.file_name, suggested);
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].title == QStringLiteral("完成"), qPrintable(shown[0].text));
    WordDocument report;
    QVERIFY(report.open(path + QStringLiteral(".docx")));
}

// A report picture that cannot be written stops the save with the reason,
// instead of making a report with an old picture or none.
void TestForm3::report_picture_unwritable() {
    install_template();
    QVERIFY(open_results());
    // A folder in the picture's place makes the write fail without touching any permissions. A
    // picture left there has to go first, as mkpath cannot replace a file.
    QFile::remove(report_picture_path());
    QVERIFY(QDir().mkpath(report_picture_path()));
    const QString path = m_fixture->folder.filePath(QStringLiteral("报告.docx"));
    m_fixture->dialogs.queue_text(path);
    m_form->saveall_Click();
    // Removed before the checks: a failing check returns at once and would leave the folder in the
    // way of later tests.
    QDir(report_picture_path()).removeRecursively();
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("生成失败"));
    QVERIFY2(shown[0].text.contains(QStringLiteral("已有同名的文件夹")), qPrintable(shown[0].text));
    // The save dialog had been answered, yet nothing may appear at the chosen path.
    QVERIFY(!QFile::exists(path));
}

// install_template() is deliberately not called. The failure names the template, closes the
// results window and brings the entry form back, unlike a failed write, after which the window
// stays open.
void TestForm3::report_without_template_closes_the_window() {
    QVERIFY(open_results());
    QPointer<form3> window = m_form;
    m_fixture->dialogs.queue_text(m_fixture->folder.filePath(QStringLiteral("r.docx")));
    m_form->saveall_Click();
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("保存失败"));
    QVERIFY(shown[0].text.contains(QStringLiteral("Quorvel表.docx")));
    // Deletion is deferred to the event loop, which QTRY_VERIFY keeps running while it waits.
    QTRY_VERIFY(window.isNull());
    QVERIFY(m_fixture->windows->entry_form()->isVisible());
    QVERIFY(!QFile::exists(m_fixture->folder.filePath(QStringLiteral("r.docx"))));
}

void TestForm3::preview_and_print_data() {
    QTest::addColumn<bool>("preview");
    QTest::newRow("preview") << true;
    QTest::newRow("print") << false;
}

void TestForm3::preview_and_print() {
    QFETCH(bool, preview);
    // This test needs a real conversion, so it is skipped where no office suite is found; the busy
    // test below uses a script instead.
    if (!office_suite_available())
        QSKIP("LibreOffice is not installed");
    install_template();
    QVERIFY(open_results());
    QString pdf_seen;
    // The callback runs while the dialog counts as open, and that is the moment when the PDF must
    // exist. Preview and print calls carry its path in prompt.
    m_fixture->dialogs.on_call = [&pdf_seen](const DialogCall& call) {
        // The word for an absent file does not end in .pdf, so the check below fails, as it does
        // if no such dialog ever opened.
        if (call.kind == DialogCall::Kind::preview || call.kind == DialogCall::Kind::print)
            pdf_seen = QFileInfo::exists(call.prompt) ? call.prompt : QStringLiteral("missing");
    };
    if (preview)
        m_form->printsee_Click();
    else
        m_form->printout_Click();
    QCOMPARE(m_fixture->dialogs.calls.constLast().kind,
             preview ? DialogCall::Kind::preview : DialogCall::Kind::print);
    QVERIFY(pdf_seen.endsWith(QStringLiteral(".pdf")));
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
}

namespace {

// A stand-in for LibreOffice, first on the PATH: it marks that it runs, waits
// (at most 5 s) until the test has looked at the window, then writes the PDF
// or, asked to, fails.
const char stand_in_office[] = R"(#!/bin/sh
while [ $# -gt 1 ]; do
  [ "$1" = --outdir ] && out=$2
  shift
done
: > "$QUORVEL_TEST_MARKS/running"
n=0
while [ ! -e "$QUORVEL_TEST_MARKS/seen" ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
if [ "$QUORVEL_TEST_OFFICE_FAILS" = 1 ]; then echo "stand-in refuses" >&2; exit 1; fi
printf '%%PDF-1.4\n%%%%EOF\n' > "$out/$(basename "$1" .docx).pdf"
)";

// What the window showed while the stand-in ran: the override cursor's
// shape (-1 none) and the caption.
struct SeenWhileConverting {
    int cursor = -2; // -2: the conversion never ran
    QString caption;
};

} // namespace

// The hourglass and the busy caption last through the seconds LibreOffice
// takes, and are gone when the dialog opens or a failure is told.
void TestForm3::busy_until_the_dialog_or_the_failure_data() {
    // Selects what the PATH leads to: a script that converts, the same script told to fail, or
    // nothing.
    QTest::addColumn<QString>("office");        // stand-in, failing, none
    QTest::addColumn<bool>("preview_opens");    // what the preview dialog answers
    QTest::addColumn<QString>("message_title"); // empty: no message
    QTest::newRow("preview shown") << u"stand-in"_s << true << QString();
    QTest::newRow("conversion fails") << u"failing"_s << true << u"生成失败"_s;
    // Here the conversion succeeds and the dialog itself reports failure, so the message must come
    // from the later step.
    QTest::newRow("preview cannot read it") << u"stand-in"_s << false << u"生成失败"_s;
    QTest::newRow("no office suite") << u"none"_s << true << u"提示"_s;
}

// The test and the script take turns through two files: the script creates "running", the watcher
// thread looks at the window and creates "seen", and then the script finishes. Meanwhile the main
// thread is inside printsee_Click(), which is why a second thread has to do the looking.
void TestForm3::busy_until_the_dialog_or_the_failure() {
    QFETCH(QString, office);
    QFETCH(bool, preview_opens);
    QFETCH(QString, message_title);
    install_template();
    QVERIFY(open_results());

    // One folder holds the script, the other the files that the two sides signal with.
    QTemporaryDir bin;
    QTemporaryDir marks;
    QVERIFY(bin.isValid() && marks.isValid());
    if (office != u"none"_s) {
        QFile script(bin.filePath(u"soffice"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(stand_in_office);
        script.close();
        // A new file is not executable by default, and the script could not be started without
        // this.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
    }
    // The environment belongs to the whole process, so the old value is kept and put back after
    // the click.
    const QByteArray old_path = qgetenv("PATH");
    // With the script's folder in front, soffice resolves to the script while sleep and basename
    // are still found further on. Without an office suite the PATH is just the empty folder, so an
    // installed one is not found either.
    qputenv("PATH",
            QFile::encodeName(bin.path()) + (office == u"none"_s ? QByteArray() : ":" + old_path));
    // The script is a child process and inherits these variables, which tell it where to signal
    // and whether to fail.
    qputenv("QUORVEL_TEST_MARKS", QFile::encodeName(marks.path()));
    qputenv("QUORVEL_TEST_OFFICE_FAILS", office == u"failing"_s ? "1" : "0");

    // Looks at the window while the stand-in waits; the window's thread is
    // blocked on the conversion then, so nothing changes under the look.
    SeenWhileConverting seen;
    // Until the join below there must be no check that can return: destroying a thread that is
    // still joinable ends the program.
    std::thread watcher;
    if (office != u"none"_s)
        watcher = std::thread([&seen, &marks, window = m_form] {
            // Waits at most 1000 times 10 ms, about 10 s, so a conversion that never starts cannot
            // hang the test.
            for (int i = 0; i < 1000 && !QFile::exists(marks.filePath(u"running"_s)); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // If the script never ran, seen keeps its -2 and the cursor comparison below fails.
            if (QFile::exists(marks.filePath(u"running"_s))) {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                seen.cursor = cursor ? int(cursor->shape()) : -1;
                seen.caption = window->windowTitle();
            }
            // Written even after a timeout, so that a script which starts late need not sit out
            // its own wait.
            QFile(marks.filePath(u"seen"_s)).open(QIODevice::WriteOnly);
        });

    // Collects the name of each dialog that opens while the cursor or caption is still busy. An
    // empty list is the passing result, and a failure shows which dialog it was.
    QStringList busy_at_a_dialog;
    m_fixture->dialogs.on_call = [&busy_at_a_dialog, this](const DialogCall& call) {
        if (QGuiApplication::overrideCursor() || m_form->windowTitle() != u"分析结果"_s)
            busy_at_a_dialog << (call.kind == DialogCall::Kind::message ? call.message.title
                                                                        : u"preview"_s);
    };
    m_fixture->dialogs.printing_succeeds = preview_opens;
    m_form->printsee_Click();
    // Without an office suite no thread was started and there is nothing to join. Otherwise the
    // join makes the watcher's writes to seen visible here before they are read.
    if (watcher.joinable())
        watcher.join();
    // Restored ahead of the checks, since a failing one would return and leave the altered PATH to
    // the following tests.
    qputenv("PATH", old_path);
    // The callback refers to a local list, so it is detached before the function ends.
    m_fixture->dialogs.on_call = nullptr;

    // With no office suite nothing was converted, so there is no busy state to have seen.
    if (office != u"none"_s) {
        QCOMPARE(seen.cursor, int(Qt::WaitCursor));
        QCOMPARE(seen.caption, u"正在生成文档，请稍等……"_s);
    }
    QCOMPARE(busy_at_a_dialog, QStringList());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(m_form->windowTitle(), u"分析结果"_s);
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), message_title.isEmpty() ? 0 : 1);
    if (!shown.isEmpty())
        QCOMPARE(shown[0].title, message_title);
    // The script writes this text to its error output, so it has to travel from there into the
    // message.
    if (office == u"failing"_s) // the conversion's own reason, not "no LibreOffice"
        QVERIFY2(shown[0].text.contains(u"stand-in refuses"_s), qPrintable(shown[0].text));
}

void TestForm3::grade_workbook_made_once_beside_foreign_one() {
    Module1& module = *m_fixture->module;
    // a workbook another copy left behind is never touched
    const QString foreign = module.program_folder + QStringLiteral("/book1.xlsx");
    // Takes the plain name before the program can, so the program has to choose another one.
    QFile other(foreign);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not ours");
    other.close();

    Form2* entry = m_fixture->windows->entry_form();
    QVERIFY(entry->Command1->isVisibleTo(entry));
    entry->Command1_Click();
    // The next free name, with a number added, is used for the program's own workbook.
    const QString ours = module.program_folder + QStringLiteral("/book1 (2).xlsx");
    QVERIFY(QFile::exists(ours));
    // Entry 0 tracks this workbook and entry 1 the chart workbook, which another test checks.
    QCOMPARE(module.run.workbook_made[0], std::int16_t(1));
    QCOMPARE(m_fixture->desktop.opened_documents, QStringList{ours});
    // The second click must open the same file without changing this time.
    const QDateTime written = QFileInfo(ours).lastModified();
    entry->Command1_Click(); // opened again, not written again
    QCOMPARE(m_fixture->desktop.opened_documents, (QStringList{ours, ours}));
    QCOMPARE(QFileInfo(ours).lastModified(), written);
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
    // a launcher that gives up after starting is told
    m_fixture->desktop.launch_fails = true;
    entry->Command1_Click();
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, u"提示"_s);
    QVERIFY(shown[0].text.contains(ours));
    // Drops the message checked above before the closing question is answered.
    m_fixture->dialogs.clear();

    m_fixture->dialogs.queue_answer(MessageAnswer::no); // the loaded scores need no saving
    // Closing the course form ends the program, which removes the workbook it made itself and
    // leaves the other file.
    m_fixture->windows->course_form()->close();
    QCOMPARE(m_fixture->program_ends, 1);
    QVERIFY(!QFile::exists(ours));
    QVERIFY(QFile::exists(foreign));
}

void TestForm3::spreadsheet_chart_and_apply_box() {
    QVERIFY(open_results());
    Module1& module = *m_fixture->module;
    m_form->Picture1_Paint(); // counts the bands
    QVERIFY(m_form->Command3->isEnabled());
    QVERIFY(!m_form->Check2->isEnabled());
    // The first click saves the chart workbook and a picture of its chart, and with a picture in
    // place the box can be used.
    m_form->Command3_Click();
    const QString workbook = module.program_folder + QStringLiteral("/book2.xlsx");
    QVERIFY(QFile::exists(workbook));
    QCOMPARE(module.run.workbook_made[1], std::int16_t(1));
    QVERIFY(QFile::exists(chart_picture_path()));
    QVERIFY(m_form->Check2->isEnabled());
    QVERIFY(m_fixture->dialogs.messages().isEmpty());

    // Clears the report picture so that the next line is sure to write the drawn histogram, which
    // applying the box must then replace.
    QFile::remove(report_picture_path());
    m_form->savereportpic(); // the drawn histogram
    // setChecked() does not emit clicked(), so the handler is called by hand after the state is
    // set.
    m_form->Check2->setChecked(true);
    m_form->Check2_Click();
    // Applying moves the spreadsheet picture: it leaves its own path and takes the place of the
    // report picture.
    QVERIFY(!QFile::exists(chart_picture_path()));
    QVERIFY(QFile::exists(report_picture_path()));
    m_form->savereportpic(); // applied: the spreadsheet picture stays
    // A size of 480 by 288 identifies the spreadsheet picture, so the call above did not draw over
    // it. The QImage on the right serves only for its size.
    QCOMPARE(QImage(report_picture_path()).size(), QImage(480, 288, QImage::Format_RGB32).size());

    // a second click draws the picture again from the saved workbook
    QFile::remove(report_picture_path());
    // The box is still ticked, so the new picture goes straight to the report's path.
    m_form->Command3_Click();
    QVERIFY(QFile::exists(report_picture_path()));
    // Each click hands the workbook to the desktop, whether or not it was written anew.
    QCOMPARE(m_fixture->desktop.opened_documents.size(), 2);
    // a launcher that gives up later is told on a second click too
    m_fixture->desktop.launch_fails = true;
    m_form->Command3_Click();
    QCOMPARE(m_fixture->desktop.opened_documents.size(), 3);
    const QList<MessageRequest> shown = m_fixture->dialogs.messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.startsWith(u"图表已保存为“%1”"_s.arg(workbook)));
    m_fixture->desktop.launch_fails = false;

    // Unticking the box takes the picture back: it returns to its own path, and the report path is
    // empty until a histogram is saved there again.
    m_form->Check2->setChecked(false);
    m_form->Check2_Click();
    QVERIFY(QFile::exists(chart_picture_path()));
    QVERIFY(!QFile::exists(report_picture_path()));
}

QTEST_MAIN(TestForm3)
#include "tst_form3.moc"
