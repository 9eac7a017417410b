#pragma once

#include <QEvent>
#include <QFocusEvent>

// A control's "got focus" moment: the focus moved to it from another control
// of the program. Focus that merely comes back when the window is activated
// again (after a message box, say) or when a drop-down closes is not one.
inline bool is_got_focus(const QEvent* event) {
    if (event->type() != QEvent::FocusIn)
        return false;
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
