#pragma once

#include <QWidget>

class Module1;

// The score-entry window: lives for the whole run, hidden and shown.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(Module1& module);

    void Form_Load();
    void Form_Activate();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Module1& m_module;
};
