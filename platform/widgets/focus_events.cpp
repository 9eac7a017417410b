#include "platform/widgets/focus_events.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

// The control that last held the focus in each window, as the application
// saw it move. QApplication tells the focus-in to the control before it
// announces the change, so during a focus-in this still names the previous
// holder.
class FocusHolders : public QObject {
  public:
    FocusHolders() : QObject(qApp) {
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { note(now); });
    }

    const QWidget* last_in(const QWidget* window) const { return m_holders.value(window); }

    void note(QWidget* control) {
        if (!control)
            return;
        m_holders.removeIf([](const auto& entry) { return entry.value().isNull(); });
        m_holders.insert(control->window(), control);
    }

  private:
    QHash<const QWidget*, QPointer<QWidget>> m_holders;
};

FocusHolders& focus_holders() {
    static QPointer<FocusHolders> holders;
    if (!holders)
        holders = new FocusHolders;
    return *holders;
}

} // namespace

bool is_got_focus(const QObject* watched, const QEvent* event) {
    if (event->type() != QEvent::FocusIn || !watched || !watched->isWidgetType())
        return false;
    auto* control = const_cast<QWidget*>(static_cast<const QWidget*>(watched));
    FocusHolders& holders = focus_holders();
    const bool moved_here = holders.last_in(control->window()) != control;
    // noted now, not when Qt announces the change: a handler that opens a
    // modal box runs inside this focus-in, and the window may be activated
    // again onto this control before the announcement comes
    holders.note(control);
    return moved_here;
}
