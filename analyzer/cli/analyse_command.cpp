#include "analyzer/cli/analyse_command.h"

#include "analyzer/cli/json_writer.h"
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/core/stats/band_counts.h"
#include "analyzer/core/stats/item_statistics.h"
#include "analyzer/core/stats/totals_and_ranks.h"
#include "analyzer/core/texts/indicator_texts.h"
#include "common/numeric.h"
#include "common/rounding.h"

#include <QCommandLineParser>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

namespace quorvel {

namespace {

// The window's course form allows nine questions.
constexpr int max_questions = 9;

// A whole number of at least 1 written with digits only.
std::optional<int> positive_count(const QString& text) {
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool fits = false;
    const int value = text.toInt(&fits);
    if (!fits || value < 1 || value == INT_MAX)
        return std::nullopt;
    return value;
}

// The full marks as the full-mark confirmation stores them: the numeric
// values, and their total rounded after each addition.
void confirm_full_marks(ExamState& exam, const QStringList& texts) {
    const int q = exam.questions();
    exam.full_marks.assign(std::size_t(q), 0.0);
    double total = 0;
    for (int k = 0; k < q; ++k) {
        exam.full_marks[std::size_t(k)] = numeric_value(texts[k]);
        total = round_half_even(total + exam.full_marks[std::size_t(k)]);
    }
    exam.total_full_mark = std::int16_t(total); // the reader keeps it within 32767
}

// The record sized as the score-entry window sizes it (ExamState::
// size_arrays), with the scores moved in rather than copied. sorted_scores
// stays empty: the item statistics here find their groups from the scores.
void size_record_around_scores(ExamState& exam, std::vector<std::vector<double>>&& columns) {
    const std::size_t q = std::size_t(exam.questions());
    const std::size_t entries = std::size_t(exam.students()) + 1; // slot 0 unused
    exam.scores = std::move(columns);
    exam.question_sum.assign(q, 0.0);
    exam.totals.assign(entries, 0.0);
    exam.sorted_totals.assign(entries, 0.0);
    exam.ranks[0].assign(entries, 0.0f);
    exam.ranks[1].assign(entries, 0.0f);
    for (std::vector<OptionalNumber>* values : {&exam.discrimination, &exam.question_variance,
                                                &exam.difficulty, &exam.high_mean, &exam.low_mean})
        values->assign(q, OptionalNumber());
    exam.arrays_sized = true;
}

template <typename T> void free_vector(std::vector<T>& values) {
    std::vector<T>().swap(values);
}

void write_numbers(JsonWriter& json, std::string_view name, const std::vector<double>& values,
                   std::size_t first = 0) {
    json.key(name);
    json.numbers(values.data() + first, values.data() + values.size());
}

void write_optional(JsonWriter& json, const OptionalNumber& v) {
    if (v.is_set())
        json.number(v);
    else
        json.null();
}

void write_optional(JsonWriter& json, std::string_view name, const OptionalNumber& v) {
    json.key(name);
    write_optional(json, v);
}

void write_optionals(JsonWriter& json, std::string_view name,
                     const std::vector<OptionalNumber>& values) {
    json.key(name);
    json.begin_array();
    for (const OptionalNumber& v : values)
        write_optional(json, v);
    json.end_array();
}

// A stored text; an empty one was never set.
void write_text(JsonWriter& json, std::string_view name, const QString& text) {
    json.key(name);
    if (text.isEmpty())
        json.null();
    else
        json.string(text);
}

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
        "       quorvel-cli register-folder FOLDER\n"
        "       quorvel-cli show-folder\n");
}

Result<AnalyseOptions> parse_analyse_options(const QStringList& arguments) {
    AnalyseOptions options;
    QCommandLineParser parser;
    const QCommandLineOption students(QStringLiteral("students"), QString(), QStringLiteral("N"));
    const QCommandLineOption course(QStringLiteral("course"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption class_name(QStringLiteral("class"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption teacher(QStringLiteral("teacher"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption time(QStringLiteral("time"), QString(), QStringLiteral("TEXT"));
    parser.addOptions({students, course, class_name, teacher, time});
    // The parser takes the first argument for the program's name.
    if (!parser.parse(QStringList{QStringLiteral("analyse")} + arguments))
        return failure(parser.errorText());
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return failure(files.isEmpty() ? QStringLiteral("no score file given")
                                       : QStringLiteral("more than one score file given"));
    options.score_file = files.front();
    if (parser.isSet(students)) {
        options.students = positive_count(parser.value(students));
        if (!options.students)
            return failure(QStringLiteral("--students needs a whole number of at least 1"));
    }
    options.course_name = parser.value(course);
    options.class_name = parser.value(class_name);
    options.teacher = parser.value(teacher);
    options.exam_time = parser.value(time);
    return success(options);
}

Result<ClassAnalysis> analyse_score_file_bytes(QByteArray bytes, std::optional<int> students) {
    const std::optional<int> full_marks = score_file_full_mark_count(bytes);
    if (full_marks == 0)
        return failure(QStringLiteral("第1行：没有满分值。"));
    if (full_marks > max_questions)
        return failure(QStringLiteral("第1行：满分值有%1个，最多只能有%2个。")
                           .arg(*full_marks)
                           .arg(max_questions));
    // Without a count the file is empty or its header undecodable; the
    // reader refuses it with its own message.
    const int questions = full_marks.value_or(1);
    ScoreFileRead read = parse_score_file(bytes, questions, students.value_or(INT_MAX));
    bytes = QByteArray();
    if (!read.ok)
        return failure(read.error);
    const int read_students = read.data.students;
    if (read_students == 0)
        return failure(QStringLiteral("文件里没有考生的成绩。"));
    if (students && read_students < *students)
        return failure(
            QStringLiteral("文件只有%1名考生的成绩，少于%2名。").arg(read_students).arg(*students));

    ClassAnalysis analysis;
    ExamState& exam = analysis.exam;
    exam.question_count = questions;
    exam.student_count = read_students;
    confirm_full_marks(exam, read.data.full_mark_texts);
    size_record_around_scores(exam, std::move(read.data.columns));

    if (!refresh_totals_and_ranks_only(exam, &analysis.student_ranks))
        return failure(QStringLiteral("成绩的合计超出了数值范围，无法分析。"));
    const bool computed = compute_item_statistics(exam, ScoreOrdering::scores_only);
    // Nothing reads the scores from here on.
    free_vector(exam.scores);
    if (!computed)
        return failure(QStringLiteral("成绩的合计超出了数值范围，无法分析。"));
    return success(std::move(analysis));
}

bool write_analysis_json(const ClassAnalysis& analysis, std::FILE* out) {
    const ExamState& exam = analysis.exam;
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
    write_numbers(json, "totals", exam.totals, 1);
    json.key("ranks");
    json.numbers_single(analysis.student_ranks.data() + 1,
                        analysis.student_ranks.data() + analysis.student_ranks.size());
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
    json.end_object();
    return json.finish();
}

int run_analyse(const AnalyseOptions& options, std::FILE* out, std::FILE* err) {
    const auto report = [err](const QString& message) {
        std::fprintf(err, "quorvel-cli: %s\n", message.toUtf8().constData());
    };
    Result<QByteArray> file = read_score_file_bytes(options.score_file, analyse_file_size_limit);
    if (!file.ok()) {
        report(file.error());
        return analyse_refused;
    }
    Result<ClassAnalysis> analysed =
        analyse_score_file_bytes(std::move(file).value(), options.students);
    if (!analysed.ok()) {
        report(analysed.error());
        return analyse_refused;
    }
    ClassAnalysis& analysis = analysed.value();
    analysis.exam.course_name = options.course_name;
    analysis.exam.class_name = options.class_name;
    analysis.exam.teacher = options.teacher;
    analysis.exam.exam_time = options.exam_time;
    if (!write_analysis_json(analysis, out)) {
        report(QStringLiteral("cannot write the output"));
        return analyse_output_failed;
    }
    return analyse_ok;
}

} // namespace quorvel
