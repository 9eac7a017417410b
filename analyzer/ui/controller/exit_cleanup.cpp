#include "analyzer/ui/controller/exit_cleanup.h"

#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/startup/module1.h"
#include "common/temp_paths.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"

#include <QFile>
#include <QWidget>

namespace quorvel {

void exit_cleanup(Module1& module, QWidget* course_form, QWidget* entry_form,
                  QWidget* results_form) {
    if (module.cleanup_done)
        return;
    module.cleanup_done = true;

    // A workbook stays open in the teacher's spreadsheet application, where
    // the other grade parts may have been filled in and saved: only an
    // untouched copy of ours is ours to delete.
    for (int index = 0; index < 2; ++index) {
        if (module.run.workbook_made[std::size_t(index)] == 1 &&
            module.workbook_unchanged_since_written(index))
            QFile::remove(module.workbook_path(index));
    }
    module.desktop.set_menu_colour(module.run.saved_menu_color);
    remove_temp_picture_folder();

    for (QWidget* form : {course_form, entry_form, results_form})
        if (form)
            form->close();
    if (module.end_program)
        module.end_program();
}

bool confirm_exit(Module1& module, Form2* entry) {
    if (module.exit_confirmed || module.cleanup_done)
        return true;
    if (entry && entry->scores_unsaved()) {
        const MessageAnswer answer = module.dialogs.message_box(
            {QStringLiteral("退出"), QStringLiteral("成绩数据尚未保存，是否保存？"),
             MessageIcon::question, MessageButtons::yes_no_cancel, 1});
        if (answer == MessageAnswer::cancel)
            return false;
        // leaving after a failed save would lose the scores
        if (answer == MessageAnswer::yes && !entry->outdata_Click())
            return false;
    }
    module.exit_confirmed = true;
    return true;
}

} // namespace quorvel
