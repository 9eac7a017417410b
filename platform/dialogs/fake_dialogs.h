#pragma once

#include "platform/dialogs/dialogs.h"

#include <QList>

#include <deque>
#include <functional>

// One dialog the program asked for, as the fake saw it.
struct DialogCall {
    enum class Kind { message, input, open_file, save_file, colour, folder, preview, print };
    Kind kind = Kind::message;
    MessageRequest message;
    FileRequest file;
    QString prompt;
    QString title;
    QString default_text;
    std::uint32_t initial_colour = 0;
    QString start_folder; // a folder dialog's
    bool full_open = false;
};

// Scripted stand-in for the dialogs: records every call and returns the
// answers queued for it. A message box with no queued answer takes its
// default button; any other dialog with no queued answer is cancelled.
class FakeDialogs : public Dialogs {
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

    // What print_preview and print_document answer.
    bool printing_succeeds = true;

    void queue_answer(MessageAnswer answer) { m_answers.push_back(answer); }
    void queue_text(std::optional<QString> text) { m_texts.push_back(std::move(text)); }
    void queue_colour(std::optional<std::uint32_t> colour) { m_colours.push_back(colour); }

    // Runs while a dialog is "open", so a test can look at the windows then.
    std::function<void(const DialogCall&)> on_call;

    QList<DialogCall> calls;
    QList<MessageRequest> messages() const;
    void clear() { calls.clear(); }

  private:
    void record(const DialogCall& call);
    std::optional<QString> next_text();

    std::deque<MessageAnswer> m_answers;
    std::deque<std::optional<QString>> m_texts;
    std::deque<std::optional<std::uint32_t>> m_colours;
};
