#pragma once

#include <QWidget>

class Module1;

// The results window, made anew for every analysis.
class form3 : public QWidget {
    Q_OBJECT
public:
    explicit form3(Module1& module);

private:
    Module1& m_module;
};
