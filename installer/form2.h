/*
 * Declares the licence page as a SetupPage with plain pointers to its widgets, which the
 * constructor fills and this class never deletes itself.
 */
#pragma once

#include "installer/setup_page.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorvel_setup {

// The licence page: the agreement, Back, Agree and Cancel.
class Form2 : public SetupPage {
    Q_OBJECT
  public:
    // The flow must outlive the page, because the button handlers call it.
    explicit Form2(SetupFlow& flow);

    QWidget* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
};

} // namespace quorvel_setup
