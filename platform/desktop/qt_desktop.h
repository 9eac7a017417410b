#pragma once

#include "platform/desktop/desktop.h"

#include <QPalette>

#include <optional>

// The desktop services on a Qt desktop session.
class QtDesktop : public Desktop {
  public:
    bool start_program(const QString& program_file) override;
    bool open_document(const QString& path, QObject* context = nullptr,
                       std::function<void()> when_launch_fails = {}) override;
    std::uint32_t menu_colour() override;
    void set_menu_colour(std::uint32_t bgr) override;
    void clear_own_clipboard() override;

  private:
    // The menus' look before the first change, given back whole when their
    // colour is set back.
    std::optional<QPalette> m_untouched_palette;
    std::uint32_t m_untouched_colour = 0;
};
