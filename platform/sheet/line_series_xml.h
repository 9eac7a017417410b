#pragma once

#include <QByteArray>
#include <QString>

// libxlsxwriter 1.1.4 cannot combine chart types, so a column chart whose
// second series is to be a line is written with both series as columns and
// then rewritten here: the second series moves into a line chart of its own
// on a value axis at the right, its labels in axis_number_format ("0%").
// Returns the new chart part, or an empty array when the part is not the
// two-series column chart libxlsxwriter writes.
QByteArray with_second_series_as_line(const QByteArray& chart_xml,
                                      const QString& axis_number_format);
