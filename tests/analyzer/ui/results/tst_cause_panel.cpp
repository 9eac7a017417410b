/*
 * Drives one cause panel through its two views: a choice view of ten tick boxes, and a text view
 * holding the cause text built from them. Command2 switches between the views, building the text
 * on the way in and clearing it on the way out. The tests compare what Text2 holds with the exam's
 * cause_text, which has to follow each build, keystroke and import. File dialogs are answered from
 * a queue in FakeDialogs, filled before the click that opens them, and files live in a temporary
 * folder made anew for each test.
 */
#include "analyzer/core/cause/cause_file.h"
#include "analyzer/core/cause/cause_text.h"
#include "analyzer/core/state/exam_state.h"
#include "analyzer/ui/results/cause_panel.h"
#include "common/gbk_codec.h"
#include "platform/dialogs/fake_dialogs.h"

#include "tests/support/file_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>

using namespace quorvel;

// The cause panel driven by clicks, keys and scripted dialogs.
class TstCausePanel : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void starts_in_the_choice_view();
    void build_and_leave();
    void focus_after_build_data();
    void focus_after_build();
    void double_click_leaves();
    void captions_toggle_their_boxes();
    void hover_colours();
    void cause_text_follows_typing();
    void import_appends();
    void one_preset_replaces_an_import();
    void import_damaged_bytes_data();
    void import_damaged_bytes();
    void import_failures();
    void save_appends();
    void save_and_import_round_trip();
    void save_failure_names_the_file();
    void cancelled_dialogs_are_silent();

  private:
    void tick(std::initializer_list<int> boxes);
    void press_Command2();
    QString text_of_Text2() const;
    void write_file(const QString& path, const QByteArray& bytes);

    std::unique_ptr<ExamState> m_exam;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window, which deletes it; this pointer only borrows it.
    CausePanel* m_panel = nullptr;
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {

using test_files::contents;
using test_files::file_names;

const QString crlf = QStringLiteral("\r\n");

// A label draws its text in the palette's WindowText role, so this is the colour the user sees.
QColor colour_of(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// Types the text a character at a time, as an input method delivers Chinese.
void type_text(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is two UTF-16 units and must arrive in one event.
        // For such a pair length is 2, and the extra step at the end of the loop skips its second
        // half.
        const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        i += length - 1;
    }
}

// Sends the event straight to the widget, so the result does not depend on where the real pointer
// is and is ready on return.
void move_over(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// Qt Test runs this before each test function, and again for each data row, so ticks, texts and
// queued answers never pass from one case to the next.
void TstCausePanel::init() {
    m_exam = std::make_unique<ExamState>();
    m_dialogs = std::make_unique<FakeDialogs>();
    m_window = std::make_unique<QWidget>();
    m_panel = new CausePanel(*m_exam, *m_dialogs, m_window.get());
    // Twenty pixels more each way, with the panel at (10, 10), leaves a margin of ten on all four
    // sides.
    m_window->resize(m_panel->size() + QSize(20, 20));
    m_panel->move(10, 10);
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The focus checks need an active window, since QApplication::focusWidget() gives null while
    // none of the application's windows is active.
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The window goes first and takes the panel with it, while the exam and dialogs handed to the
// panel still exist. init() can then replace those two with no panel left that refers to them.
void TstCausePanel::cleanup() {
    m_window.reset();
    m_panel = nullptr;
    m_folder.reset();
}

// A click toggles, so naming a box that is already ticked clears it. The boxes can be clicked only
// in the choice view, as the text view hides them.
void TstCausePanel::tick(std::initializer_list<int> boxes) {
    for (const int box : boxes)
        QTest::mouseClick(m_panel->Check1[size_t(box)], Qt::LeftButton);
}

void TstCausePanel::press_Command2() {
    QTest::mouseClick(m_panel->Command2, Qt::LeftButton);
}

// Asks the panel rather than the widget: Qt's text widgets return bare LF line ends, while the
// tests compare with CR LF text.
QString TstCausePanel::text_of_Text2() const {
    return m_panel->cause_text_of_Text2();
}

// The file is closed, and so flushed, when the local QFile goes out of scope, before the caller
// starts an import.
void TstCausePanel::write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TstCausePanel::starts_in_the_choice_view() {
    QCOMPARE(m_panel->title(), QStringLiteral("原因分析(         )"));
    QCOMPARE(m_panel->Label4->text(), QStringLiteral("仅供参考"));
    // Tag and picture change together: 0 with 101 in the choice view, 1 with 102 in the text view.
    QCOMPARE(m_panel->Command2->property("Tag").toString(), QStringLiteral("0"));
    QCOMPARE(m_panel->Command2->property("picture").toInt(), 101);
    QVERIFY(m_panel->Text2->isHidden());
    // Label9 has a tenth element that stays hidden and empty; the caption of box 9 is Label10.
    // Loops over captions therefore treat index 9 apart.
    QVERIFY(m_panel->Label9[9]->isHidden());
    QVERIFY(m_panel->Label9[9]->text().isEmpty());
    QCOMPARE(m_panel->Label10->text(), QStringLiteral("自定义原因（由分析人填写或导入已有分析）"));
    // Label4 stands inside the caption's parentheses, in the title strip.
    QVERIFY(m_panel->Label4->y() < m_panel->Label9[0]->y());
    QVERIFY(m_panel->Label4->x() > 0);

    // Top to bottom: 0 1 2 3 8 4 5 6 7, then the custom cause.
    const std::array<QWidget*, 10> rows = {
        m_panel->Label9[0], m_panel->Label9[1], m_panel->Label9[2], m_panel->Label9[3],
        m_panel->Label9[8], m_panel->Label9[4], m_panel->Label9[5], m_panel->Label9[6],
        m_panel->Label9[7], m_panel->Label10};
    for (size_t row = 0; row < rows.size(); ++row) {
        QVERIFY(rows[row]->isVisible());
        QVERIFY(m_panel->rect().contains(rows[row]->geometry()));
        // QRect::bottom() is the last pixel row inside the rectangle, so equality lets neighbours
        // share one pixel row but no more.
        if (row > 0)
            QVERIFY2(rows[row]->geometry().top() >= rows[row - 1]->geometry().bottom(),
                     qPrintable(QString::number(row)));
        // cause_screen_order is read for rows 0 to 8 only, and row 9 is the custom box. Row 4
        // shows caption 8, so the table has to give 8 there for box and caption to line up.
        const QCheckBox* box = m_panel->Check1[row == 9 ? 9 : size_t(cause_screen_order[row])];
        QVERIFY(box->isVisible());
        QVERIFY(box->text().isEmpty());
        QVERIFY(!box->isChecked());
        // The box's middle must fall within the height of its caption, which ties each box to the
        // right row even if their heights differ.
        QVERIFY(box->geometry().center().y() >= rows[row]->geometry().top());
        QVERIFY(box->geometry().center().y() <= rows[row]->geometry().bottom());
    }
}

void TstCausePanel::build_and_leave() {
    // Text from an earlier analysis makes both effects visible: ticking must keep it, and the
    // build must replace it rather than add to it.
    m_exam->cause_text = QStringLiteral("上一次分析的原因");
    tick({0, 2});
    // ticking builds nothing and leaves the report's text alone
    QCOMPARE(m_exam->cause_text, QStringLiteral("上一次分析的原因"));

    press_Command2();
    // Numbers count the ticked boxes and are not box indexes: boxes 0 and 2 become items 1 and 2.
    // Each item, the last included, ends in CR LF.
    const QString built = QStringLiteral("1、") + cause_caption(0) + crlf + QStringLiteral("2、") +
                          cause_caption(2) + crlf;
    QCOMPARE(m_panel->Command2->property("Tag").toString(), QStringLiteral("1"));
    QCOMPARE(m_panel->Command2->property("picture").toInt(), 102);
    QVERIFY(m_panel->Text2->isVisible());
    for (int box = 0; box < 10; ++box)
        QVERIFY(!m_panel->Check1[size_t(box)]->isVisible());
    QVERIFY(!m_panel->Label9[0]->isVisible());
    QVERIFY(!m_panel->Label10->isVisible());
    QCOMPARE(m_panel->xunhuan, 2);
    QCOMPARE(text_of_Text2(), built);
    QCOMPARE(m_exam->cause_text, built);

    // Leaving discards the text in the widget and in the exam but keeps the ticks, so another
    // press would build the same list again.
    press_Command2();
    QCOMPARE(m_panel->Command2->property("Tag").toString(), QStringLiteral("0"));
    QCOMPARE(m_panel->Command2->property("picture").toInt(), 101);
    QVERIFY(m_panel->Text2->isHidden());
    QVERIFY(m_panel->Label9[0]->isVisible());
    QVERIFY(m_panel->Label10->isVisible());
    QVERIFY(m_panel->Label9[9]->isHidden());
    QVERIFY(text_of_Text2().isEmpty());
    QVERIFY(m_exam->cause_text.isEmpty());
    QVERIFY(m_panel->Check1[0]->isChecked());
    QVERIFY(m_panel->Check1[2]->isChecked());
    QVERIFY(!m_panel->Check1[1]->isChecked());
}

// Qt Test calls this function for the table, then runs focus_after_build once per row. A ticked
// preset decides the outcome: {5, 9} gives false just as {5} does, while the custom box alone
// counts like no tick at all.
void TstCausePanel::focus_after_build_data() {
    QTest::addColumn<QList<int>>("boxes");
    QTest::addColumn<bool>("focus");

    QTest::newRow("nothing ticked") << QList<int>{} << true;
    QTest::newRow("custom alone") << QList<int>{9} << true;
    QTest::newRow("one preset") << QList<int>{5} << false;
    QTest::newRow("preset and custom") << QList<int>{5, 9} << false;
}

// The cursor goes into the text only where the teacher is to write it.
void TstCausePanel::focus_after_build() {
    QFETCH(QList<int>, boxes);
    QFETCH(bool, focus);
    for (const int box : boxes)
        tick({box});
    press_Command2();
    QCOMPARE(QApplication::focusWidget() == m_panel->Text2, focus);
}

void TstCausePanel::double_click_leaves() {
    tick({1, 6});
    press_Command2();
    QVERIFY(!m_exam->cause_text.isEmpty());
    // A scroll area receives its mouse events through the viewport, so the double click goes
    // there. The checks that follow expect the same state as a second press of Command2.
    QTest::mouseDClick(m_panel->Text2->viewport(), Qt::LeftButton);
    QCOMPARE(m_panel->Command2->property("Tag").toString(), QStringLiteral("0"));
    QCOMPARE(m_panel->Command2->property("picture").toInt(), 101);
    QVERIFY(m_panel->Text2->isHidden());
    QVERIFY(m_panel->Check1[1]->isVisible());
    QVERIFY(text_of_Text2().isEmpty());
    QVERIFY(m_exam->cause_text.isEmpty());
    QVERIFY(m_panel->Check1[1]->isChecked());
    QVERIFY(m_panel->Check1[6]->isChecked());
}

void TstCausePanel::captions_toggle_their_boxes() {
    for (int box = 0; box < 10; ++box) {
        QLabel* caption = box == 9 ? m_panel->Label10 : m_panel->Label9[size_t(box)];
        QTest::mouseClick(caption, Qt::LeftButton);
        // Looking at all ten boxes catches a caption wired to the wrong box as well as one that
        // does nothing.
        for (int other = 0; other < 10; ++other)
            QCOMPARE(m_panel->Check1[size_t(other)]->isChecked(), other == box);
        // The second click clears the box again; the next turn of the loop relies on starting with
        // nothing ticked.
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(!m_panel->Check1[size_t(box)]->isChecked());
    }
}

void TstCausePanel::hover_colours() {
    const QColor blue(0, 0, 255);
    const QColor black(0, 0, 0);
    auto captions = [this] {
        QList<QLabel*> labels;
        for (int box = 0; box < 9; ++box)
            labels << m_panel->Label9[size_t(box)];
        return labels << m_panel->Label10;
    };
    for (QLabel* label : captions())
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);

    // No leave event is sent between these moves, so the old caption must turn black because of
    // the move over the next widget.
    move_over(m_panel->Label9[3], QPoint(5, 5));
    for (QLabel* label : captions())
        QCOMPARE(colour_of(label), label == m_panel->Label9[3] ? blue : black);

    move_over(m_panel->Label10, QPoint(5, 5));
    for (QLabel* label : captions())
        QCOMPARE(colour_of(label), label == m_panel->Label10 ? blue : black);

    // Goes back from the custom caption to a preset one, the opposite direction to the step
    // before.
    move_over(m_panel->Label9[8], QPoint(5, 5));
    QCOMPARE(colour_of(m_panel->Label9[8]), blue);
    QCOMPARE(colour_of(m_panel->Label10), black);

    // the frame outside any caption, right of the import button
    move_over(m_panel, QPoint(5, m_panel->height() - 5));
    for (QLabel* label : captions())
        QCOMPARE(colour_of(label), black);
}

void TstCausePanel::cause_text_follows_typing() {
    press_Command2(); // nothing ticked: an empty text to write in
    QCOMPARE(QApplication::focusWidget(), m_panel->Text2);
    type_text(m_panel->Text2, QStringLiteral("复习不够"));
    QCOMPARE(m_exam->cause_text, QStringLiteral("复习不够"));
    QTest::keyClick(m_panel->Text2, Qt::Key_Return);
    type_text(m_panel->Text2, QStringLiteral("练习少"));
    QCOMPARE(m_exam->cause_text, QStringLiteral("复习不够\r\n练习少"));
    // Qt inserts a line separator here instead of a new paragraph, yet the exam must receive the
    // same CR LF as for a plain Return.
    QTest::keyClick(m_panel->Text2, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(m_exam->cause_text, QStringLiteral("复习不够\r\n练习少\r\n"));

    // Emptying the text has to reach the exam too, or the report would keep the last words
    // deleted.
    m_panel->Text2->selectAll();
    QTest::keyClick(m_panel->Text2, Qt::Key_Backspace);
    QCOMPARE(m_exam->cause_text, QString());
}

void TstCausePanel::import_appends() {
    const QString path = m_folder->filePath(QStringLiteral("上次.txt"));
    const QString earlier = QStringLiteral("1、学生复习不够；\r\n2、练习量小；\r\n");
    write_file(path, encode_gb18030(earlier));

    press_Command2();
    // This text has no line end, which shows that the import joins directly onto it without adding
    // a break.
    type_text(m_panel->Text2, QStringLiteral("开头"));
    m_dialogs->queue_text(path);
    QTest::mouseClick(m_panel->Command1, Qt::LeftButton);
    QCOMPARE(m_dialogs->calls.size(), 1);
    const FileRequest request = m_dialogs->calls[0].file;
    QCOMPARE(m_dialogs->calls[0].kind, DialogCall::Kind::open_file);
    QCOMPARE(request.title, QStringLiteral("导入已有的原因分析"));
    QCOMPARE(request.filter, QStringLiteral("文本文件(*.txt)|*.txt"));
    QCOMPARE(request.filter_index, 1);
    QCOMPARE(text_of_Text2(), QStringLiteral("开头") + earlier);
    QCOMPARE(m_exam->cause_text, QStringLiteral("开头") + earlier);

    // The same file again: nothing is replaced or filtered as a duplicate, so its text now stands
    // there twice.
    m_dialogs->queue_text(path);
    m_panel->Command1_Click();
    QCOMPARE(m_exam->cause_text, QStringLiteral("开头") + earlier + earlier);
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(m_panel->Command2->property("Tag").toString(), QStringLiteral("1"));
}

// An import in the choice view stays hidden and is treated by the next
// build like any text already there.
void TstCausePanel::one_preset_replaces_an_import() {
    const QString path = m_folder->filePath(QStringLiteral("上次.txt"));
    const QString earlier = QStringLiteral("学生复习不够。\r\n");
    write_file(path, encode_gb18030(earlier));

    // Imported while Text2 is hidden, the text still has to reach the exam at once.
    m_dialogs->queue_text(path);
    m_panel->Command1_Click();
    QVERIFY(m_panel->Text2->isHidden());
    QCOMPARE(m_exam->cause_text, earlier);

    // With two presets the import is kept, and the numbered list follows it, starting from 1.
    tick({4, 7});
    press_Command2();
    const QString numbered = QStringLiteral("1、") + cause_caption(4) + crlf +
                             QStringLiteral("2、") + cause_caption(7) + crlf;
    QCOMPARE(m_exam->cause_text, earlier + numbered);

    // Back to the choice view, which clears the text but leaves boxes 4 and 7 ticked; the import
    // then supplies fresh text for the next build.
    press_Command2();
    m_dialogs->queue_text(path);
    m_panel->Command1_Click();
    tick({7}); // box 4 alone stays ticked
    press_Command2();
    // A single preset gives the bare caption, with no number and no line end, and the imported
    // text is gone.
    QCOMPARE(m_exam->cause_text, cause_caption(4));
    QCOMPARE(text_of_Text2(), cause_caption(4));
}

void TstCausePanel::import_damaged_bytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // empty: only that it reads

    // Bad bytes must not swallow their neighbours. The closing FE is a lead byte with nothing
    // after it and becomes one replacement character instead of being dropped.
    QTest::newRow("invalid bytes")
        << QByteArray::fromHex("CAD4FF80CCE2FE") << QStringLiteral("试\uFFFD€题\uFFFD");
    // A NUL must not end the text early; both stay in it as characters.
    QTest::newRow("NUL bytes") << QByteArray::fromHex("CAD400CCE2000D0A")
                               << QStringLiteral("试") + QChar(0) + QStringLiteral("题") +
                                      QChar(0) + crlf;
    // A lone LF and a lone CR each become CR LF, while an existing CR LF stays one line end and is
    // not doubled.
    QTest::newRow("LF and CR line ends")
        << QByteArray("a\nb\rc\r\n") << QStringLiteral("a\r\nb\r\nc\r\n");
    QRandomGenerator generator(7);
    // Left uninitialised because the loop below writes each byte; the fixed seed makes the noise
    // the same in each run.
    QByteArray noise(6 * 1024 * 1024, Qt::Uninitialized);
    for (char& byte : noise)
        byte = char(generator.bounded(256));
    QTest::newRow("several megabytes of noise") << noise << QString();
}

// Any bytes at all import without harm; line ends become CR LF.
void TstCausePanel::import_damaged_bytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = m_folder->filePath(QStringLiteral("坏.txt"));
    write_file(path, bytes);

    press_Command2();
    m_dialogs->queue_text(path);
    m_panel->Command1_Click();
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(m_exam->cause_text, text_of_Text2());
    if (!text.isEmpty()) {
        QCOMPARE(text_of_Text2(), text);
    } else {
        // GB18030 uses at most four bytes for a character, so reading everything gives at least a
        // quarter as many characters. For 6,291,456 bytes that is 1,572,864; a text cut short
        // would fall below it.
        QVERIFY(m_exam->cause_text.size() > bytes.size() / 4);
        QVERIFY(m_exam->cause_text.contains(QChar(QChar::ReplacementCharacter)));
    }
    // and it saves again
    const QString saved = m_folder->filePath(QStringLiteral("存.txt"));
    m_dialogs->queue_text(saved);
    m_panel->savecause_Click();
    QVERIFY(m_dialogs->messages().isEmpty());
    QVERIFY(QFile::exists(saved));
}

void TstCausePanel::import_failures() {
    m_panel->Command2_Click();
    type_text(m_panel->Text2, QStringLiteral("原有"));
    const QString big = m_folder->filePath(QStringLiteral("大.txt"));
    // One byte over the limit, the smallest size that has to be refused.
    write_file(big, QByteArray(cause_file_size_limit + 1, 'a'));
    const QString missing = m_folder->filePath(QStringLiteral("无.txt"));

    for (const QString& path : {missing, big}) {
        // Drops the messages of the path before, so that each failure is seen to give exactly one.
        m_dialogs->clear();
        m_dialogs->queue_text(path);
        m_panel->Command1_Click();
        const QList<MessageRequest> messages = m_dialogs->messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QStringLiteral("导入失败"));
        QVERIFY2(messages[0].text.contains(QStringLiteral("“%1”").arg(path)),
                 qPrintable(messages[0].text));
        QCOMPARE(m_exam->cause_text, QStringLiteral("原有"));
    }
}

void TstCausePanel::save_appends() {
    m_exam->class_name = QStringLiteral("高一(3)班");
    const QString path = m_folder->filePath(QStringLiteral("高一(3)班原因分析.txt"));
    tick({0, 2});
    press_Command2();
    const QString first = text_of_Text2();

    m_dialogs->queue_text(path);
    m_panel->savecause_Click();
    QCOMPARE(m_dialogs->calls.size(), 1);
    QCOMPARE(m_dialogs->calls[0].kind, DialogCall::Kind::save_file);
    const FileRequest request = m_dialogs->calls[0].file;
    QCOMPARE(request.title, QStringLiteral("保存原因分析"));
    QCOMPARE(request.filter, QStringLiteral("文本文件(*.txt)|*.txt"));
    QCOMPARE(request.filter_index, 1);
    // The suggested name is made from the class name and carries no extension.
    QCOMPARE(request.file_name, QStringLiteral("高一(3)班原因分析"));

    // Typed text goes in at the cursor, so it is moved to the end first.
    m_panel->Text2->moveCursor(QTextCursor::End);
    type_text(m_panel->Text2, QStringLiteral("补充"));
    m_dialogs->queue_text(path);
    m_panel->savecause_Click();
    QVERIFY(m_dialogs->messages().isEmpty());
    // Each save adds the whole current text and one CR LF after what the file already holds. The
    // first text ends in CR LF itself, so a blank line separates the two.
    QCOMPARE(contents(path), encode_gb18030(first + crlf + first + QStringLiteral("补充") + crlf));
    // The listing also shows that saving leaves no helper file beside the target.
    QCOMPARE(file_names(m_folder->path()), QStringList{QStringLiteral("高一(3)班原因分析.txt")});
}

void TstCausePanel::save_and_import_round_trip() {
    const QString path = m_folder->filePath(QStringLiteral("往返.txt"));
    tick({3, 9});
    press_Command2();
    m_panel->Text2->moveCursor(QTextCursor::End);
    // The quoted character lies outside the basic plane: two UTF-16 units in memory and four bytes
    // in GB18030, so it tests both typing and encoding.
    type_text(m_panel->Text2, QStringLiteral("个别学生写错“𠀀”字"));
    const QString typed = m_exam->cause_text;
    m_dialogs->queue_text(path);
    m_panel->savecause_Click();

    // Leaving empties the text, so what the exam holds afterwards can only come from the file.
    press_Command2();
    QVERIFY(m_exam->cause_text.isEmpty());
    m_dialogs->queue_text(path);
    m_panel->Command1_Click();
    // The extra line end is the one each save adds after the text.
    QCOMPARE(m_exam->cause_text, typed + crlf);
}

void TstCausePanel::save_failure_names_the_file() {
    const QString blocker = m_folder->filePath(QStringLiteral("文件.txt"));
    const QByteArray old_bytes = encode_gb18030(QStringLiteral("旧分析\r\n"));
    write_file(blocker, old_bytes);
    // A path that runs through an ordinary file cannot be created, which makes the save fail
    // without depending on permissions.
    const QString path = blocker + QStringLiteral("/原因.txt");
    tick({1});
    press_Command2();

    m_dialogs->queue_text(path);
    m_panel->savecause_Click();
    const QList<MessageRequest> messages = m_dialogs->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QStringLiteral("保存失败"));
    QCOMPARE(messages[0].icon, MessageIcon::exclamation);
    QCOMPARE(
        messages[0].text,
        QStringLiteral("原因分析未能保存到“%1”：“文件.txt”是一个文件，不是文件夹。").arg(path));
    // The failed save must leave the blocking file's bytes alone, create nothing beside it and
    // keep the text, so the user can save elsewhere.
    QCOMPARE(contents(blocker), old_bytes);
    QCOMPARE(file_names(m_folder->path()), QStringList{QStringLiteral("文件.txt")});
    QCOMPARE(m_exam->cause_text, cause_caption(1));
}

void TstCausePanel::cancelled_dialogs_are_silent() {
    tick({1, 2});
    press_Command2();
    const QString built = m_exam->cause_text;
    m_panel->Command1_Click(); // nothing queued: the dialog is cancelled
    m_panel->savecause_Click();
    // Two recorded calls prove that both dialogs were really opened, so the silence checked next
    // comes from cancelling them.
    QCOMPARE(m_dialogs->calls.size(), 2);
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(m_exam->cause_text, built);
    QVERIFY(file_names(m_folder->path()).isEmpty());
}

QTEST_MAIN(TstCausePanel)
#include "tst_cause_panel.moc"
