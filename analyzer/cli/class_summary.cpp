/*
 * Turns score files and sheets into analysed sessions, and those sessions into rows of a summary.
 * Both readers pass through analyse_keeping_scores, because grade_row later joins the raw scores
 * of the classes. summary_row copies figures out of a finished analysis, so it needs an
 * AnalysedClass and not a bare session. grade_row picks the commonest paper, appends the scores of
 * its classes column by column, analyses the result as one large class and hands it to the same
 * summary_row.
 */
#include "analyzer/cli/class_summary.h"

#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/core/sheets/grade_sheet.h"
#include "analyzer/core/stats/extended_statistics.h"

#include <QList>

#include <charconv>
#include <cmath>
#include <utility>

namespace quorvel {

namespace {

// The double of the shortest text of a single-precision value (80.3 for
// 80.3f), so that the median reads in the summaries as `analyse` prints it.
double shown_single(float v) {
    char buffer[32];
    // The shortest text goes through decimal on purpose: 80.3f widened directly would become about
    // 80.30000305, while its text "80.3" reads back as the double 80.3.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    double shown = 0;
    std::from_chars(buffer, end, shown);
    return shown;
}

// Whether two classes sat the same paper.
bool same_paper(const AnalysedClass& a, const AnalysedClass& b) {
    // Equality covers the number of questions, their order and each full mark, so classes that
    // pass can be joined column by column.
    return a.session.exam().full_marks == b.session.exam().full_marks;
}

// Analyses a session made of a whole class, keeping its scores for the grade.
Result<AnalysedClass> analyse_keeping_scores(Result<ExamSession> made) {
    if (!made.ok())
        return failure(made.error());
    ExamSession& session = made.value();
    // Keeping the scores costs memory for each class, but grade_row reads them after the analysis
    // is over.
    if (const Status analysed = session.analyse_whole_class(ExamSession::ScoresAfterAnalysis::kept);
        !analysed.ok())
        return failure(analysed.error());
    return success(AnalysedClass{std::move(session)});
}

// Analyses the scores of many classes as one class, as `analyse` analyses one.
Result<AnalysedClass> analyse_columns(const QStringList& full_mark_texts,
                                      std::vector<std::vector<double>> columns) {
    // Slot 0 of a column holds no student, so a column of 79 entries means 78 students; without
    // columns the count is 0.
    const int students = columns.empty() ? 0 : int(columns[0].size()) - 1;
    return analyse_keeping_scores(
        ExamSession::from_columns(full_mark_texts, std::move(columns), students));
}

} // namespace

Result<AnalysedClass> analyse_class_file(const QString& path) {
    Result<QByteArray> file = read_score_file_bytes(path, score_file_size_limit);
    if (!file.ok())
        return failure(file.error());
    return analyse_keeping_scores(
        ExamSession::from_whole_file(std::move(file).value(), std::nullopt));
}

Result<AnalysedClass> analyse_class_sheet(const QString& path, const QString& sheet) {
    GradeSheetOptions options;
    options.sheet = sheet;
    Result<GradeSheet> read = read_grade_sheet(path, options);
    if (!read.ok())
        return failure(read.error());
    GradeSheet& grades = read.value();
    // The session takes its full marks from the sheet alone here, so a sheet without them is
    // refused before any analysis.
    if (grades.full_mark_texts.isEmpty())
        return failure(QStringLiteral("成绩表“%1”，工作表“%2”：没有满分行，无法得知各题的满分。")
                           .arg(path, grades.sheet_name));
    return analyse_keeping_scores(ExamSession::from_grade_sheet(std::move(grades), std::nullopt));
}

SummaryRow refused_row(const QString& name, const QString& reason) {
    SummaryRow row;
    row.name = name;
    row.note = reason;
    row.refused = true;
    return row;
}

SummaryRow summary_row(const QString& name, const AnalysedClass& analysed) {
    const ExamState& exam = analysed.session.exam();
    // The student count divides both rates: with 50 students and 5 fails the pass rate is 45 / 50
    // = 0.9.
    const int n = exam.students();
    const ExtendedStatistics& extended = analysed.session.extended();

    SummaryRow row;
    row.name = name;
    row.students = n;
    row.mean_total = exam.mean_total;
    row.standard_deviation = extended.sd_total;
    row.median = shown_single(exam.median);
    row.max_total = exam.max_total.value();
    row.min_total = exam.min_total.value();
    row.fail_count = exam.fail_count;
    // Every student either passes or fails.
    row.pass_rate = double(n - exam.fail_count) / n;
    row.excellent_rate = double(exam.excellent_count) / n;
    row.reliability = exam.reliability.value();
    row.paper_difficulty = exam.paper_difficulty.value();
    row.paper_discrimination = exam.paper_discrimination.value();
    row.sem = extended.sem;
    row.skewness_g1 = extended.skewness_g1;
    row.kurtosis_g2 = extended.kurtosis_g2;
    row.difficulty = values_of(exam.difficulty);
    row.discrimination = values_of(exam.discrimination);
    // One flag per question, in question order; which kinds of flag were raised is dropped here.
    for (const std::vector<ItemFlag>& flags : extended.flags)
        row.flagged.push_back(!flags.empty());
    return row;
}

std::optional<SummaryRow> grade_row(const std::vector<const AnalysedClass*>& classes,
                                    const QStringList& names) {
    // The paper most classes sat; the earliest of equally common ones.
    const AnalysedClass* paper = nullptr;
    int most = 0;
    for (const AnalysedClass* c : classes) {
        if (!c)
            continue;
        // A class also counts itself, so sharing is at least 1 and a paper is found whenever one
        // class is not null. Each class is compared with all the others, so the work grows with
        // the square of the class count.
        int sharing = 0;
        for (const AnalysedClass* other : classes)
            sharing += other && same_paper(*c, *other);
        // The strict comparison settles ties: for papers A, B, B, A the first A reaches 2, and B
        // with 2 does not displace it.
        if (sharing > most) {
            most = sharing;
            paper = c;
        }
    }
    if (!paper)
        return std::nullopt;

    const std::vector<std::vector<double>>& paper_scores = paper->session.exam().scores;
    // Each column starts with one filler entry for slot 0, the layout analyse_columns counts on.
    // Classes of 40 and 38 students then give columns of 79 entries.
    std::vector<std::vector<double>> columns(paper_scores.size(), std::vector<double>(1, 0.0));
    QStringList left_out;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const AnalysedClass* c = classes[i];
        if (!c)
            continue;
        if (!same_paper(*c, *paper)) {
            left_out << names[qsizetype(i)];
            continue;
        }
        // Skipping slot 0 keeps the filler of each class out of the joined scores. Every column
        // receives the classes in the same order, so one index still means one student across all
        // questions.
        for (std::size_t q = 0; q < columns.size(); ++q)
            columns[q].insert(columns[q].end(), c->session.exam().scores[q].begin() + 1,
                              c->session.exam().scores[q].end());
    }
    Result<AnalysedClass> grade =
        analyse_columns(paper->session.confirmed_full_mark_texts(), std::move(columns));
    // A failed joint analysis still gives a row, marked refused with its reason; nullopt is kept
    // for the case of no analysed class.
    if (!grade.ok())
        return refused_row(grade_row_name, grade.error());
    SummaryRow row = summary_row(grade_row_name, grade.value());
    if (!left_out.isEmpty())
        row.note = QStringLiteral("未计入题数或满分不同的班级：%1").arg(left_out.join(u'、'));
    return row;
}

} // namespace quorvel
