/*
 * Analyses many classes in parallel and compares them in a summary. parse_batch_options lists the
 * classes and makes their names distinct; run_batch finds the template, creates the output folder
 * and gives each class to run_class on a thread pool. Each task leaves a ClassOutcome in its own
 * slot, and once all tasks are done summary_of turns the slots into the GradeSummary that is
 * written as workbook and JSON. A class that is refused or cannot be written is recorded in its
 * outcome and does not stop the others.
 */
#include "analyzer/cli/batch_command.h"

#include "analyzer/cli/batch_progress.h"
#include "analyzer/cli/class_folder.h"
#include "analyzer/cli/class_summary.h"
#include "analyzer/cli/grade_summary_json.h"
#include "analyzer/cli/report_command.h"
#include "analyzer/core/office/grade_summary_workbook.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <unistd.h>

namespace quorvel {

namespace {

// What became of one class.
struct ClassOutcome {
    SummaryRow row;
    // Empty exactly when refused is set. A class whose folder could not be written still has it
    // and is still passed to grade_row().
    std::optional<AnalysedClass> analysed; // kept for the grade's row
    bool refused = false;
    bool write_failed = false;
};

// The messages a writer printed to a stream held in memory.
class CapturedStream {
  public:
    // open_memstream() keeps the addresses of m_text and m_size and updates both on a flush or
    // close.
    CapturedStream() : m_stream(open_memstream(&m_text, &m_size)) {}
    ~CapturedStream() {
        // Closing comes first, as fclose() may still write to the buffer. The buffer is the
        // caller's to free, and free() accepts null when the stream never opened.
        if (m_stream)
            std::fclose(m_stream);
        std::free(m_text);
    }
    // A copy would close the same stream and free the same buffer a second time.
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* stream() const { return m_stream; }
    // The lines printed, without the command's name, joined into one text.
    QString lines() {
        // The text and its size are valid only after a flush, so this has to come before they are
        // read.
        if (!m_stream || std::fflush(m_stream) != 0)
            return QString();
        // Two printed lines "quorvel-cli: a" and "quorvel-cli: b" become "a；b".
        return QString::fromUtf8(m_text, qsizetype(m_size))
            .remove(QStringLiteral("quorvel-cli: "))
            .split(u'\n', Qt::SkipEmptyParts)
            .join(QStringLiteral("；"));
    }

  private:
    // Declared before m_stream because members are initialised in this order; placed after it,
    // these two would overwrite what open_memstream() had stored.
    char* m_text = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_stream;
};

// The class's documents as `report` writes them, by its own code, into the
// private folder that becomes target; the messages it prints, naming the
// target, are the reason when a file is not written.
Status write_documents(ExamSession& session, const QString& template_path, const QString& folder,
                       const QString& target) {
    // What goes to listed is dropped; the text in errors is used only when writing fails.
    CapturedStream listed;
    CapturedStream errors;
    if (!listed.stream() || !errors.stream())
        return failure(QStringLiteral("内存不足。"));
    if (!write_report_files(session, template_path, folder, listed.stream(), errors.stream()))
        return failure(errors.lines().replace(folder, target));
    return success();
}

// Leaves out the separator when either text is empty: "a" and "" give "a", "a" and "b" give "a；b".
QString joined(const QString& first, const QString& second) {
    if (first.isEmpty())
        return second;
    return second.isEmpty() ? first : first + QStringLiteral("；") + second;
}

Result<AnalysedClass> analyse_batch_class(const BatchClass& c) {
    // A refusal found while listing wins, and the file is not read again. An empty sheet name
    // means the whole file.
    if (!c.refusal.isEmpty())
        return failure(c.refusal);
    if (!c.sheet.isEmpty())
        return analyse_class_sheet(c.path, c.sheet);
    return analyse_class_file(c.path);
}

// Called from several threads at once. It only reads its arguments and puts whatever goes wrong
// into the outcome it returns.
ClassOutcome run_class(const BatchOptions& options, const QString& template_path,
                       const BatchClass& c) {
    ClassOutcome outcome;
    Result<AnalysedClass> analysed = analyse_batch_class(c);
    if (!analysed.ok()) {
        // A refused class gets no folder. Its row gives the reason first, then the note about a
        // changed name.
        outcome.row = refused_row(c.name, joined(analysed.error(), c.note));
        outcome.refused = true;
        return outcome;
    }
    // The row must be taken before analysed is moved from below.
    outcome.row = summary_row(c.name, analysed.value());
    outcome.row.note = c.note;
    outcome.analysed = std::move(analysed).value();

    // Refers to the session inside outcome, so it can be taken only after the move has filled
    // outcome.analysed.
    ExamSession& session = outcome.analysed->session;
    session.set_course_texts({options.course_name, c.name, options.teacher, options.exam_time});
    const QString target = QDir(options.out_folder).filePath(c.name);
    const Status written = write_class_folder(target, [&](const QString& folder) {
        return write_documents(session, template_path, folder, target);
    });
    if (!written.ok()) {
        outcome.write_failed = true;
        // Only the note is replaced; the figures in the row stay, since the analysis itself
        // succeeded.
        outcome.row.note =
            joined(QStringLiteral("班级文件夹未能写入：%1").arg(written.error()), c.note);
    }
    return outcome;
}

// What the progress shows for a class: nothing when all went well,
// otherwise why not.
QString progress_text(const ClassOutcome& outcome) {
    // The note of a renamed class that went well is not shown as progress; it stays in the summary
    // row.
    if (!outcome.refused && !outcome.write_failed)
        return QString();
    return outcome.row.note;
}

GradeSummary summary_of(const std::vector<ClassOutcome>& outcomes) {
    GradeSummary summary;
    // Pointers into outcomes, which must stay unchanged until grade_row() returns. A refused class
    // gives null, so that index i means the same class here and in names.
    std::vector<const AnalysedClass*> analysed;
    QStringList names;
    for (const ClassOutcome& outcome : outcomes) {
        summary.classes.push_back(outcome.row);
        analysed.push_back(outcome.analysed ? &*outcome.analysed : nullptr);
        names << outcome.row.name;
    }
    summary.grade = grade_row(analysed, names);
    return summary;
}

} // namespace

QString batch_usage() {
    // Indented and without "usage:", so that it lines up under the text of cli_usage().
    return QStringLiteral(
        "       quorvel-cli batch INPUT... --out DIR [--course TEXT] [--teacher TEXT]\n"
        "                         [--time TEXT] [--template FILE] [--jobs N]\n");
}

Result<BatchOptions> parse_batch_options(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption course(QStringLiteral("course"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption teacher(QStringLiteral("teacher"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption time(QStringLiteral("time"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption report_template(QStringLiteral("template"), QString(),
                                             QStringLiteral("FILE"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), QString(), QStringLiteral("N"));
    parser.addOptions({out, course, teacher, time, report_template, jobs});
    // The parser takes the first argument for the program's name.
    if (!parser.parse(QStringList{QStringLiteral("batch")} + arguments))
        return failure(parser.errorText());

    BatchOptions options;
    options.out_folder = parser.value(out);
    if (options.out_folder.isEmpty())
        return failure(QStringLiteral("没有给出输出文件夹（--out DIR）"));
    // An empty template_file stands for the default lookup, so a value given as empty is refused
    // and not taken for that.
    if (parser.isSet(report_template) && parser.value(report_template).isEmpty())
        return failure(QStringLiteral("--template 后面没有文件名"));
    options.template_file = parser.value(report_template);
    options.course_name = parser.value(course);
    options.teacher = parser.value(teacher);
    options.exam_time = parser.value(time);
    options.jobs = QThread::idealThreadCount();
    if (parser.isSet(jobs)) {
        const QString text = parser.value(jobs);
        bool whole = !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                                    [](QChar c) { return c >= u'0' && c <= u'9'; });
        // toInt() reuses whole as its success flag, so a number too large for int, such as
        // 99999999999, is refused just like "4x".
        const int n = whole ? text.toInt(&whole) : 0;
        if (!whole || n < 1 || n > 1024)
            return failure(QStringLiteral("--jobs 需要 1 到 1024 之间的整数"));
        options.jobs = n;
    }

    const QStringList inputs = parser.positionalArguments();
    if (inputs.isEmpty())
        return failure(QStringLiteral("没有给出成绩文件或文件夹"));
    Result<std::vector<BatchClass>> classes = list_batch_classes(inputs);
    if (!classes.ok())
        return failure(classes.error());
    options.classes = std::move(classes).value();
    // The class folders lie beside the two summary files, so those names count as taken from the
    // start.
    make_class_names_distinct(options.classes, {grade_summary_workbook_name.toString(),
                                                grade_summary_json_name.toString()});
    return success(std::move(options));
}

int run_batch(const BatchOptions& options, std::FILE* out, std::FILE* err) {
    const auto report = [err](const QString& message) {
        std::fprintf(err, "quorvel-cli: %s\n", message.toUtf8().constData());
    };
    // Without a template no class can have its report, so nothing is written.
    const Result<QString> found = find_template(options.template_file);
    if (!found.ok()) {
        report(found.error());
        return batch_refused;
    }
    const QString folder = options.out_folder;
    // mkpath() also succeeds for a folder that is already there, so a batch can write into an
    // existing one.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        report(QStringLiteral("无法建立文件夹“%1”").arg(folder));
        return batch_output_failed;
    }

    // Each class is one task; its outcome goes to its own slot, so the
    // summary keeps the input order whatever finishes first.
    const std::size_t count = options.classes.size();
    const int total = int(count);
    // Sized before the tasks start and not resized while they run, so references to the slots stay
    // valid and the slots need no lock.
    std::vector<ClassOutcome> outcomes(count);
    std::vector<int> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    BatchProgress progress(err, total, ::isatty(fileno(err)) == 1);
    QThreadPool pool;
    pool.setMaxThreadCount(options.jobs);
    // Blocks until all tasks have returned. That lets the lambda capture locals by reference and
    // the code below read outcomes without a lock.
    QtConcurrent::blockingMap(&pool, indices, [&](int i) {
        const BatchClass& c = options.classes[std::size_t(i)];
        ClassOutcome& outcome = outcomes[std::size_t(i)];
        outcome = run_class(options, found.value(), c);
        progress.class_done(c.name, progress_text(outcome));
    });
    progress.finish();

    bool refused = false;
    bool failed = false;
    for (const ClassOutcome& outcome : outcomes) {
        refused = refused || outcome.refused;
        failed = failed || outcome.write_failed;
    }
    const GradeSummary summary = summary_of(outcomes);
    // Frees the analysed sessions before the summaries are written. It must come after
    // summary_of(), which reads them through pointers.
    outcomes.clear();

    const QString workbook = QDir(folder).filePath(grade_summary_workbook_name.toString());
    const QString json = QDir(folder).filePath(grade_summary_json_name.toString());
    // Both files are written while this list is built, before the loop body first runs, so a
    // failed workbook does not keep the JSON from being written.
    for (const auto& [path, written] :
         {std::pair{workbook, write_grade_summary_workbook(summary, workbook)},
          std::pair{json, write_grade_summary_json(summary, json)}}) {
        if (written.ok()) {
            std::fprintf(out, "%s\n", path.toUtf8().constData());
        } else {
            report(QStringLiteral("未能写入 %1：%2").arg(path, written.error()));
            failed = true;
        }
    }
    // The output may be buffered, so a full disk can show up as late as this flush.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        report(QStringLiteral("无法写出已写文件的清单"));
        failed = true;
    }
    // A refused class outweighs a failed write: with both, the status is batch_refused.
    if (refused)
        return batch_refused;
    return failed ? batch_output_failed : batch_ok;
}

} // namespace quorvel
