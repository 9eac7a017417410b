#pragma once

#include <optional>

namespace quorvel {

// A number that may be unset. Unset reads as 0 in arithmetic and
// comparisons; is_set() tells the two apart where a display must.
class OptionalNumber {
  public:
    OptionalNumber() = default;
    OptionalNumber(double value) : m_value(value) {}

    OptionalNumber& operator=(double value) {
        m_value = value;
        return *this;
    }
    operator double() const { return m_value.value_or(0.0); }

    bool is_set() const { return m_value.has_value(); }
    void unset() { m_value.reset(); }

  private:
    std::optional<double> m_value;
};

} // namespace quorvel
