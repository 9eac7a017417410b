#pragma once

#include <QByteArray>
#include <QString>

// Whether a written file is whole, read with the plain libraries rather than
// the program's own readers, so a fault shared by writer and reader shows.
// Each returns an empty text for a whole file, else what is wrong with it.
namespace complete_files {

// The zip's central directory is consistent, every entry inflates with its
// stored CRC, and every XML part (.xml, .rels) parses.
QString zip_problem(const QString& path);

// One part of a zip, empty when it is not there or does not read.
QByteArray zip_part(const QString& path, const QString& name);

// The bitmap's size matches its header and the image decodes.
QString bmp_problem(const QString& path);

// A PDF ends with its end-of-file marker after a cross-reference.
QString pdf_problem(const QString& path);

} // namespace complete_files
