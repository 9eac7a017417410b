/*
 * Sets up the fixed-size data-entry window and ties its showing and closing to the shared module.
 * Each show that the program itself makes calls size_arrays on the exam record, and a close runs
 * exit_cleanup with the course, entry and results windows before the event is accepted.
 */
#include "analyzer/entry/form2.h"

#include "analyzer/startup/exit_cleanup.h"
#include "analyzer/startup/form1.h"
#include "analyzer/startup/module1.h"
#include "analyzer/results/form3.h"
#include "platform/desktop/twips.h"

#include <QCloseEvent>

// The module is held by reference, so it must outlive the window.
Form2::Form2(Module1& module) : m_module(module)
{
    setWindowTitle(QStringLiteral("输入数据"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(235, 235, 237));
    setPalette(palette);
    setFixedSize(twips_to_px(9600), twips_to_px(7200));
    Form_Load();
}

void Form2::Form_Load()
{
}

// Every time the window comes up the arrays follow the confirmed counts.
void Form2::Form_Activate()
{
    m_module.exam.size_arrays();
}

void Form2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) // not when merely restored from the task bar
        Form_Activate();
}

void Form2::closeEvent(QCloseEvent* event)
{
    exit_cleanup(m_module, m_module.course_form, this, m_module.results_form);
    event->accept();
}
