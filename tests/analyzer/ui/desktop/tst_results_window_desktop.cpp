/*
 * Opens form3 over a small analysed exam and drives it with pointer and key events, then judges
 * the outcome from grabbed pixels, focus, geometry and the texts of the boxes that came up. Each
 * test calls open_results(), which builds the module, then the box handler, then the window, and
 * returns null if the analysis or the activation fails. QtTest runs cleanup() after each test,
 * passed or failed, and it takes those objects down in reverse order. The two platform services
 * live as long as the test object, so the tests share them.
 */
#include "analyzer/ui/results/cause_panel.h"
#include "analyzer/ui/results/form3.h"
#include "analyzer/ui/startup/module1.h"
#include "desktop_fixture.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/dialogs/qt_dialogs.h"
#include "tests/support/desktop_test.h"
#include "tests/support/modal_keys.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

using namespace quorvel;

// The results window on the X11 desktop: hover painting, keys that reach
// the window, the fill-style prompt, the title, the menu colour and its
// fixed size, with the real Qt dialogs and the real menu colour service.
class TestResultsWindowDesktop : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();

    void hover_frame_follows_the_mouse();
    void keys_act_only_on_the_window_itself();
    void fill_style_prompt_has_three_lines();
    void long_course_name_ends_inside_the_window();
    void menus_take_the_window_grey();
    void window_cannot_be_resized();

  private:
    form3* open_results(const QString& course = QStringLiteral("高等数学"));

    QtDialogs m_dialogs;
    QtDesktop m_desktop;
    std::unique_ptr<Module1> m_module;
    std::unique_ptr<ModalKeys> m_boxes;
    // Becomes null by itself when the window is destroyed, which lets cleanup() and the tests tell
    // a window that has gone from one that is merely hidden.
    QPointer<form3> m_form;
};

void TestResultsWindowDesktop::cleanup() {
    if (m_form)
        m_form->close(); // as the teacher closes it: the menu colour goes back
    // The window was built on *m_module, so it has to go before the module does. If close()
    // already destroyed it, the pointer is null and the delete does nothing.
    delete m_form;
    m_boxes.reset();
    m_module.reset();
}

// Five students, three questions of 10, 20 and 30 marks, analysed.
form3* TestResultsWindowDesktop::open_results(const QString& course) {
    m_module = std::make_unique<Module1>(m_dialogs, m_desktop);
    m_boxes = std::make_unique<ModalKeys>();
    ExamState& exam = m_module->exam;
    exam.course_name = course;
    exam.class_name = QStringLiteral("数学2301");
    exam.teacher = QStringLiteral("张老师");
    // Taken before form3 is constructed, so that the value kept is the colour from before the
    // window and not the window's own.
    m_module->run.saved_menu_color = m_desktop.menu_colour();
    // One inner list per student, one score per question: the first student has 8 + 15 + 27 = 50
    // of 60 marks.
    if (!analyse_three_questions(
            exam, {{8, 15, 27}, {10, 20, 30}, {5, 12, 18}, {9, 16, 25}, {7, 19, 22}}))
        return nullptr;
    m_form = new form3(*m_module);
    if (!DesktopFixture::show_active(m_form))
        return nullptr;
    return m_form;
}

namespace {

// The image is read in image pixels while the callers pass widget coordinates, so the two agree
// only at a device pixel ratio of 1.
QColor pixel_at(const QImage& image, QPoint point) {
    return image.pixelColor(point);
}

// The middle of a line control, in the window's coordinates.
QPoint middle_of(const form3* window, const QWidget* line) {
    return line->mapTo(window, line->rect().center());
}

} // namespace

void TestResultsWindowDesktop::hover_frame_follows_the_mouse() {
    QVERIFY(open_results());
    QLabel* button = m_form->Picture4[3];
    QTest::mouseMove(button, button->rect().center());
    // The frame appears in answer to the pointer's arrival, which comes through the event loop, so
    // the test polls instead of checking at once.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Line1[0]->isVisible(), 5000);
    QImage shown = m_form->grab().toImage();
    DesktopFixture::snapshot(QStringLiteral("results-hover-frame"));
    // raised: light top and left edges, dark bottom and right edges
    QCOMPARE(pixel_at(shown, middle_of(m_form, m_form->Line1[0])), QColor(Qt::white));
    QCOMPARE(pixel_at(shown, middle_of(m_form, m_form->Line1[1])), QColor(Qt::white));
    QCOMPARE(pixel_at(shown, middle_of(m_form, m_form->Line1[2])), QColor(Qt::black));
    QCOMPARE(pixel_at(shown, middle_of(m_form, m_form->Line1[3])), QColor(Qt::black));
    // Kept as a plain point, because the frame moves to another button and then hides, and the
    // last check must look at this same spot.
    const QPoint top_edge = middle_of(m_form, m_form->Line1[0]);
    // Line1[1] is the left edge, and it lies outside the button: its x is smaller than the
    // button's own.
    QVERIFY(m_form->Line1[1]->mapTo(m_form, QPoint()).x() < button->mapTo(m_form, QPoint()).x());

    // pressed: sunken
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    shown = m_form->grab().toImage();
    QCOMPARE(pixel_at(shown, top_edge), QColor(Qt::black));
    QCOMPARE(pixel_at(shown, middle_of(m_form, m_form->Line1[2])), QColor(Qt::white));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-50, -50)); // let go outside: no click

    // onto the next button, then onto the window's background
    QLabel* next = m_form->Picture4[4];
    QTest::mouseMove(next, next->rect().center());
    // the frame was left of the first button: wait until it has moved past it
    QTRY_VERIFY_WITH_TIMEOUT(
        m_form->Line1[1]->mapTo(m_form, QPoint()).x() > button->mapTo(m_form, QPoint()).x(), 5000);
    // Together with the wait above this places the left edge between the left sides of the two
    // buttons, so the frame surrounds the second one.
    QVERIFY(m_form->Line1[1]->mapTo(m_form, QPoint()).x() < next->mapTo(m_form, QPoint()).x());
    QWidget* surface = m_form->centralWidget();
    QTest::mouseMove(surface, QPoint(surface->width() / 2, surface->height() - 10));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Line1[0]->isVisible(), 5000);
    shown = m_form->grab().toImage();
    // The spot that was white when raised and black when pressed shows the window's grey again, so
    // hiding the frame leaves no trace of it.
    QCOMPARE(pixel_at(shown, top_edge), QColor(235, 235, 237));
    QCOMPARE(m_boxes->texts, QStringList());
}

void TestResultsWindowDesktop::keys_act_only_on_the_window_itself() {
    QMenu other_menu;
    other_menu.addAction(QStringLiteral("打开"));
    // The reference picture is taken before the results window exists. The menu is no child of
    // that window, so a colour change made for the whole desktop would show in it.
    const QImage menu_before = other_menu.grab().toImage();
    QVERIFY(open_results());
    QCheckBox* cause = m_form->Frame3->Check1[0];
    QTest::mouseClick(cause, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(cause->hasFocus(), 5000);
    QVERIFY(cause->isChecked());
    // Sent to the native window and not to a widget, so that Qt passes each key to whatever holds
    // the focus, here the check box.
    for (const char key : {'s', 'b', 'z'})
        QTest::keyClick(m_form->windowHandle(), key);
    QTest::qWait(200); // a dialog the keys wrongly opened would be up by now
    DesktopFixture::snapshot(QStringLiteral("results-keys-on-check-box"));
    QCOMPARE(m_boxes->texts, QStringList());
    // The pointer is tested first, since a key that wrongly went back would have destroyed the
    // window.
    QVERIFY(m_form && m_form->isVisible());
    QVERIFY(cause->isChecked());

    // a click on the background gives the window itself the keys: B goes back
    QWidget* surface = m_form->centralWidget();
    QTest::mouseClick(surface, Qt::LeftButton, {},
                      QPoint(surface->width() / 2, surface->height() - 10));
    QTRY_VERIFY_WITH_TIMEOUT(surface->hasFocus(), 5000);
    QTest::keyClick(m_form->windowHandle(), 'b');
    // Waits for the window to be destroyed, not just hidden, before the menu is compared with its
    // earlier picture.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form, 5000);
    QCOMPARE(other_menu.grab().toImage(), menu_before); // menus look as before
    QCOMPARE(m_boxes->forced, 0);
}

void TestResultsWindowDesktop::fill_style_prompt_has_three_lines() {
    QVERIFY(open_results());
    QStringList lines;
    int label_height = 0;
    int line_height = 0;
    int dialog_width = 0;
    // Queued before the click, as the prompt is modal and can be measured only while it is open.
    // The callback stores what it finds in the locals above, and the checks follow once the prompt
    // is answered. Without a dialog it returns early, and the line count of 0 then fails the test.
    m_boxes->expect({Qt::Key_Return, QStringLiteral("2"), [&] {
                         auto* dialog =
                             qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                         if (!dialog)
                             return;
                         dialog_width = dialog->width();
                         for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                             // Picks out the prompt among the labels in the dialog by its text.
                             if (label->text() != dialog->labelText())
                                 continue;
                             lines = label->text().split(u'\n');
                             label_height = label->height();
                             line_height = label->fontMetrics().lineSpacing();
                         }
                         DesktopFixture::snapshot(QStringLiteral("results-fill-style-prompt"));
                     }});
    QTest::mouseClick(m_form->Picture4[4], Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_boxes->all_answered(), 10000);
    // Must come before lines[0] is read: a failed comparison leaves the test, so an empty list is
    // not indexed.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("选择样式对应的数值，完成柱状填充："));
    // A label lower than three line spacings would cut off part of the prompt.
    QVERIFY2(label_height >= 3 * line_height, qPrintable(QString::number(label_height)));
    QVERIFY2(dialog_width < 739, qPrintable(QString::number(dialog_width)));
    QCOMPARE(m_form->tianchong, 2.0);
    QCOMPARE(m_boxes->forced, 0);
}

void TestResultsWindowDesktop::long_course_name_ends_inside_the_window() {
    const QString course = QStringLiteral("计算机科学与技术专业高级程序设计实践");
    // Guards the test's own premise: a shorter name would fit without proving anything.
    QCOMPARE(course.size(), 18);
    QVERIFY(open_results(course));
    QLabel* title = m_form->Label5;
    DesktopFixture::snapshot(QStringLiteral("results-long-title"));
    QVERIFY(title->text().endsWith(QStringLiteral("》Quorvel")));
    QVERIFY(title->text().contains(course));
    // The right end of the text is the label's left side plus the width of the text in its font.
    // The text is measured and not the label, since a label can be narrower than what it has to
    // show.
    const int text_right = title->mapTo(m_form->centralWidget(), QPoint()).x() +
                           title->fontMetrics().horizontalAdvance(title->text());
    QVERIFY2(text_right <= m_form->centralWidget()->width(),
             qPrintable(QString::number(text_right)));
}

void TestResultsWindowDesktop::menus_take_the_window_grey() {
    QVERIFY(open_results());
    const QColor grey(235, 235, 237);
    QMenuBar* bar = m_form->menuBar();
    // Five pixels from the right end of the bar, away from the menu titles that start at the left.
    QTRY_COMPARE_WITH_TIMEOUT(bar->grab().toImage().pixelColor(bar->width() - 5, bar->height() / 2),
                              grey, 5000);
    // Alt+V goes through the window's keyboard handling, so the menu is opened as a user opens it
    // and not shown directly.
    DesktopFixture::press(m_form, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->view->isVisible(), 5000);
    DesktopFixture::snapshot(QStringLiteral("results-view-menu"));
    const QImage menu = m_form->view->grab().toImage();
    // the margin under the last item, where nothing but the background is drawn
    QCOMPARE(menu.pixelColor(menu.width() / 2, menu.height() - 2), grey);
    QCOMPARE(menu.pixelColor(menu.width() - 3, menu.height() / 2), grey);
    DesktopFixture::press(m_form, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->view->isVisible(), 5000);
}

void TestResultsWindowDesktop::window_cannot_be_resized() {
    QVERIFY(open_results());
    const QSize size = m_form->size();
    // Equal minimum and maximum sizes are what hold the window: Qt limits the resize() below to
    // them.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    m_form->resize(size + QSize(200, 150));
    QTest::qWait(100);
    QCOMPARE(m_form->size(), size);
    // Unlike resize(), this depends on the window manager, which answers in its own time, so the
    // size is read only after a pause.
    m_form->showMaximized(); // asked of the window manager
    QTest::qWait(300);
    QCOMPARE(m_form->size(), size);
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
}

QUORVEL_DESKTOP_TEST_MAIN(TestResultsWindowDesktop)
#include "tst_results_window_desktop.moc"
