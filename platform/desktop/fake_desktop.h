/*
 * Stands in for the desktop without starting or opening anything. Calls are noted in public lists
 * and counters, and the answers come from public flags that a test sets before the call.
 */
#pragma once

#include "platform/desktop/desktop.h"

#include <QStringList>

// Records what the program asked of the desktop, for tests.
class FakeDesktop : public Desktop {
  public:
    bool start_program(const QString& program_file) override {
        started_programs.append(program_file);
        return programs_start;
    }
    bool open_document(const QString& path, QObject* /*context*/ = nullptr,
                       std::function<void()> when_launch_fails = {}) override {
        opened_documents.append(path);
        // The callback runs before this function returns, and context is ignored. It needs
        // documents_open as well, since a launcher that did not start has no later failure to
        // report.
        if (documents_open && launch_fails && when_launch_fails)
            when_launch_fails();
        return documents_open;
    }
    std::uint32_t menu_colour() override { return current_menu_colour; }
    void set_menu_colour(std::uint32_t bgr) override {
        current_menu_colour = bgr;
        ++menu_colour_sets;
    }
    void clear_own_clipboard() override { ++clipboard_clears; }

    QStringList started_programs;
    QStringList opened_documents;
    bool programs_start = true;
    bool documents_open = true;
    bool launch_fails = false; // the launcher starts, then reports a failure
    std::uint32_t current_menu_colour = 0x00F0F0F0;
    int menu_colour_sets = 0;
    int clipboard_clears = 0;
};
