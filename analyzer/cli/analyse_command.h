#pragma once

#include "analyzer/core/session/exam_session.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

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
    QString score_file;                    // or a grade sheet (.xlsx, .xls, .csv, .tsv)
    std::optional<int> students;           // use the first N student lines; all when unset
    QString sheet;                         // the grade sheet's sheet; empty: the first
    std::optional<QStringList> full_marks; // win over the grade sheet's 满分 row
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

// Reads the score file named in the options (at most score_file_size_limit)
// as a whole (ExamSession::from_whole_file), takes the course texts given
// and runs the totals, the ranks and the item statistics. The error says why
// the file cannot be analysed.
Result<ExamSession> analyse_class(const AnalyseOptions& options);

// Writes the analysis as one JSON object; false when the output failed.
bool write_analysis_json(const ExamSession& session, std::FILE* out);

// The whole command: reads, analyses and prints, messages on err. Returns
// the exit status.
int run_analyse(const AnalyseOptions& options, std::FILE* out, std::FILE* err);

} // namespace quorvel
