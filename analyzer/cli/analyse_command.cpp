/*
 * Turns one command line into one JSON object about a class's exam. parse_analyse_options checks
 * the arguments and fills AnalyseOptions; run_analyse hands such options to analyse_class, which
 * builds an ExamSession from a grade sheet or a score file and runs the analysis on it, and then
 * passes the finished session to write_analysis_json. Errors travel as Result values up to
 * run_analyse, which prints them and picks the exit status. The analysis ends before any JSON is
 * written, so a refused file leaves the output empty.
 */
#include "analyzer/cli/analyse_command.h"

#include "analyzer/cli/grade_sheet_session.h"

#include "analyzer/cli/extended_json.h"
#include "analyzer/cli/json_writer.h"
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/core/stats/band_counts.h"
#include "analyzer/core/texts/indicator_texts.h"

#include <QCommandLineParser>

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>
#include <utility>

namespace quorvel {

namespace {

// A whole number of at least 1 written with digits only.
std::optional<int> positive_count(const QString& text) {
    // The digit test is needed because toInt() alone would also take a sign or surrounding spaces,
    // such as "+5". all_of() is true for an empty text, hence the separate check.
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool fits = false;
    const int value = text.toInt(&fits);
    // A number too large for int clears fits. INT_MAX is refused too, so one more than the count
    // still fits an int.
    if (!fits || value < 1 || value == INT_MAX)
        return std::nullopt;
    return value;
}

// Writes the values from index first onwards. The vector must hold at least first elements; with
// exactly that many the array comes out empty.
void write_numbers(JsonWriter& json, std::string_view name, const std::vector<double>& values,
                   std::size_t first = 0) {
    json.key(name);
    json.numbers(values.data() + first, values.data() + values.size());
}

void write_optional(JsonWriter& json, std::string_view name, const OptionalNumber& v) {
    write_optional(json, name, v.value());
}

void write_optionals(JsonWriter& json, std::string_view name,
                     const std::vector<OptionalNumber>& values) {
    write_optionals(json, name, values_of(values));
}

// A stored text; an empty one was never set.
void write_text(JsonWriter& json, std::string_view name, const QString& text) {
    json.key(name);
    if (text.isEmpty())
        json.null();
    else
        json.string(text);
}

// Writes no key, so it serves both for a row inside the grid array and for the value after a key.
// An empty text stays an empty string here, unlike in write_text.
template <std::size_t n> void write_texts(JsonWriter& json, const std::array<QString, n>& texts) {
    json.begin_array();
    for (const QString& text : texts)
        json.string(text);
    json.end_array();
}

} // namespace

QString cli_usage() {
    return QStringLiteral(
        "usage: quorvel-cli analyse SCOREFILE [--students N] [--course TEXT] [--class TEXT]\n"
        "                           [--teacher TEXT] [--time TEXT]\n"
        "                           [--sheet NAME] [--full-marks 10,20,30]  (SCOREFILE a grade\n"
        "                           sheet: .xlsx, .xls, .csv or .tsv)\n"
        "       quorvel-cli register-folder FOLDER\n"
        "       quorvel-cli show-folder\n");
}

Result<AnalyseOptions> parse_analyse_options(const QStringList& arguments) {
    AnalyseOptions options;
    // Used through parse(), which reports a bad command line by its result, while process() would
    // print the error and end the program.
    QCommandLineParser parser;
    const QCommandLineOption students(QStringLiteral("students"), QString(), QStringLiteral("N"));
    const QCommandLineOption course(QStringLiteral("course"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption class_name(QStringLiteral("class"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption teacher(QStringLiteral("teacher"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption time(QStringLiteral("time"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption sheet(QStringLiteral("sheet"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption full_marks(QStringLiteral("full-marks"), QString(),
                                        QStringLiteral("LIST"));
    parser.addOptions({students, course, class_name, teacher, time, sheet, full_marks});
    // The parser takes the first argument for the program's name.
    if (!parser.parse(QStringList{QStringLiteral("analyse")} + arguments))
        return failure(parser.errorText());
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return failure(files.isEmpty() ? QStringLiteral("no score file given")
                                       : QStringLiteral("more than one score file given"));
    options.score_file = files.front();
    // An unset students means all lines, so a bad number must be an error and cannot simply be
    // left unset.
    if (parser.isSet(students)) {
        options.students = positive_count(parser.value(students));
        if (!options.students)
            return failure(QStringLiteral("--students needs a whole number of at least 1"));
    }
    // Both options go only to the grade sheet reader. With a plain score file they would have no
    // effect, so giving them is an error.
    if ((parser.isSet(sheet) || parser.isSet(full_marks)) && !is_grade_sheet_path(files.front()))
        return failure(QStringLiteral(
            "--sheet and --full-marks are for grade sheets (.xlsx, .xls, .csv, .tsv)"));
    options.sheet = parser.value(sheet);
    if (parser.isSet(full_marks)) {
        options.full_marks = full_marks_option(parser.value(full_marks));
        if (!options.full_marks)
            return failure(QStringLiteral("--full-marks needs the full marks separated by commas"));
    }
    // value() gives an empty text for an option that was not set, so these need no isSet() test.
    options.course_name = parser.value(course);
    options.class_name = parser.value(class_name);
    options.teacher = parser.value(teacher);
    options.exam_time = parser.value(time);
    return success(options);
}

namespace {

// Chooses the reader by the path. The student limit goes to both readers, the size limit only to
// the one for plain score files.
Result<ExamSession> session_of(const AnalyseOptions& options) {
    if (is_grade_sheet_path(options.score_file))
        return session_from_grade_sheet(options.score_file, {options.sheet, options.full_marks},
                                        options.students);
    Result<QByteArray> file = read_score_file_bytes(options.score_file, score_file_size_limit);
    if (!file.ok())
        return failure(file.error());
    return ExamSession::from_whole_file(std::move(file).value(), options.students);
}

} // namespace

Result<ExamSession> analyse_class(const AnalyseOptions& options) {
    Result<ExamSession> made = session_of(options);
    if (!made.ok())
        return made;
    // A reference into made, so the texts and the analysis below change the very session that is
    // returned.
    ExamSession& session = made.value();
    session.set_course_texts(
        {options.course_name, options.class_name, options.teacher, options.exam_time});
    // A failed analysis returns its error alone, so the caller never gets a half-analysed session.
    if (const Status analysed = session.analyse_whole_class(); !analysed.ok())
        return failure(analysed.error());
    return made;
}

// Expects a session that analyse_class returned successfully: totals and ranks are read from index
// 1, so both vectors must hold at least their slot 0. The keys come out in the order of the calls,
// and each key() must be followed by exactly one value.
bool write_analysis_json(const ExamSession& session, std::FILE* out) {
    const ExamState& exam = session.exam();
    const int n = exam.students();
    JsonWriter json(out);
    json.begin_object();
    json.key("question_count");
    json.integer(exam.questions());
    json.key("student_count");
    json.integer(n);
    write_numbers(json, "full_marks", exam.full_marks);
    json.key("total_full_mark");
    json.integer(exam.total_full_mark);
    write_numbers(json, "question_sum", exam.question_sum);
    json.key("grand_sum");
    json.number(exam.grand_sum);
    json.key("mean_total");
    json.number(exam.mean_total);
    json.key("median");
    json.number_single(exam.median);
    // Slot 0 belongs to no student and is skipped: a vector of 4 elements gives the 3 values at
    // indices 1 to 3. The ranks below are cut in the same way.
    write_numbers(json, "totals", exam.totals, 1);
    json.key("ranks");
    const std::vector<float>& ranks = session.student_ranks();
    json.numbers_single(ranks.data() + 1, ranks.data() + ranks.size());
    write_optionals(json, "low_mean", exam.low_mean);
    write_optionals(json, "high_mean", exam.high_mean);
    write_optionals(json, "discrimination", exam.discrimination);
    write_optionals(json, "difficulty", exam.difficulty);
    write_optionals(json, "question_variance", exam.question_variance);
    write_optional(json, "paper_difficulty", exam.paper_difficulty);
    write_optional(json, "paper_discrimination", exam.paper_discrimination);
    write_optional(json, "mean_discrimination", exam.mean_discrimination);
    write_optional(json, "total_variance", exam.total_variance);
    write_optional(json, "skewness", exam.skewness);
    write_optional(json, "reliability", exam.reliability);
    write_optional(json, "max_total", exam.max_total);
    write_optional(json, "min_total", exam.min_total);
    write_optional(json, "score_range", exam.score_range);
    write_text(json, "pass_rate", exam.pass_rate);
    write_text(json, "excellent_rate", exam.excellent_rate);
    json.key("fail_count");
    json.integer(exam.fail_count);

    const BandCounts bands = count_score_bands(exam);
    json.key("band_counts");
    json.begin_array();
    // Bands count from 1 as well, so the first element of the JSON array is band 1.
    for (std::size_t b = 1; b < bands.size(); ++b)
        json.integer(bands[b]);
    json.end_array();

    json.key("grid");
    json.begin_array();
    for (const std::array<QString, 7>& row : indicator_grid_texts(exam))
        write_texts(json, row);
    json.end_array();
    json.key("features");
    write_texts(json, feature_captions(exam));
    json.key("title");
    json.string(results_title(exam.course_name));
    json.key("course_line");
    json.string(results_course_line(exam));
    // Called while the object is still open, so that what it writes lands inside the same object.
    write_extended_json(json, session.extended());
    json.end_object();
    // None of the calls above is checked, so a failed write comes to light only in this result.
    return json.finish();
}

int run_analyse(const AnalyseOptions& options, std::FILE* out, std::FILE* err) {
    const auto report = [err](const QString& message) {
        // The message is an argument and not the format, so a percent sign in a file name prints
        // as it is.
        std::fprintf(err, "quorvel-cli: %s\n", message.toUtf8().constData());
    };
    const Result<ExamSession> analysed = analyse_class(options);
    if (!analysed.ok()) {
        report(analysed.error());
        return analyse_refused;
    }
    // Part of the object may already be written when this fails, so the output is not usable with
    // this status.
    if (!write_analysis_json(analysed.value(), out)) {
        report(QStringLiteral("cannot write the output"));
        return analyse_output_failed;
    }
    return analyse_ok;
}

} // namespace quorvel
