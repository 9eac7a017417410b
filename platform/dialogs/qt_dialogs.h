#pragma once

#include "platform/dialogs/dialogs.h"

// The real dialogs, modal over the active window.
class QtDialogs : public Dialogs {
  public:
    MessageAnswer message_box(const MessageRequest& request) override;
    std::optional<QString> input_box(const QString& prompt, const QString& title,
                                     const QString& default_text) override;
    std::optional<QString> open_file(const FileRequest& request) override;
    std::optional<QString> save_file(const FileRequest& request) override;
    std::optional<std::uint32_t> choose_colour(std::uint32_t initial, bool full_open) override;
    std::optional<QString> browse_folder(const QString& title,
                                         const QString& start_folder) override;
    bool print_preview(const QString& pdf_path, const QString& title) override;
    bool print_document(const QString& pdf_path) override;
};

// Qt's own dialogs and buttons (file, colour, print dialogs) in Chinese, like
// the rest of the program, whatever the system's language.
void install_chinese_qt_translations();
