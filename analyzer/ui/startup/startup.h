#pragma once

#include <QString>

class QWidget;

namespace quorvel {

class Module1;

// The report template that must be in the installation folder.
inline const QString template_file_name = QStringLiteral("Quorvel表.docx");

// Runs the start-up steps up to showing the course form. False when the
// template is missing: the message has been shown and the program must end
// at once, without clean-up.
bool start_quorvel(Module1& module, QWidget& course_form);

// The font every window uses, so Chinese text renders on any platform.
void apply_program_font();

} // namespace quorvel
