/*
 * Hands the results window its module and names the window.
 */
#include "analyzer/results/form3.h"

#include "analyzer/startup/module1.h"

form3::form3(Module1& module) : m_module(module)
{
    setWindowTitle(QStringLiteral("分析结果"));
}
