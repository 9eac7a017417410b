#pragma once

#include "analyzer/cli/batch_inputs.h"
#include "common/result.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace quorvel {

// `quorvel-cli batch`: every class of an exam analysed and written as
// `report` writes it, each into a folder of its own, and the classes compared
// in a grade summary. Classes run in parallel; one that fails stops no other.

// Exit statuses: wrong options, any class refused, any file not written, done.
inline constexpr int batch_usage_status = 64;
inline constexpr int batch_refused = 2;
inline constexpr int batch_output_failed = 1;
inline constexpr int batch_ok = 0;

struct BatchOptions {
    std::vector<BatchClass> classes; // in input order, with distinct names
    QString out_folder;
    QString course_name;
    QString teacher;
    QString exam_time;
    QString template_file; // empty: looked up as `report` looks it up
    int jobs = 1;
};

// Reads the arguments that follow "batch" and lists the classes of the
// inputs; the error says what is wrong (no input, an empty folder, ...).
Result<BatchOptions> parse_batch_options(const QStringList& arguments);

// The usage lines of the command, ending in a line break.
QString batch_usage();

// The whole command: the classes, their folders and the summaries; one line
// per summary written on out, progress and reasons on err (a progress bar
// when err is a terminal). Needs a QGuiApplication. Returns the exit status.
int run_batch(const BatchOptions& options, std::FILE* out, std::FILE* err);

} // namespace quorvel
