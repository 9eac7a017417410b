/*
 * Switches the wizard between pages by building a new page for each step and dropping the old one,
 * so whatever must survive a switch belongs in the flow, not in a page.
 */
#include "installer/module1.h"

#include "installer/form1.h"
#include "installer/form2.h"
#include "installer/form3.h"
#include "installer/form4.h"

namespace quorvel_setup {

Module1::Module1(Dialogs& dialogs, Desktop& desktop) : SetupFlow(dialogs, desktop) {}

void Module1::show_page(SetupStep step) {
    QWidget* page = nullptr;
    switch (step) {
    case SetupStep::welcome:
        page = new Form1(*this);
        break;
    case SetupStep::licence:
        page = new Form2(*this);
        break;
    case SetupStep::folder:
        page = new Form3(*this);
        break;
    case SetupStep::finish:
        page = new Form4(*this);
        break;
    }
    QPointer<QWidget> previous = m_page;
    m_page = page;
    page->show();
    if (previous) {
        previous->hide();
        // The request often comes from this page's own click handler, so it cannot be deleted on
        // the spot.
        previous->deleteLater();
    }
}

void Module1::unload_page(QWidget* page) {
    // A page already replaced must not end the program.
    if (!page || page != m_page)
        return;
    m_page = nullptr;
    page->hide();
    page->deleteLater();
    if (end_program)
        end_program();
}

} // namespace quorvel_setup
