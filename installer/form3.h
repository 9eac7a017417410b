/*
 * Declares the folder page, which both gathers the user's input and starts the installation. Its
 * widgets hold the folder and the shortcut choice, while values needed after the page is gone go
 * into the SetupFlow.
 */
#pragma once

#include "installer/setup_page.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel_setup {

// The folder page: the installation folder, the shortcut and run-after
// boxes, Back, OK (install) and Cancel.
class Form3 : public SetupPage {
    Q_OBJECT
  public:
    explicit Form3(SetupFlow& flow);

    QWidget* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QLabel*, 2> Image1{};
    QGroupBox* Frame1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command4 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QPushButton* Command1 = nullptr;
    // An array of one: the element's index is what Command2_Click receives, so it is 0.
    std::array<QPushButton*, 1> Command2{};
    QPushButton* Command3 = nullptr;

    void Form_Load();
    void Text1_Change();
    void Command4_Click();
    void Check2_Click();
    void Command1_Click();
    void Command2_Click(int index);
    void Command3_Click();
};

} // namespace quorvel_setup
