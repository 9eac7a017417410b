#pragma once

#include "analyzer/core/state/exam_state.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <vector>

namespace quorvel {

// `quorvel-cli analyse`: one score file analysed without a window, with the
// reader, the procedures and the display texts the program itself uses, and
// everything printed as one JSON object.

// Exit statuses of the command.
inline constexpr int analyse_ok = 0;
inline constexpr int analyse_output_failed = 1;
inline constexpr int analyse_refused = 2; // the file cannot be read or does not fit
inline constexpr int analyse_usage = 64;

// What the command line asks for.
struct AnalyseOptions {
    QString score_file;
    std::optional<int> students; // use the first N student lines; all when unset
    QString course_name;
    QString class_name;
    QString teacher;
    QString exam_time;
};

// Reads the arguments that follow "analyse"; the error says what is wrong
// with the command line.
Result<AnalyseOptions> parse_analyse_options(const QStringList& arguments);

// The usage text of the whole command, ending in a line break.
QString cli_usage();

// Largest score file the command reads: some ten million students of nine
// questions, far beyond any class, while still within reach of the memory.
inline constexpr qint64 analyse_file_size_limit = 256LL * 1024 * 1024;

// One class analysed: the record as the results window reads it.
struct ClassAnalysis {
    ExamState exam;
    // student_ranks[i]: the rank the totals list shows for student i (1 to
    // N); element 0 is unused.
    std::vector<float> student_ranks;
};

// Reads a score file's bytes (released as soon as they are read) and runs the
// totals, the ranks and the item statistics. The number of questions is the
// number of full marks in the header (1 to 9); students are the first
// `students` lines, or all of them. A file with no student, or with fewer
// than `students`, is refused, the error saying why as the score-entry window
// says it.
Result<ClassAnalysis> analyse_score_file_bytes(QByteArray bytes, std::optional<int> students);

// Writes the analysis as one JSON object; false when the output failed.
bool write_analysis_json(const ClassAnalysis& analysis, std::FILE* out);

// The whole command: reads, analyses and prints, messages on err. Returns
// the exit status.
int run_analyse(const AnalyseOptions& options, std::FILE* out, std::FILE* err);

} // namespace quorvel
