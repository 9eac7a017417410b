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

#include <cstdlib>
#include <numeric>
#include <optional>
#include <unistd.h>

namespace quorvel {

namespace {

// What became of one class.
struct ClassOutcome {
    SummaryRow row;
    std::optional<AnalysedClass> analysed; // kept for the grade's row
    bool refused = false;
    bool write_failed = false;
};

// Runs `report`'s own code for the class into folder; its messages are the
// reason when it fails, and its status tells a refusal from a failed write.
struct ReportRun {
    int status = 0;
    QString messages;
};

ReportRun run_report_into(const BatchOptions& options, const BatchClass& c, const QString& folder) {
    ReportOptions report;
    report.analysis.score_file = c.path;
    report.analysis.course_name = options.course_name;
    report.analysis.class_name = c.name;
    report.analysis.teacher = options.teacher;
    report.analysis.exam_time = options.exam_time;
    report.out_folder = folder;
    report.template_file = options.template_file;

    ReportRun run;
    char* listed = nullptr;
    std::size_t listed_size = 0;
    char* errors = nullptr;
    std::size_t errors_size = 0;
    std::FILE* out = open_memstream(&listed, &listed_size);
    std::FILE* err = open_memstream(&errors, &errors_size);
    if (!out || !err) {
        run.status = batch_output_failed;
        run.messages = QStringLiteral("内存不足。");
    } else {
        run.status = run_report(report, out, err);
    }
    if (out)
        std::fclose(out);
    if (err)
        std::fclose(err);
    if (run.messages.isEmpty() && errors) {
        QStringList lines = QString::fromUtf8(errors, qsizetype(errors_size))
                                .remove(QStringLiteral("quorvel-cli: "))
                                .split(u'\n', Qt::SkipEmptyParts);
        run.messages = lines.join(QStringLiteral("；"));
    }
    std::free(listed);
    std::free(errors);
    return run;
}

QString joined(const QString& first, const QString& second) {
    if (first.isEmpty())
        return second;
    return second.isEmpty() ? first : first + QStringLiteral("；") + second;
}

ClassOutcome run_class(const BatchOptions& options, const BatchClass& c) {
    ClassOutcome outcome;
    Result<AnalysedClass> analysed =
        c.sheet.isEmpty() ? analyse_class_file(c.path)
                          : failure(QStringLiteral("不能读取工作表“%1”。").arg(c.sheet));
    if (!analysed.ok()) {
        outcome.row = refused_row(c.name, joined(analysed.error(), c.note));
        outcome.refused = true;
        return outcome;
    }
    outcome.row = summary_row(c.name, analysed.value());
    outcome.row.note = c.note;
    outcome.analysed = std::move(analysed).value();

    ReportRun report;
    const Status written = write_class_folder(QDir(options.out_folder).filePath(c.name),
                                              [&](const QString& folder) -> Status {
                                                  report = run_report_into(options, c, folder);
                                                  if (report.status != 0)
                                                      return failure(report.messages);
                                                  return success();
                                              });
    if (!written.ok()) {
        outcome.refused = report.status == batch_refused;
        outcome.write_failed = !outcome.refused;
        outcome.row.note =
            joined(QStringLiteral("班级文件夹未能写入：%1").arg(written.error()), c.note);
    }
    return outcome;
}

// The progress line's word for a class.
QString progress_text(const ClassOutcome& outcome) {
    if (!outcome.refused && !outcome.write_failed)
        return QString();
    return outcome.row.note;
}

GradeSummary summary_of(std::vector<ClassOutcome>& outcomes) {
    GradeSummary summary;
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
    make_class_names_distinct(options.classes, {grade_summary_workbook_name.toString(),
                                                grade_summary_json_name.toString()});
    return success(std::move(options));
}

int run_batch(const BatchOptions& options, std::FILE* out, std::FILE* err) {
    const auto report = [err](const QString& message) {
        std::fprintf(err, "quorvel-cli: %s\n", message.toUtf8().constData());
    };
    const QString folder = options.out_folder;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        report(QStringLiteral("无法建立文件夹“%1”").arg(folder));
        return batch_output_failed;
    }

    // Each class is one task; its outcome goes to its own slot, so the
    // summary keeps the input order whatever finishes first.
    const std::size_t count = options.classes.size();
    const int total = int(count);
    std::vector<ClassOutcome> outcomes(count);
    std::vector<int> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    BatchProgress progress(err, total, ::isatty(fileno(err)) == 1);
    QThreadPool pool;
    pool.setMaxThreadCount(options.jobs);
    QtConcurrent::blockingMap(&pool, indices, [&](int i) {
        const BatchClass& c = options.classes[std::size_t(i)];
        ClassOutcome& outcome = outcomes[std::size_t(i)];
        outcome = run_class(options, c);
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
    outcomes.clear();

    const QString workbook = QDir(folder).filePath(grade_summary_workbook_name.toString());
    const QString json = QDir(folder).filePath(grade_summary_json_name.toString());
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
    if (std::fflush(out) != 0 || std::ferror(out)) {
        report(QStringLiteral("无法写出已写文件的清单"));
        failed = true;
    }
    if (refused)
        return batch_refused;
    return failed ? batch_output_failed : batch_ok;
}

} // namespace quorvel
