/*
 * Checks which focus-in events is_got_focus accepts as a "got focus" moment, using real windows on
 * a running desktop. TwoBoxes filters the events of its two line edits, asks is_got_focus about
 * them and keeps the accepted ones in a list in order of arrival. The tests first activate the
 * window and settle the focus, then clear the list, so that arrivals caused by the setup do not
 * count. After that they move the focus, switch windows or run a message box, and compare the list
 * with the arrivals expected.
 */
#include "platform/widgets/focus_events.h"
#include "tests/support/desktop_test.h"
#include "tests/support/modal_keys.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

// The "got focus" rule: a move to another control of the window counts,
// whatever Qt's reason; the window coming back onto the same control does not.
// On the X11 desktop, where a modal box's closing activates the window again
// asynchronously.
class TestFocusEvents : public QObject {
    Q_OBJECT

  private slots:
    void moves_between_controls_count();
    void window_activated_again_onto_same_control_gives_none();
    void focus_set_while_inactive_counts_on_activation();
    void message_box_closing_onto_another_control_counts_once();
    void message_box_closing_onto_same_control_gives_none();
    void box_opened_by_the_handler_counts_once();
};

namespace {

// A window of two boxes that records each box's "got focus" moments.
class TwoBoxes : public QWidget {
  public:
    TwoBoxes() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(first);
        layout->addWidget(second);
        // The member initializers have run before this body, so both edits already exist; the
        // layout has made them children of this window, which deletes them with itself.
        first->installEventFilter(this);
        second->installEventFilter(this);
        setWindowTitle(QStringLiteral("两个框"));
    }

    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    QList<QLineEdit*> got_focus;
    // Empty unless a test sets it. It runs inside the delivery of the focus-in event, so a handler
    // that opens a box keeps that delivery open until the box closes.
    std::function<void(QLineEdit*)> on_got_focus;

  protected:
    // The arrival is recorded before the handler runs, so it is already in the list if the handler
    // starts a nested event loop. Passing the event on to the base class lets the edit still
    // receive its focus-in; returning true would swallow it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (is_got_focus(watched, event)) {
            got_focus.append(static_cast<QLineEdit*>(watched));
            if (on_got_focus)
                on_got_focus(static_cast<QLineEdit*>(watched));
        }
        return QWidget::eventFilter(watched, event);
    }
};

// Activation is only a request to the window manager and is granted later, so the result is false
// if the window does not become active within Qt's default wait. Callers check it, because focus
// tests mean nothing in an inactive window.
bool activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

void TestFocusEvents::moves_between_controls_count() {
    TwoBoxes window;
    QVERIFY(activate(&window));
    window.got_focus.clear();
    window.second->setFocus(Qt::OtherFocusReason);
    window.first->setFocus(Qt::MouseFocusReason);
    window.first->setFocus(Qt::OtherFocusReason); // already there: nothing
    // Three calls give two entries: second, then first. The last call finds first already focused,
    // and Qt sends no focus-in for that.
    QCOMPARE(window.got_focus, (QList<QLineEdit*>{window.second, window.first}));
}

void TestFocusEvents::window_activated_again_onto_same_control_gives_none() {
    TwoBoxes window;
    QVERIFY(activate(&window));
    window.second->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.second, 5000);
    window.got_focus.clear();
    QWidget other;
    other.resize(200, 100);
    QVERIFY(activate(&other));
    QVERIFY(activate(&window));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.second, 5000);
    // The focus does leave second and return to it here, but the return comes from the window's
    // activation. The list, cleared while second held the focus, must therefore stay empty.
    QCOMPARE(window.got_focus, QList<QLineEdit*>());
}

void TestFocusEvents::focus_set_while_inactive_counts_on_activation() {
    TwoBoxes window;
    QVERIFY(activate(&window));
    window.first->setFocus(Qt::OtherFocusReason);
    QWidget other;
    other.resize(200, 100);
    QVERIFY(activate(&other));
    // Cleared once the other window is active, so the list starts empty while first is still the
    // control that last held this window's focus. The later arrival on second is thus a real move,
    // although it is delivered along with an activation.
    window.got_focus.clear();
    window.second->setFocus(Qt::OtherFocusReason); // inactive: Qt delivers it later
    QVERIFY(activate(&window));
    QTRY_COMPARE_WITH_TIMEOUT(window.got_focus, QList<QLineEdit*>{window.second}, 5000);
}

void TestFocusEvents::message_box_closing_onto_another_control_counts_once() {
    TwoBoxes window;
    QVERIFY(activate(&window));
    window.first->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.first, 5000);
    window.got_focus.clear();
    ModalKeys keys;
    // The key is announced before exec, because exec does not return until the box has been
    // closed.
    keys.expect(Qt::Key_Return);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("检查"), QStringLiteral("该生得分不完整。"),
                    QMessageBox::Ok, &window);
    box.exec();
    window.second->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.second, 5000);
    QTest::qWait(200); // a late reactivation must not count again
    QCOMPARE(window.got_focus, QList<QLineEdit*>{window.second});
    QCOMPARE(keys.forced, 0);
}

void TestFocusEvents::message_box_closing_onto_same_control_gives_none() {
    TwoBoxes window;
    QVERIFY(activate(&window));
    window.first->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.first, 5000);
    window.got_focus.clear();
    ModalKeys keys;
    keys.expect(Qt::Key_Return);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("注意"), QStringLiteral("题数不能大于9"),
                    QMessageBox::Ok, &window);
    box.exec();
    window.first->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.first, 5000);
    // There is no event to wait for when nothing is expected, so a fixed pause gives a late
    // activation time to show up before the list is compared.
    QTest::qWait(200);
    QCOMPARE(window.got_focus, QList<QLineEdit*>());
    QCOMPARE(keys.forced, 0);
}

// The entry window asks its completion question from inside the focus-in; the
// window activated again onto that control meanwhile is no second arrival.
void TestFocusEvents::box_opened_by_the_handler_counts_once() {
    TwoBoxes window;
    QVERIFY(activate(&window));
    window.first->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.first, 5000);
    window.got_focus.clear();
    ModalKeys keys;
    // The sent event imitates the window being activated again onto second. sendEvent delivers it
    // at once through the window's event filter, so this case does not hang on the window
    // manager's timing.
    keys.expect({Qt::Key_Return, {}, [&window] {
                     QFocusEvent again(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
                     QApplication::sendEvent(window.second, &again);
                 }});
    // Lets the handler open one box at most. Without it, an arrival wrongly counted during the box
    // would open another box from within the first, instead of merely showing as a second list
    // entry.
    bool asked = false;
    window.on_got_focus = [&](QLineEdit* control) {
        if (control != window.second || asked)
            return;
        asked = true;
        QMessageBox box(QMessageBox::Question, QStringLiteral("完成"), QStringLiteral("完成？"),
                        QMessageBox::Yes | QMessageBox::No, &window);
        box.exec();
    };
    window.second->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(keys.all_answered(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.second, 5000);
    QCOMPARE(window.got_focus, QList<QLineEdit*>{window.second});
    QCOMPARE(keys.forced, 0);
}

QUORVEL_DESKTOP_TEST_MAIN(TestFocusEvents)
#include "tst_focus_events.moc"
