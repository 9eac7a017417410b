#pragma once

#include "installer/setup_page.h"

class QLabel;
class QPushButton;

namespace quorvel_setup {

// The finish box: says the installation is done and starts the program
// when the user asked for it.
class Form4 : public SetupPage {
    Q_OBJECT
  public:
    explicit Form4(SetupFlow& flow);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

    void Form_Load();
    void Command1_Click();
};

} // namespace quorvel_setup
