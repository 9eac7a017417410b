/*
 * Links the windows' signals to what shows next and to the end of the program. Confirming the
 * course shows the entry form, its analysis request opens a new results window, and going back
 * shows the earlier window again. Each way out asks confirm_exit first and stops there when the
 * teacher stays. The windows sit in QPointers, so one that has been deleted reads as null.
 */
#include "analyzer/ui/controller/window_controller.h"

#include "analyzer/ui/controller/exit_cleanup.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/results/form3.h"
#include "analyzer/ui/startup/form1.h"
#include "analyzer/ui/startup/module1.h"
#include "platform/desktop/desktop.h"

#include <QCloseEvent>

namespace quorvel {

WindowController::WindowController(Module1& module) : m_module(module) {
    m_course_form = new Form1(module);
    m_entry_form = new Form2(module);
    connect_course_form();
    connect_entry_form();
}

WindowController::~WindowController() {
    // The QPointers give null for a window that is already gone, and deleting null does nothing.
    delete m_results_form.data();
    delete m_entry_form.data();
    delete m_course_form.data();
}

Form1* WindowController::course_form() const {
    return m_course_form;
}

Form2* WindowController::entry_form() const {
    return m_entry_form;
}

form3* WindowController::results_form() const {
    return m_results_form;
}

void WindowController::connect_course_form() {
    connect(m_course_form, &Form1::courseConfirmed, this, [this] { m_entry_form->show(); });
    connect(m_course_form, &Form1::exitRequested, this, &WindowController::exit_from_course_form);
    connect(m_course_form, &Form1::closeRequested, this, &WindowController::close_main_window);
}

void WindowController::connect_entry_form() {
    connect(m_entry_form, &Form2::backRequested, this, [this] {
        if (m_course_form)
            m_course_form->show();
    });
    connect(m_entry_form, &Form2::analysisRequested, this, &WindowController::open_results_form);
    connect(m_entry_form, &Form2::closeRequested, this, &WindowController::close_main_window);
}

// A new results window for every analysis.
void WindowController::open_results_form() {
    auto* results = new form3(m_module);
    m_results_form = results;
    connect(results, &form3::backRequested, this, &WindowController::show_entry_form);
    connect(results, &form3::exitRequested, this, &WindowController::exit_from_results_form);
    // closing the results window goes back, unless the program is ending
    connect(results, &form3::closed, this, [this] {
        // exit_cleanup sets this flag before it closes the windows, so a results window closed by
        // it does not bring the entry form back.
        if (!m_module.cleanup_done)
            show_entry_form();
    });
    results->show();
}

void WindowController::show_entry_form() {
    if (m_entry_form)
        m_entry_form->show();
}

// The clean-up runs when the first window closes, after the teacher agreed.
void WindowController::exit_from_course_form() {
    if (!confirm_exit(m_module, m_entry_form))
        return;
    m_module.desktop.clear_own_clipboard();
    // Closing the entry form makes it emit closeRequested, and close_main_window then runs
    // exit_cleanup, so it is not called here. exit_confirmed is already set, so the teacher is not
    // asked twice.
    for (QWidget* form :
         {static_cast<QWidget*>(m_entry_form.data()), static_cast<QWidget*>(m_results_form.data()),
          static_cast<QWidget*>(m_course_form.data())})
        if (form)
            form->close();
}

void WindowController::exit_from_results_form() {
    if (!confirm_exit(m_module, m_entry_form))
        return;
    // cleanup_done is set before the forms close, so their close requests pass confirm_exit and a
    // nested exit_cleanup returns at once.
    exit_cleanup(m_module, m_course_form, m_entry_form, m_results_form);
}

void WindowController::close_main_window(QCloseEvent* event) {
    if (!confirm_exit(m_module, m_entry_form)) {
        event->ignore();
        return;
    }
    exit_cleanup(m_module, m_course_form, m_entry_form, m_results_form);
    event->accept();
}

} // namespace quorvel
