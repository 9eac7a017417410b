#pragma once

#include <QObject>
#include <QPointer>

class QCloseEvent;

namespace quorvel {

class Form1;
class Form2;
class Module1;
class form3;

// Owns the three windows and carries the teacher from one to the next: the
// windows only say what was asked for, and this decides which window shows,
// when the program may end and when the exit clean-up runs.
class WindowController : public QObject {
    Q_OBJECT
  public:
    // Makes the course form and the entry form, both hidden.
    explicit WindowController(Module1& module);
    ~WindowController() override;
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    Form1* course_form() const;
    Form2* entry_form() const;
    // The window of the latest analysis, while it is open.
    form3* results_form() const;

  private:
    void connect_course_form();
    void connect_entry_form();
    void open_results_form();
    void exit_from_course_form();
    void exit_from_results_form();
    // The course form or the entry form is closing: the program ends with it,
    // unless the teacher stays.
    void close_main_window(QCloseEvent* event);
    void show_entry_form();

    Module1& m_module;
    QPointer<Form1> m_course_form;
    QPointer<Form2> m_entry_form;
    QPointer<form3> m_results_form;
};

} // namespace quorvel
