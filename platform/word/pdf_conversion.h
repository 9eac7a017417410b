#pragma once

#include <QString>

#include "common/result.h"

// True when LibreOffice ("soffice") can be found on the PATH.
bool office_suite_available();

// Converts the document with LibreOffice headless into output_folder, as the
// document's base name with ".pdf". LibreOffice runs with a private, throw-away
// profile, so it neither touches the user's profile nor meets a running copy.
// The PDF appears completely or not at all; a PDF of that name is replaced.
// The value is the PDF's path.
Result<QString> convert_to_pdf(const QString& document_path, const QString& output_folder,
                               int timeout_ms = 120000);
