#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace quorvel {

// `quorvel-cli convert SHEET --out FILE`: a grade sheet written as the
// program's own score file (GB18030), so that the entry window loads it.
struct ConvertOptions {
    QString sheet_file;
    QString out;
    QString sheet; // empty: the first sheet
    std::optional<QStringList> full_marks;
};

Result<ConvertOptions> parse_convert_options(const QStringList& arguments);

// The command's usage lines, ending in a line break.
QString convert_usage();

// Reads, converts and writes; prints the file written. Exit status 0 written,
// 1 not written, 2 the sheet refused.
int run_convert(const ConvertOptions& options, std::FILE* out, std::FILE* err);

} // namespace quorvel
