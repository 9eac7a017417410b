/*
 * Turns one class's score file into a folder of office documents and chart pictures.
 * parse_report_options splits the arguments between this command and the analyse command's reader.
 * run_report then analyses the class, loads the optional cause text and settles the template, and
 * only after that creates the folder and calls write_report_files. A document that fails does not
 * stop the ones after it: each outcome goes through one ReportWriter, whose failure flag becomes
 * the return value and then the exit status.
 */
#include "analyzer/cli/report_command.h"

#include "analyzer/core/cause/cause_file.h"
#include "analyzer/core/charts/chart_painter.h"
#include "analyzer/core/charts/histogram_chart.h"
#include "analyzer/core/charts/line_chart.h"
#include "analyzer/core/office/chart_workbook.h"
#include "analyzer/core/office/grade_workbook.h"
#include "analyzer/core/office/report_document.h"
#include "analyzer/core/office/report_file_name.h"
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/core/stats/band_counts.h"
#include "common/whole_file.h"
#include "platform/registry/registry.h"
#include "platform/sheet/chart_renderer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace quorvel {

namespace {

// Moves a finished file over the target, replacing an older file (or a link)
// of that name in one step; both lie in the same folder tree, so nothing is
// copied.
QString move_into_place(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return write_error_reason(errno, to, QFileInfo(from).size());
    // The empty string stands for success, the same convention ReportWriter::note() reads.
    return {};
}

// Writes the files and says what became of each.
class ReportWriter {
  public:
    ReportWriter(const QString& folder, std::FILE* out, std::FILE* err)
        : m_folder(folder), m_out(out), m_err(err) {}

    QString target(QStringView name) const { return QDir(m_folder).filePath(name.toString()); }

    // Notes the outcome for the file: error empty means written.
    void note(const QString& path, const QString& error) {
        if (error.isEmpty()) {
            std::fprintf(m_out, "%s\n", path.toUtf8().constData());
            return;
        }
        // Paths and reasons go out as UTF-8 whatever the locale, on out as well as on err.
        std::fprintf(m_err, "quorvel-cli: 未能写入 %s：%s\n", path.toUtf8().constData(),
                     error.toUtf8().constData());
        // Never reset, so one failure among several written files still makes the whole run count
        // as failed.
        m_failed = true;
    }
    bool failed() const { return m_failed; }

  private:
    QString m_folder;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_failed = false;
};

} // namespace

QString report_usage() {
    return QStringLiteral(
        "       quorvel-cli report SCOREFILE --out DIR [--students N] [--course TEXT]\n"
        "                          [--class TEXT] [--teacher TEXT] [--time TEXT]\n"
        "                          [--cause-file FILE] [--template FILE]\n");
}

Result<ReportOptions> parse_report_options(const QStringList& arguments) {
    ReportOptions options;
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption cause(QStringLiteral("cause-file"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption report_template(QStringLiteral("template"), QString(),
                                             QStringLiteral("FILE"));
    // Declared here only so that this parser accepts them and knows they take a value; their
    // contents are not examined in this function.
    const QStringList shared = {QStringLiteral("students"), QStringLiteral("course"),
                                QStringLiteral("class"), QStringLiteral("teacher"),
                                QStringLiteral("time")};
    parser.addOptions({out, cause, report_template});
    for (const QString& name : shared)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("TEXT")));
    // The parser takes the first argument for the program's name.
    if (!parser.parse(QStringList{QStringLiteral("report")} + arguments))
        return failure(parser.errorText());
    // The options the two commands share are checked by the analyse
    // command's own reader, so both take them alike.
    QStringList analysis = {QStringLiteral("--")};
    // The "--" ends the options for the second parser, so a score file whose name begins with a
    // dash is still read as a file name.
    analysis += parser.positionalArguments();
    // Prepending keeps the options in front of the "--". For example, `SCORES --students 40 --out
    // d` is handed on as `--students=40 -- SCORES`. Options that were not given are left out, so
    // the other reader sees them as absent rather than empty.
    for (const QString& name : shared)
        if (parser.isSet(name))
            analysis.prepend(QStringLiteral("--%1=%2").arg(name, parser.value(name)));
    const Result<AnalyseOptions> analysed = parse_analyse_options(analysis);
    if (!analysed.ok())
        return failure(analysed.error());
    options.analysis = analysed.value();
    // An option that was not given has an empty value, so this one test catches both a missing
    // --out and an empty one.
    options.out_folder = parser.value(out);
    if (options.out_folder.isEmpty())
        return failure(QStringLiteral("没有给出输出文件夹（--out DIR）"));
    // An empty cause_file or template_file later means "not given", so an option given with an
    // empty value has to be refused here or it would be silently ignored.
    if (parser.isSet(cause) && parser.value(cause).isEmpty())
        return failure(QStringLiteral("--cause-file 后面没有文件名"));
    if (parser.isSet(report_template) && parser.value(report_template).isEmpty())
        return failure(QStringLiteral("--template 后面没有文件名"));
    options.cause_file = parser.value(cause);
    options.template_file = parser.value(report_template);
    return success(options);
}

Result<QString> find_template(const QString& given) {
    if (!given.isEmpty()) {
        if (QFileInfo(given).isFile())
            return success(given);
        return failure(QStringLiteral("找不到报告模板“%1”。").arg(given));
    }
    QString path =
        find_report_template(installation_folder_from_registry(), QDir::currentPath(), nullptr);
    // The program's own folder is a fallback, tried only when the first lookup found nothing.
    if (path.isEmpty())
        path = find_report_template(QCoreApplication::applicationDirPath(), QString(), nullptr);
    if (path.isEmpty())
        return failure(
            QStringLiteral("找不到报告模板“%1”：安装文件夹、当前文件夹和程序所在文件夹中都没有。")
                .arg(report_template_name));
    return success(path);
}

// Each document is noted exactly once, under its final path, whether it was written or not. The
// exam must already hold its cause text, because the report's texts are taken from the session
// here.
bool write_report_files(ExamSession& session, const QString& template_path, const QString& folder,
                        std::FILE* out, std::FILE* err) {
    ExamState& exam = session.exam();
    // Private work space inside the folder: files made there are moved into
    // place only when complete, and whatever is left goes with it.
    QTemporaryDir work(QDir(folder).filePath(QStringLiteral(".quorvel-XXXXXX")));
    // Without the work space none of the documents is attempted, so the message names the folder
    // instead of a single file.
    if (!work.isValid()) {
        std::fprintf(err, "quorvel-cli: %s\n",
                     QStringLiteral("无法在文件夹“%1”中写入文件：%2")
                         .arg(folder, work.errorString())
                         .toUtf8()
                         .constData());
        return false;
    }
    ReportWriter writer(folder, out, err);

    // The pictures at the size of the window's picture boxes, in the
    // window's starting colours. The bands are recorded as the window's
    // drawing records them, for the chart workbook.
    record_band_counts(exam);
    const ChartSettings settings;
    const QImage histogram = paint_chart(
        histogram_display_list(exam, settings),
        chart_pixel_size(histogram_picture_width_twips, histogram_picture_height_twips));
    const QImage line_chart = paint_chart(
        line_chart_display_list(exam, settings),
        chart_pixel_size(line_chart_picture_width_twips, line_chart_picture_height_twips));

    // The report, holding the drawn histogram as the window's report does.
    const QString report_target = writer.target(report_file_name(exam.course_name));
    ReportInputs inputs;
    inputs.template_path = template_path;
    // The picture is only an ingredient of the report, so it lives in the work space and is
    // removed with it when this function returns.
    inputs.picture_path = work.filePath(QStringLiteral("report.bmp"));
    inputs.texts = session.report_texts();
    const QString picture_error = save_bitmap(histogram, inputs.picture_path);
    // Without its picture the report is not built at all, and the failure is noted against the
    // report, the file the user will find missing.
    if (!picture_error.isEmpty()) {
        writer.note(report_target, QStringLiteral("直方图无法写入：%1").arg(picture_error));
    } else if (ReportBuild build = make_report(inputs); !build.ok()) {
        writer.note(report_target, build.error());
    } else {
        // error_string() is read only after save() has returned false, so it describes that save.
        writer.note(report_target,
                    build.value()->save(report_target) ? QString() : build.value()->error_string());
    }

    // The workbooks refuse a name that is taken, so they are written into
    // the work space and then replace any older file.
    const QString grade_target = writer.target(grade_workbook_file_name);
    const QString grade_made = work.filePath(grade_workbook_file_name.toString());
    const Result<QString> grades = session.write_grade_workbook(grade_made);
    // The move happens only once the workbook was made; otherwise an older file at the target
    // stays as it was.
    writer.note(grade_target,
                grades.ok() ? move_into_place(grade_made, grade_target) : grades.error());

    const QString chart_target = writer.target(chart_workbook_file_name);
    const QString chart_made = work.filePath(chart_workbook_file_name.toString());
    // The second path is a scratch picture in the work space, separate from the two pictures
    // delivered below.
    const ChartOutcome chart =
        session.write_chart_workbook(chart_made, work.filePath(QStringLiteral("chart.bmp")));
    writer.note(chart_target,
                chart.workbook_written ? move_into_place(chart_made, chart_target) : chart.error);

    // The pairs hold pointers to the images painted above, so both must stay alive through the
    // loop.
    for (const auto& [image, name] : {std::pair{&histogram, histogram_picture_file_name},
                                      std::pair{&line_chart, line_chart_picture_file_name}}) {
        const QString target = writer.target(name);
        writer.note(target, save_bitmap(*image, target));
    }

    return !writer.failed();
}

// Checks run from input to output, and the first failure decides the status. Up to the creation of
// the folder the only output is a message on err.
int run_report(const ReportOptions& options, std::FILE* out, std::FILE* err) {
    const auto report = [err](const QString& message) {
        std::fprintf(err, "quorvel-cli: %s\n", message.toUtf8().constData());
    };

    // Everything that is read comes first, so that a refused input writes nothing.
    Result<ExamSession> analysis = analyse_class(options.analysis);
    if (!analysis.ok()) {
        report(analysis.error());
        return analyse_refused;
    }
    // A reference into analysis, which owns the session; the cause text set through exam below
    // therefore reaches the documents.
    ExamSession& session = analysis.value();
    ExamState& exam = session.exam();
    if (!options.cause_file.isEmpty()) {
        const Result<QString> cause = read_cause_file(options.cause_file);
        if (!cause.ok()) {
            report(
                QStringLiteral("未能读取原因分析“%1”：%2").arg(options.cause_file, cause.error()));
            return analyse_refused;
        }
        exam.cause_text = cause.value();
    }
    // Looked up before the folder is made, so a missing template does not leave an empty folder
    // behind.
    const Result<QString> found = find_template(options.template_file);
    if (!found.ok()) {
        report(found.error());
        return analyse_refused;
    }

    const QString folder = options.out_folder;
    // mkpath also succeeds for a folder that already exists, so the command can be run again into
    // the same one.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        report(QStringLiteral("无法建立文件夹“%1”").arg(folder));
        return analyse_output_failed;
    }
    const bool written = write_report_files(session, found.value(), folder, out, err);
    // The list of written files is buffered and its fprintf results are not checked, so a full
    // disk or closed pipe may show only here: fflush reports what was still pending, ferror what
    // failed earlier.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        report(QStringLiteral("无法写出已写文件的清单"));
        return analyse_output_failed;
    }
    return written ? analyse_ok : analyse_output_failed;
}

} // namespace quorvel
