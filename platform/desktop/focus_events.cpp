#include "platform/desktop/focus_events.h"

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

  private:
    void note(QWidget* control) {
        if (!control)
            return;
        m_holders.removeIf([](const auto& entry) { return entry.value().isNull(); });
        m_holders.insert(control->window(), control);
    }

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
    const auto* control = static_cast<const QWidget*>(watched);
    return focus_holders().last_in(control->window()) != control;
}
