#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum class MessageIcon { none, information, question, exclamation, critical };

enum class MessageButtons { ok, ok_cancel, yes_no, yes_no_cancel, retry_cancel };

enum class MessageAnswer { ok, cancel, yes, no, retry };

// One modal message box: a short title word, the text, an icon and buttons.
// default_button counts the buttons from 1, left to right.
struct MessageRequest {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::none;
    MessageButtons buttons = MessageButtons::ok;
    int default_button = 1;
};

// An open or save dialog. The filter is written the classic way,
// "description|pattern|description|pattern|"; filter_index counts from 1.
struct FileRequest {
    QString title;
    QString filter;
    int filter_index = 1;
    QString file_name;
    QString folder;
    bool ask_before_overwrite = false;
    // A save dialog adds the filter's extension to a bare name unless the
    // name is meant as is (a folder, say).
    bool add_extension = true;
};

// The dialog services every window asks for; the program uses the Qt
// implementation, tests a scripted fake. A cancelled dialog gives nullopt.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    virtual MessageAnswer message_box(const MessageRequest& request) = 0;
    virtual std::optional<QString> input_box(const QString& prompt, const QString& title,
                                             const QString& default_text) = 0;
    virtual std::optional<QString> open_file(const FileRequest& request) = 0;
    virtual std::optional<QString> save_file(const FileRequest& request) = 0;
    // Colours are 24-bit values 0x00BBGGRR.
    virtual std::optional<std::uint32_t> choose_colour(std::uint32_t initial, bool full_open) = 0;
    // A folder picked in a dialog that opens on start_folder.
    virtual std::optional<QString> browse_folder(const QString& title,
                                                 const QString& start_folder) = 0;
    // A PDF document shown in a print preview, and printed through the
    // print dialog; false when it could not be read or the user cancelled.
    virtual bool print_preview(const QString& pdf_path, const QString& title) = 0;
    virtual bool print_document(const QString& pdf_path) = 0;

    // Shorthand for the common box with one OK button.
    void show_message(const QString& text, MessageIcon icon, const QString& title);
};

// The buttons a message box shows, left to right.
QList<MessageAnswer> answers_of(MessageButtons buttons);

// "a|*.x|b|*.y|" as pairs of description and pattern.
struct FilterEntry {
    QString description;
    QString pattern;
};
QList<FilterEntry> parse_filter(const QString& filter);
