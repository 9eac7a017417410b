#pragma once

#include <QString>
#include <QStringView>

namespace quorvel {

// The report's file name: the course name followed by ending, with every
// character a file name cannot hold (and a leading "." or "-") replaced by
// "_", so that it names a file right in the chosen folder. A course name too
// long for one file name (255 bytes in UTF-8) is cut at a character, so the
// whole name, ending included, fits.
QString report_file_name(const QString& course_name, QStringView ending = u"Quorvel.docx");

} // namespace quorvel
