#pragma once

#include "installer/setup_page.h"

#include <array>

class QLabel;
class QPushButton;

namespace quorvel_setup {

// The welcome page: the wizard's greeting, Next and Cancel.
class Form1 : public SetupPage {
    Q_OBJECT
  public:
    explicit Form1(SetupFlow& flow);

    QWidget* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QLabel*, 3> Label2{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
};

} // namespace quorvel_setup
