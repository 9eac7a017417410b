#pragma once

#include <QEvent>
#include <QFocusEvent>

class QObject;

// A control's "got focus" moment: the focus lands on it while another
// control of its window held the focus last, whatever reason Qt gives. On
// X11 a setFocus() made while a message box is up arrives only when the
// window is activated again, as an ActiveWindowFocusReason focus-in, and it
// is still a move to another control. A window activated again onto the
// control that had the focus (Alt+Tab back, a box closing, a drop-down
// closing) gives none.
bool is_got_focus(const QObject* watched, const QEvent* event);
