#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <functional>

// Answers the real modal boxes a test opens, as a teacher would: once a box
// is the active window, the given text is typed and the given key pressed on
// it, through its window as the keyboard would. Each box's text is recorded.
// A box nobody expected, or one still open after the wait, is rejected, so a
// test never hangs on a modal box.
class ModalKeys : public QObject {
  public:
    struct Answer {
        Qt::Key key = Qt::Key_Return;
        QString typed;                  // typed into the box first (an input box)
        std::function<void()> while_up; // runs while the box is up, before the answer
    };

    explicit ModalKeys(int timeout_ms = 10000) : m_timeout_ms(timeout_ms) {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &ModalKeys::poll);
        m_timer.start();
        m_clock.start();
    }

    void expect(Answer answer) {
        m_answers.push_back(std::move(answer));
        m_clock.restart();
    }
    void expect(Qt::Key key) { expect(Answer{key, {}, {}}); }

    // Texts of the boxes seen, in order (an input box gives its prompt).
    QStringList texts;
    QList<QWidget*> seen_boxes() const { return m_seen; }
    // Boxes that came unexpected or stayed open too long, closed by force.
    int forced = 0;
    bool all_answered() const { return m_answers.empty(); }

    static QString text_of(QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box))
            return message->text();
        if (auto* input = qobject_cast<QInputDialog*>(box))
            return input->labelText();
        return box->windowTitle();
    }

  private:
    void poll() {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == m_answered)
            return;
        if (m_answers.empty() || m_clock.elapsed() > m_timeout_ms) {
            ++forced;
            m_answered = box;
            texts.append(text_of(box));
            if (auto* dialog = qobject_cast<QDialog*>(box))
                dialog->reject();
            else
                box->close();
            return;
        }
        // keys go where the keyboard's go: to the active window
        if (!box->isActiveWindow() || !box->windowHandle())
            return;
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        m_answered = box;
        m_seen.append(box);
        texts.append(text_of(box));
        m_clock.restart();
        // pressed from the event loop, not from this timer, so that a box the
        // answer opens is polled and answered too
        QTimer::singleShot(0, this, [answer = std::move(answer), box = QPointer<QWidget>(box)] {
            if (answer.while_up)
                answer.while_up();
            if (!box || !box->windowHandle())
                return;
            QWindow* window = box->windowHandle();
            for (const QChar character : answer.typed)
                QTest::keyClick(window, character.toLatin1());
            QTest::keyClick(window, answer.key);
        });
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_timeout_ms;
    std::deque<Answer> m_answers;
    QPointer<QWidget> m_answered;
    QList<QWidget*> m_seen;
};
