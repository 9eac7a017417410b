/*
 * Toolkit-free helpers behind the dialog interface: the one-button shorthand goes through the
 * virtual message_box, so a fake sees it too, and the button lists and filter pairs are worked out
 * here.
 */
#include "platform/dialogs/dialogs.h"

void Dialogs::show_message(const QString& text, MessageIcon icon, const QString& title) {
    message_box({title, text, icon, MessageButtons::ok, 1});
}

QList<MessageAnswer> answers_of(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::ok:
        return {MessageAnswer::ok};
    case MessageButtons::ok_cancel:
        return {MessageAnswer::ok, MessageAnswer::cancel};
    case MessageButtons::yes_no:
        return {MessageAnswer::yes, MessageAnswer::no};
    case MessageButtons::yes_no_cancel:
        return {MessageAnswer::yes, MessageAnswer::no, MessageAnswer::cancel};
    case MessageButtons::retry_cancel:
        return {MessageAnswer::retry, MessageAnswer::cancel};
    }
    return {MessageAnswer::ok};
}

QList<FilterEntry> parse_filter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<FilterEntry> entries;
    // "a|*.x|b|*.y|" splits into five parts, the last one empty. Stepping by two while i + 1 is in
    // range gives two pairs and drops a part left without a partner.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            continue;
        entries.append({parts[i], parts[i + 1]});
    }
    return entries;
}
