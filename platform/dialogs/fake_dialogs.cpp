/*
 * Plays the user for code that opens dialogs. Each dialog method packs its arguments into a
 * DialogCall, hands it to record, and then answers from a queue, or from printing_succeeds for the
 * two printing calls. Answers are taken in the order they were queued, so a test queues them
 * before the code under test runs.
 */
#include "platform/dialogs/fake_dialogs.h"

void FakeDialogs::record(const DialogCall& call) {
    // Stored before the callback runs, so on_call already finds the call at the end of calls.
    calls.append(call);
    if (on_call)
        on_call(call);
}

// Input, open, save and folder dialogs share this one text queue, so texts must be queued in the
// order those dialogs will appear. A queued nullopt cancels one dialog and leaves the later texts
// for the next.
std::optional<QString> FakeDialogs::next_text() {
    if (m_texts.empty())
        return std::nullopt;
    std::optional<QString> text = m_texts.front();
    m_texts.pop_front();
    return text;
}

MessageAnswer FakeDialogs::message_box(const MessageRequest& request) {
    DialogCall call;
    call.kind = DialogCall::Kind::message;
    call.message = request;
    record(call);
    // A queued answer is returned as it is, without checking that the box has such a button.
    if (!m_answers.empty()) {
        const MessageAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    const QList<MessageAnswer> answers = answers_of(request.buttons);
    // Turns the 1-based default into an index within the list. For yes_no, 2 gives index 1 (no), 5
    // is cut to 2 and gives the same, and 0 is raised to 1 and gives yes.
    const int index = qBound(1, request.default_button, int(answers.size())) - 1;
    return answers[index];
}

std::optional<QString> FakeDialogs::input_box(const QString& prompt, const QString& title,
                                              const QString& default_text) {
    DialogCall call;
    call.kind = DialogCall::Kind::input;
    call.prompt = prompt;
    call.title = title;
    call.default_text = default_text;
    record(call);
    return next_text();
}

std::optional<QString> FakeDialogs::open_file(const FileRequest& request) {
    DialogCall call;
    call.kind = DialogCall::Kind::open_file;
    call.file = request;
    record(call);
    return next_text();
}

std::optional<QString> FakeDialogs::save_file(const FileRequest& request) {
    DialogCall call;
    call.kind = DialogCall::Kind::save_file;
    call.file = request;
    record(call);
    return next_text();
}

std::optional<std::uint32_t> FakeDialogs::choose_colour(std::uint32_t initial, bool full_open) {
    DialogCall call;
    call.kind = DialogCall::Kind::colour;
    call.initial_colour = initial;
    call.full_open = full_open;
    record(call);
    if (m_colours.empty())
        return std::nullopt;
    const std::optional<std::uint32_t> colour = m_colours.front();
    m_colours.pop_front();
    return colour;
}

std::optional<QString> FakeDialogs::browse_folder(const QString& title,
                                                  const QString& start_folder) {
    DialogCall call;
    call.kind = DialogCall::Kind::folder;
    call.title = title;
    call.start_folder = start_folder;
    record(call);
    return next_text();
}

bool FakeDialogs::print_preview(const QString& pdf_path, const QString& title) {
    DialogCall call;
    call.kind = DialogCall::Kind::preview;
    // The path of the PDF is kept in prompt, since a DialogCall has no field of its own for it.
    call.prompt = pdf_path;
    call.title = title;
    record(call);
    return printing_succeeds;
}

bool FakeDialogs::print_document(const QString& pdf_path) {
    DialogCall call;
    call.kind = DialogCall::Kind::print;
    call.prompt = pdf_path;
    record(call);
    return printing_succeeds;
}

QList<MessageRequest> FakeDialogs::messages() const {
    QList<MessageRequest> result;
    for (const DialogCall& call : calls)
        if (call.kind == DialogCall::Kind::message)
            result.append(call.message);
    return result;
}
