#pragma once

#include "analyzer/cli/analyse_command.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace quorvel {

// `quorvel-cli report`: every office document of one class written into a
// folder without a window, by the code the results window uses: the report,
// the grade and chart workbooks and the two chart pictures. The exit statuses
// are those of `analyse`.

// What the command line asks for.
struct ReportOptions {
    AnalyseOptions analysis; // the score file, --students and the course texts
    QString out_folder;
    QString cause_file;    // empty: the report has no cause analysis
    QString template_file; // empty: looked up as the program looks it up
};

// Reads the arguments that follow "report"; the error says what is wrong with
// the command line.
Result<ReportOptions> parse_report_options(const QStringList& arguments);

// The usage lines of the command, ending in a line break; they follow cli_usage().
QString report_usage();

// Names of the files written into the folder.
inline constexpr QStringView grade_workbook_file_name = u"book1.xlsx";
inline constexpr QStringView chart_workbook_file_name = u"book2.xlsx";
inline constexpr QStringView histogram_picture_file_name = u"频数分布.bmp";
inline constexpr QStringView line_chart_picture_file_name = u"成绩折线.bmp";

// The template given on the command line, or else the one the program finds
// (installation folder, then working folder), or else the one beside this
// command. A template given that is not there is missing: the command does
// not quietly fill another one. The error says why there is none.
Result<QString> find_template(const QString& given);

// Writes the documents of an analysed class into an existing folder, each
// complete or not at all: one line on out for each file written, and on err
// each file not written with why. False when any was not written. Needs a
// QGuiApplication (the pictures' fonts).
bool write_report_files(ExamSession& session, const QString& template_path, const QString& folder,
                        std::FILE* out, std::FILE* err);

// The whole command: reads, analyses and writes the files, one line on out
// for each file written and messages on err. Needs a QGuiApplication (the
// pictures' fonts). Returns the exit status.
int run_report(const ReportOptions& options, std::FILE* out, std::FILE* err);

} // namespace quorvel
