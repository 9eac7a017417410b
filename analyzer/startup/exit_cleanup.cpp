#include "analyzer/startup/exit_cleanup.h"

#include "analyzer/startup/module1.h"
#include "common/temp_paths.h"
#include "platform/desktop/desktop.h"

#include <QFile>
#include <QWidget>

void exit_cleanup(Module1& module, QWidget* course_form, QWidget* entry_form,
                  QWidget* results_form)
{
    if (module.cleanup_done)
        return;
    module.cleanup_done = true;

    // A workbook stays open in the teacher's spreadsheet application, where
    // the other grade parts may have been filled in and saved: only an
    // untouched copy of ours is ours to delete.
    for (int index = 0; index < 2; ++index) {
        if (module.exam.workbook_made[std::size_t(index)] == 1 &&
            module.workbook_unchanged_since_written(index))
            QFile::remove(module.workbook_path(index));
    }
    module.desktop.set_menu_colour(module.exam.saved_menu_color);
    remove_temp_picture_folder();

    for (QWidget* form : {course_form, entry_form, results_form})
        if (form)
            form->close();
    if (module.end_program)
        module.end_program();
}
