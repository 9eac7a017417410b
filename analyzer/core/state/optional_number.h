#pragma once

#include <optional>
#include <vector>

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
    // The number, or nullopt when unset (not read as 0).
    std::optional<double> value() const { return m_value; }
    void unset() { m_value.reset(); }

  private:
    std::optional<double> m_value;
};

inline std::vector<std::optional<double>> values_of(const std::vector<OptionalNumber>& numbers) {
    std::vector<std::optional<double>> values;
    values.reserve(numbers.size());
    for (const OptionalNumber& number : numbers)
        values.push_back(number.value());
    return values;
}

} // namespace quorvel
