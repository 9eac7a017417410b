#pragma once

#include <QString>

#include <cstdint>

namespace quorvel {

// total_full_mark is a 16-bit number.
inline constexpr int max_total_full_mark = 32767;

// A full mark as the full-mark confirmation and the score-file reader both
// accept it: a text that counts as numeric as a whole, with a value above 0.
// "20x" would be taken as 20 by its numeric value, then refused by the reader
// once written into the header, so it is no full mark.
bool is_full_mark(const QString& text);

// The total of the full marks, rounded half to even after each addition as
// the 16-bit total of the confirmation keeps it.
class FullMarkTotal {
  public:
    void add(double full_mark);
    bool fits() const { return m_total <= max_total_full_mark; }
    // Only while it fits.
    std::int16_t value() const { return std::int16_t(m_total); }

  private:
    double m_total = 0;
};

} // namespace quorvel
