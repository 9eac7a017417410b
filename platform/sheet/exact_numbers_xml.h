#pragma once

#include <QByteArray>
#include <QString>

#include <map>

// libxlsxwriter stores a number with 16 significant digits ("%.16G"), one
// short of what some doubles need to read back unchanged (0.15849999999999997
// is stored as 0.1585). Rewrites the stored value of each given cell of a
// worksheet part ("B2" -> its double) with the shortest text that reads back
// as the same double. Empty when a given cell is not in the part.
QByteArray with_exact_numbers(const QByteArray& sheet_xml, const std::map<QString, double>& cells);

// The text libxlsxwriter stores for v does not read back as v.
bool loses_digits_when_stored(double v);
