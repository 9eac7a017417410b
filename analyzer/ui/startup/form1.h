#pragma once

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace quorvel {

class Module1;
struct CourseCounts;

// The course form: course information, the two counts that stay fixed for
// the run, a new copy of the program, the manual, and exit.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    explicit Form1(Module1& module);

    QGroupBox* Frame1 = nullptr;
    std::array<QLineEdit*, 6> Text1{};
    std::array<QLabel*, 6> Text1_label{};
    std::array<QPushButton*, 4> Command1{};
    QWidget* Frame2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* strip_picture_box = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QLabel*, 4> Label4{};
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    void Form_Load();
    void Form_Activate();
    void Timer1_Timer();
    void Timer2_Timer();
    void Text1_GotFocus(int index);
    void Text1_MouseMove(int index);
    // True when the key is used up by moving the focus.
    bool Text1_KeyDown(int index, int key);
    void Command1_Click(int index);

    // Boxes 2 and 3 after the first confirmation.
    bool counts_locked() const { return m_counts_locked; }
    // Left edge of the scrolling strip, in twips.
    double strip_left() const { return m_strip_left; }

  signals:
    // The teacher confirmed the counts: the entry form is wanted.
    void courseConfirmed();
    void exitRequested();
    // The window is being closed; ignoring the event keeps it open.
    void closeRequested(QCloseEvent* event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void build_controls();
    void confirm();
    // Tells the teacher why the counts are refused and goes to the box at fault.
    void refuse_counts(const CourseCounts& counts, const QString& question_text,
                       const QString& student_text);
    void start_new_copy();
    void open_manual();
    void exit_program();
    void focus_box(int index);
    void set_counts_locked(bool locked);
    int box_index(QObject* object) const;

    Module1& m_module;
    bool m_counts_locked = false;
    double m_strip_left = 0;
};

} // namespace quorvel
