/*
 * Tests full-mark texts and keeps a rounded running total.
 */
#include "analyzer/core/state/full_marks.h"

#include "common/numeric.h"
#include "common/rounding.h"

namespace quorvel {

bool is_full_mark(const QString& text) {
    return counts_as_numeric(text) && numeric_value(text) > 0;
}

void FullMarkTotal::add(double full_mark) {
    // Adding 2.5 twice gives 2, then 4.
    m_total = round_half_even(m_total + full_mark);
}

} // namespace quorvel
