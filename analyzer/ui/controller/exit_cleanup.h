#pragma once

class QWidget;

namespace quorvel {

class Form2;
class Module1;

// Ends the run: deletes the workbooks this copy made (while unchanged since),
// restores the menu colour, closes the three windows and ends the program.
// Runs once, for whichever window starts the closing; later calls do nothing.
void exit_cleanup(Module1& module, QWidget* course_form, QWidget* entry_form,
                  QWidget* results_form);

// Asked before the program ends: when scores were entered, loaded or
// corrected and not saved since, offers to save them. False when the
// teacher stays (cancelled, or the save did not succeed).
bool confirm_exit(Module1& module, Form2* entry);

} // namespace quorvel
