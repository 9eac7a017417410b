#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QObject;

// The desktop services the program calls on: other programs, the user's
// own applications, the menu colour and the clipboard.
class Desktop {
  public:
    virtual ~Desktop() = default;

    // Starts a program file as a separate process; false when it cannot run.
    virtual bool start_program(const QString& program_file) = 0;
    // Opens a document in the application the user has for its type, without
    // waiting for it. False at once when the file is missing, no application
    // is set for its type, or the launcher cannot start; when the launcher
    // later reports a failure, when_launch_fails runs, unless context is gone.
    virtual bool open_document(const QString& path, QObject* context = nullptr,
                               std::function<void()> when_launch_fails = {}) = 0;
    // The menu colour of this application, 0x00BBGGRR.
    virtual std::uint32_t menu_colour() = 0;
    virtual void set_menu_colour(std::uint32_t bgr) = 0;
    // Empties the clipboard only while it holds what this program put there,
    // so a copy made in another application survives.
    virtual void clear_own_clipboard() = 0;
};
