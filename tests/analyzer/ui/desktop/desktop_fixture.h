#pragma once

#include "analyzer/core/stats/item_statistics.h"
#include "analyzer/core/stats/totals_and_ranks.h"
#include "analyzer/ui/controller/window_controller.h"
#include "analyzer/ui/entry/form2.h"
#include "analyzer/ui/startup/module1.h"
#include "platform/desktop/fake_desktop.h"
#include "platform/dialogs/qt_dialogs.h"
#include "tests/support/modal_keys.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <array>
#include <memory>
#include <vector>

namespace quorvel {

// A program run with the real Qt dialogs on the X11 desktop: keys go to the
// active window as the keyboard sends them, boxes are answered by ModalKeys.
// The desktop services only record, so no program is started.
struct DesktopFixture {
    DesktopFixture() : module(std::make_unique<Module1>(dialogs, desktop)) {
        module->program_folder = folder.path();
        module->program_name = QStringLiteral("Quorvel");
        module->run.app_path = folder.path();
        module->end_program = [] {};
    }

    QTemporaryDir folder;
    QtDialogs dialogs;
    FakeDesktop desktop;
    std::unique_ptr<Module1> module;
    // After the module, so that the windows go first.
    std::unique_ptr<WindowController> windows;
    ModalKeys boxes;

    // The course form and the entry form, hidden, as the program makes them.
    WindowController& open_windows() {
        windows = std::make_unique<WindowController>(*module);
        return *windows;
    }

    // The entry form of a course of these counts, shown and active; null
    // when the window manager does not activate it.
    Form2* show_entry_form(int questions, int students) {
        module->exam.question_count = questions;
        module->exam.student_count = students;
        module->exam.class_name = QStringLiteral("数学2301");
        Form2* form = open_windows().entry_form();
        return show_active(form) ? form : nullptr;
    }

    static bool show_active(QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    // Typed on the keyboard: the key goes to whichever control has the focus.
    static void type(QWidget* window, const QString& text) {
        for (const QChar character : text)
            QTest::keyClick(window->windowHandle(), character.toLatin1());
    }
    // With QUORVEL_SCREENSHOT_DIR set, the screen as the teacher sees it
    // (boxes included) is saved there as NAME.png, to be looked at.
    static void snapshot(const QString& name) {
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QTest::qWait(150); // let the window manager and the paint catch up
        QDir().mkpath(folder);
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name +
                                                             QStringLiteral(".png"));
    }
    static void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
};

// A class of three questions of 10, 20 and 30 marks with these students'
// scores, analysed as the entry window analyses it before the results.
inline bool analyse_three_questions(ExamState& exam,
                                    const std::vector<std::array<double, 3>>& students) {
    exam.question_count = 3;
    exam.student_count = int(students.size());
    exam.size_arrays();
    exam.full_marks = {10, 20, 30};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t p = 1; p <= students.size(); ++p)
            exam.scores[k][p] = students[p - 1][k];
    exam.sorted_scores = exam.scores;
    refresh_totals_and_ranks(exam);
    return compute_item_statistics(exam);
}

} // namespace quorvel
