#include "platform/sheet/workbook_reader.h"

#include "tests/support/command_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// `quorvel-cli batch` run as a process on small classes: the class folders,
// the comparison workbook and its JSON against `quorvel-cli analyse` of each
// class and of the classes put together, broken and odd classes, names,
// options, and a disk that fills up.
class TstCliBatch : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void classes_compared_with_analyse();
    void class_folder_is_what_report_writes();
    void grade_sheets();
    void order_does_not_depend_on_jobs();
    void progress_bar_on_a_terminal();
    void class_names_data();
    void class_names();
    void no_template();
    void folder_not_written();
    void older_folder_replaced();
    void teacher_files_kept_when_they_cannot_move();
    void full_disk();
    void usage_errors_data();
    void usage_errors();

  private:
    struct Run {
        int status = -1;
        QStringList out;
        QString err;
        QByteArray stdout_bytes;
    };
    Run run_cli(const QStringList& arguments) const;
    // Runs a shell command on a terminal of its own (script(1)).
    Run run_script(const QString& command) const;
    Run run_batch(const QStringList& inputs, const QString& out,
                  const QStringList& more = {}) const;
    QString dir(const QString& name) const { return m_scratch->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_scratch;
};

namespace {

const QString report_template = QStringLiteral(QUORVEL_APP_DIR "/Quorvel表.docx");

// A score file as the entry window saves it, in UTF-8 (which the reader
// takes as well as GB18030): the full marks, then one line per student.
QByteArray score_file(const QStringList& full_marks, const QList<QStringList>& students) {
    QByteArray bytes = QStringLiteral("试卷各题满分为：").toUtf8();
    for (const QString& mark : full_marks)
        bytes += mark.toUtf8() + ';';
    bytes += "\r\n";
    int n = 0;
    for (const QStringList& scores : students) {
        for (const QString& score : scores)
            bytes += score.toUtf8().rightJustified(4) + ',';
        bytes += QByteArray::number(++n).rightJustified(4, ' ') + "\r\n";
    }
    return bytes;
}

// The student lines of a score file, header left out.
QByteArray student_lines(const QByteArray& file) {
    return file.mid(file.indexOf('\n') + 1);
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

const QStringList class_files = {QStringLiteral("book1.xlsx"), QStringLiteral("book2.xlsx"),
                                 QStringLiteral("成绩折线.bmp"), QStringLiteral("数学Quorvel.docx"),
                                 QStringLiteral("频数分布.bmp")};

// The classes of the main batch: two of one paper, one of another paper,
// and one that is no score file.
const QByteArray class_one = score_file({"40", "40", "20"}, {{"40.1", "40.2", "0"},
                                                             {"38", "39", "18"},
                                                             {"30", "20", "10"},
                                                             {"20", "15.5", "10"},
                                                             {"40.2", "40.1", "0"},
                                                             {"12", "33", "19.5"}});
const QByteArray class_two =
    score_file({"40", "40", "20"},
               {{"35", "36", "17"}, {"10", "12", "3"}, {"39.5", "38", "20"}, {"25", "30", "11"}});
const QByteArray other_paper =
    score_file({"50", "50"}, {{"45", "40"}, {"20", "31"}, {"33", "33.5"}});
const QByteArray broken = "no header here\r\n1,2,3\r\n";

QJsonObject json_of(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

// A summary figure equals the analysis's: JSON numbers both printed at full
// precision, so exactly.
void compare_figure(const QJsonValue& summary, const QJsonValue& analysis, const char* what) {
    QVERIFY2(summary.isDouble() == analysis.isDouble(), what);
    if (analysis.isDouble())
        QVERIFY2(summary.toDouble() == analysis.toDouble(),
                 qPrintable(QStringLiteral("%1: %2 against %3")
                                .arg(QLatin1String(what))
                                .arg(summary.toDouble(), 0, 'g', 17)
                                .arg(analysis.toDouble(), 0, 'g', 17)));
}

// The rate texts analyse prints, e.g. "83.33%", from a share.
QString rate_text(double share) {
    return QString::number(share * 100, 'f', 2).remove(QRegularExpression(QStringLiteral("0$"))) +
           u'%';
}

// A number cell of a saved sheet; NaN when the cell is no number.
double number_at(const std::map<CellRef, SavedCell>& cells, int row, int column) {
    const auto cell = cells.find({row, column});
    return cell == cells.end() || !cell->second.value.is_number() ? std::nan("")
                                                                  : cell->second.value.number;
}

QString text_at(const std::map<CellRef, SavedCell>& cells, int row, int column) {
    const auto cell = cells.find({row, column});
    return cell == cells.end() ? QString() : cell->second.value.text;
}

// The comparison workbook stores every digit of its numbers.
bool same_stored(double stored, double value) {
    return stored == value;
}

// A class's row of the JSON summary holds the figures `analyse` prints
// for that class.
void compare_with_analysis(const QJsonObject& row, const QJsonObject& a) {
    QCOMPARE(row[u"refused"_s].toBool(), false);
    QCOMPARE(row[u"student_count"_s], a[u"student_count"_s]);
    QCOMPARE(row[u"fail_count"_s], a[u"fail_count"_s]);
    for (const char* key : {"mean_total", "median", "max_total", "min_total", "reliability",
                            "paper_difficulty", "paper_discrimination"})
        compare_figure(row[QLatin1String(key)], a[QLatin1String(key)], key);
    QCOMPARE(rate_text(row[u"pass_rate"_s].toDouble()), a[u"pass_rate"_s].toString());
    QCOMPARE(rate_text(row[u"excellent_rate"_s].toDouble()), a[u"excellent_rate"_s].toString());
    QCOMPARE(row[u"difficulty"_s], a[u"difficulty"_s]);
    QCOMPARE(row[u"discrimination"_s], a[u"discrimination"_s]);
    if (a.contains(u"extended"_s)) {
        const QJsonObject e = a[u"extended"_s].toObject();
        for (const char* key : {"sd_total", "sem", "skewness_g1", "kurtosis_g2"})
            compare_figure(row[QLatin1String(key)], e[QLatin1String(key)], key);
        const QJsonArray flags = e[u"flags"_s].toArray();
        QCOMPARE(row[u"flagged"_s].toArray().size(), flags.size());
        for (qsizetype k = 0; k < flags.size(); ++k)
            QCOMPARE(row[u"flagged"_s].toArray()[k].toBool(), !flags[k].toArray().isEmpty());
    }
}

} // namespace

TstCliBatch::Run TstCliBatch::run_cli(const QStringList& arguments) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_scratch->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_scratch->path());
    process.start(QStringLiteral(QUORVEL_CLI), arguments);
    const CommandRun finished = finish_command(process);
    return {finished.status, finished.out_lines(), finished.err, finished.out};
}

TstCliBatch::Run TstCliBatch::run_script(const QString& command) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, dir(u"config"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_scratch->path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(u"script"_s, {u"-qfec"_s, command, u"/dev/null"_s});
    const CommandRun finished = finish_command(process);
    Run run;
    run.status = finished.status;
    run.stdout_bytes = finished.out;
    return run;
}

TstCliBatch::Run TstCliBatch::run_batch(const QStringList& inputs, const QString& out,
                                        const QStringList& more) const {
    return run_cli(QStringList{QStringLiteral("batch")} + inputs +
                   QStringList{QStringLiteral("--out"), out, QStringLiteral("--course"),
                               QStringLiteral("数学"), QStringLiteral("--template"),
                               report_template} +
                   more);
}

void TstCliBatch::init() {
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
}

// Four classes: two of one paper, one of another, one broken. Each class row
// is what `analyse` gives for that class, the grade's row what it gives for
// the two classes of the shared paper in one file; the broken class is a
// row with analyse's reason and has no folder; the exit status says a class
// was refused.
void TstCliBatch::classes_compared_with_analyse() {
    const QString in = dir(QStringLiteral("in"));
    QVERIFY(write_file(in + u"/1一班.txt"_s, class_one));
    QVERIFY(write_file(in + u"/2二班.txt"_s, class_two));
    QVERIFY(write_file(in + u"/3三班.txt"_s, other_paper));
    QVERIFY(write_file(in + u"/4坏班.txt"_s, broken));
    QVERIFY(write_file(in + u"/说明.doc"_s, "not an input"));
    // An earlier run's summary in the folder is no class.
    QVERIFY(write_file(in + u"/年级汇总.xlsx"_s, "an earlier summary"));
    const QString both = dir(QStringLiteral("both.txt"));
    QVERIFY(write_file(both, class_one + student_lines(class_two)));

    const QString out = dir(QStringLiteral("out"));
    const Run run = run_batch({in}, out, {QStringLiteral("--jobs"), QStringLiteral("3")});
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, (QStringList{out + u"/年级汇总.xlsx"_s, out + u"/年级汇总.json"_s}));
    // Not a terminal: one line per class as it finishes.
    QCOMPARE(run.err.count(u'\n'), 4);
    QVERIFY2(run.err.contains(QStringLiteral("4坏班：")), qPrintable(run.err));

    QCOMPARE(entries(out),
             (QStringList{QStringLiteral("1一班"), QStringLiteral("2二班"), QStringLiteral("3三班"),
                          QStringLiteral("年级汇总.json"), QStringLiteral("年级汇总.xlsx")}));
    for (const QString& name : {u"1一班"_s, u"2二班"_s, u"3三班"_s})
        QCOMPARE(entries(out + u'/' + name), class_files);

    const QJsonObject summary = json_of(contents(out + u"/年级汇总.json"_s));
    const QJsonArray rows = summary[u"classes"_s].toArray();
    QCOMPARE(rows.size(), 4);
    const QStringList sources = {in + u"/1一班.txt"_s, in + u"/2二班.txt"_s, in + u"/3三班.txt"_s,
                                 in + u"/4坏班.txt"_s, both};
    QList<QJsonObject> compared = {rows[0].toObject(), rows[1].toObject(), rows[2].toObject(),
                                   rows[3].toObject(), summary[u"grade"_s].toObject()};

    WorkbookReader reader;
    QVERIFY2(reader.open(out + u"/年级汇总.xlsx"_s), qPrintable(reader.error_string()));
    QCOMPARE(reader.sheet_names(), (QStringList{u"班级对比"_s, u"题目对比"_s}));
    const auto cells = reader.cells(u"班级对比"_s);
    QVERIFY(cells);
    const QStringList headings = {
        u"班级"_s,   u"人数"_s,   u"平均分"_s, u"标准差"_s,     u"中位数"_s, u"最高分"_s,
        u"最低分"_s, u"及格率"_s, u"优秀率"_s, u"不及格人数"_s, u"信度"_s,   u"试卷难度"_s,
        u"区分度"_s, u"标准误"_s, u"偏度"_s,   u"峰度"_s,       u"说明"_s};
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(text_at(*cells, 0, c), headings[c]);
    // The class means as columns, the pass rates as a line on an axis of its own.
    const std::optional<SavedChart> chart = reader.chart(u"班级对比"_s);
    QVERIFY(chart);
    const QByteArray chart_xml = reader.part(chart->part_name);
    QVERIFY(chart_xml.contains("<c:barChart>") && chart_xml.contains("<c:lineChart>"));
    QVERIFY(chart_xml.contains("<c:axPos val=\"r\"/>"));
    const auto questions = reader.cells(u"题目对比"_s);
    QVERIFY(questions);

    for (int i = 0; i < compared.size(); ++i) {
        const QJsonObject row = compared[i];
        const int sheet_row = i + 1;
        const Run analysed = run_cli({QStringLiteral("analyse"), sources[i]});
        if (i == 3) {
            // The broken class: its reason is the one analyse gives.
            QCOMPARE(analysed.status, 2);
            QCOMPARE(row[u"refused"_s].toBool(), true);
            QCOMPARE(QStringLiteral("quorvel-cli: ") + row[u"note"_s].toString() + u'\n',
                     analysed.err);
            QCOMPARE(text_at(*cells, sheet_row, 0), QStringLiteral("4坏班"));
            QCOMPARE(text_at(*cells, sheet_row, 16), row[u"note"_s].toString());
            QVERIFY(std::isnan(number_at(*cells, sheet_row, 1)));
            continue;
        }
        QCOMPARE(analysed.status, 0);
        compare_with_analysis(row, json_of(analysed.stdout_bytes));
        if (QTest::currentTestFailed())
            return;

        // The workbook holds the same figures in number cells.
        const int r = i == 4 ? 5 : sheet_row;
        const std::pair<int, const char*> columns[] = {
            {1, "student_count"}, {2, "mean_total"},        {3, "sd_total"},
            {4, "median"},        {5, "max_total"},         {6, "min_total"},
            {7, "pass_rate"},     {8, "excellent_rate"},    {9, "fail_count"},
            {10, "reliability"},  {11, "paper_difficulty"}, {12, "paper_discrimination"},
            {13, "sem"},          {14, "skewness_g1"},      {15, "kurtosis_g2"}};
        for (const auto& [column, key] : columns) {
            const QJsonValue v = row[QLatin1String(key)];
            if (v.isDouble())
                QVERIFY2(same_stored(number_at(*cells, r, column), v.toDouble()), key);
            else
                QVERIFY2(std::isnan(number_at(*cells, r, column)), key);
        }
        const QJsonArray difficulty = row[u"difficulty"_s].toArray();
        for (qsizetype k = 0; k < difficulty.size(); ++k)
            QVERIFY(
                same_stored(number_at(*questions, r, 1 + 2 * int(k)), difficulty[k].toDouble()));
    }
    // The grade's row leaves out the class of the other paper and says so.
    QCOMPARE(text_at(*cells, 5, 0), QStringLiteral("全年级"));
    QVERIFY2(compared[4][u"note"_s].toString().contains(QStringLiteral("3三班")),
             qPrintable(compared[4][u"note"_s].toString()));
    QCOMPARE(compared[4][u"student_count"_s].toInt(), 10);
}

// A class's folder holds, byte for byte, what `quorvel-cli report` writes
// for that class with the same course texts.
void TstCliBatch::class_folder_is_what_report_writes() {
    const QString file = dir(u"in/一班.txt"_s);
    QVERIFY(write_file(file, class_one));
    const QStringList texts = {u"--teacher"_s, u"王老师"_s, u"--time"_s, u"2024年6月"_s};
    QCOMPARE(run_batch({file}, dir(u"batch"_s), texts).status, 0);
    const Run report =
        run_cli(QStringList{u"report"_s, file, u"--out"_s, dir(u"report"_s), u"--course"_s,
                            u"数学"_s, u"--class"_s, u"一班"_s, u"--template"_s, report_template} +
                texts);
    QCOMPARE(report.status, 0);
    QCOMPARE(entries(dir(u"report"_s)), class_files);
    for (const QString& name : class_files)
        QVERIFY2(contents(dir(u"batch/一班/"_s) + name) == contents(dir(u"report/"_s) + name),
                 qPrintable(name));
}

// A workbook of several sheets is a class per sheet, named by the sheet; a
// one-sheet file is a class named by its stem. A sheet without a 满分 row
// or with dates in it is refused; a sound sheet gives the figures `analyse`
// gives for the same scores in a score file.
void TstCliBatch::grade_sheets() {
    const QString fixtures = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/platform/sheet/fixtures/");
    const QString out = dir(u"out"_s);
    const Run run =
        run_batch({fixtures + u"openpyxl-class.xlsx"_s, fixtures + u"class.tsv"_s}, out);
    QCOMPARE(run.status, 2);
    QCOMPARE(entries(out),
             (QStringList{u"class"_s, u"一班"_s, u"年级汇总.json"_s, u"年级汇总.xlsx"_s}));
    QCOMPARE(entries(out + u"/一班"_s), class_files);
    const QJsonObject summary = json_of(contents(out + u"/年级汇总.json"_s));
    const QJsonArray rows = summary[u"classes"_s].toArray();
    QStringList names;
    QList<bool> refused;
    for (const QJsonValue& row : rows) {
        names << row[u"name"_s].toString();
        refused << row[u"refused"_s].toBool();
    }
    QCOMPARE(names, (QStringList{u"一班"_s, u"期中"_s, u"日期和逻辑值"_s, u"合并"_s, u"class"_s}));
    QCOMPARE(refused, (QList<bool>{false, true, true, true, false}));
    QVERIFY2(rows[1][u"note"_s].toString().contains(u"满分"_s),
             qPrintable(rows[1][u"note"_s].toString()));

    // Both sound sheets hold these scores.
    const QString same = dir(u"same.txt"_s);
    QVERIFY(
        write_file(same, score_file({u"10"_s, u"20"_s, u"30"_s}, {{u"8"_s, u"15"_s, u"27"_s},
                                                                  {u"10"_s, u"20"_s, u"30"_s},
                                                                  {u"5.5"_s, u"12"_s, u"18"_s},
                                                                  {u"0"_s, u"7"_s, u"21"_s},
                                                                  {u"9"_s, u"18.5"_s, u"25"_s}})));
    const Run analysed = run_cli({u"analyse"_s, same});
    QCOMPARE(analysed.status, 0);
    compare_with_analysis(rows[0].toObject(), json_of(analysed.stdout_bytes));
    compare_with_analysis(rows[4].toObject(), json_of(analysed.stdout_bytes));
}

// The classes finish in any order; the summaries are the same bytes.
void TstCliBatch::order_does_not_depend_on_jobs() {
    const QString in = dir(QStringLiteral("in"));
    for (int i = 0; i < 6; ++i)
        QVERIFY(write_file(in + QStringLiteral("/%1班.txt").arg(i), i % 2 ? class_one : class_two));
    const Run one = run_batch({in}, dir(QStringLiteral("one")), {u"--jobs"_s, u"1"_s});
    const Run six = run_batch({in}, dir(QStringLiteral("six")), {u"--jobs=6"_s});
    QCOMPARE(one.status, 0);
    QCOMPARE(six.status, 0);
    QCOMPARE(contents(dir(u"six/年级汇总.json"_s)), contents(dir(u"one/年级汇总.json"_s)));
}

// On a terminal the progress is one bar redrawn, with the classes done of
// all and the time left, and a refused class on a line of its own above it.
void TstCliBatch::progress_bar_on_a_terminal() {
    if (QStandardPaths::findExecutable(u"script"_s).isEmpty())
        QSKIP("no script(1) to run the command on a terminal");
    for (int i = 1; i <= 3; ++i)
        QVERIFY(write_file(dir(QStringLiteral("in/%1班.txt").arg(i)), class_two));
    QVERIFY(write_file(dir(u"in/4坏班.txt"_s), broken));
    const QString command =
        QStringLiteral("'%1' batch '%2' --out '%3' --template '%4' --jobs 1 2>&1")
            .arg(QStringLiteral(QUORVEL_CLI), dir(u"in"_s), dir(u"out"_s), report_template);
    const Run run = run_script(command);
    QCOMPARE(run.status, 2);
    const QString shown = QString::fromUtf8(run.stdout_bytes);
    QVERIFY2(shown.contains(u"[------------------------------] 0/4"_s), qPrintable(shown));
    QVERIFY2(shown.contains(QRegularExpression(u"\\[#{7}-{23}\\] 1/4  剩余约 \\d+:\\d\\d"_s)),
             qPrintable(shown));
    QVERIFY2(shown.contains(u"[##############################] 4/4"_s), qPrintable(shown));
    QVERIFY2(shown.contains(u"4坏班："_s), qPrintable(shown));
}

void TstCliBatch::class_names_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("same name in two folders")
        << QStringList{u"a/一班.txt"_s, u"b/一班.txt"_s, u"c/一班.csv.txt"_s}
        << QStringList{u"一班"_s, u"一班 (2)"_s, u"一班.csv"_s};
    QTest::newRow("cleaned as a course name")
        << QStringList{u"a/.隐藏.txt"_s, u"a/-甲.txt"_s, u"a/a*b?.txt"_s}
        << QStringList{u"_隐藏"_s, u"_甲"_s, u"a_b_"_s};
    QTest::newRow("a summary's name is taken")
        << QStringList{u"a/年级汇总.xlsx.txt"_s} << QStringList{u"年级汇总.xlsx (2)"_s};
}

// Class names come from the file stems, cleaned as course names are for a
// file name, and stay distinct ("一班", "一班 (2)") with a note.
void TstCliBatch::class_names() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QStringList inputs;
    for (const QString& file : files) {
        QVERIFY(write_file(dir(file), class_two));
        inputs << dir(file);
    }
    const QString out = dir(QStringLiteral("out"));
    const Run run = run_batch(inputs, out);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QJsonArray rows = json_of(contents(out + u"/年级汇总.json"_s))[u"classes"_s].toArray();
    QCOMPARE(rows.size(), folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QJsonObject row = rows[i].toObject();
        QCOMPARE(row[u"name"_s].toString(), folders[i]);
        QCOMPARE(entries(out + u'/' + folders[i]), class_files);
        // A renamed class says so.
        QCOMPARE(row[u"note"_s].toString().contains(u"改名为"_s), folders[i].endsWith(u" (2)"_s));
    }
}

// Without the report template no class can be written: nothing is, and the
// batch is refused.
void TstCliBatch::no_template() {
    QVERIFY(write_file(dir(u"in/一班.txt"_s), class_one));
    const Run run = run_cli({u"batch"_s, dir(u"in"_s), u"--out"_s, dir(u"out"_s), u"--template"_s,
                             dir(u"无此模板.docx"_s)});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(u"找不到报告模板"_s), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(dir(u"out"_s)));
}

// A file where a class's folder should be: that class is not written (exit
// 1), the others are, and its figures are still in the summaries.
void TstCliBatch::folder_not_written() {
    QVERIFY(write_file(dir(u"in/一班.txt"_s), class_one));
    QVERIFY(write_file(dir(u"in/二班.txt"_s), class_two));
    QVERIFY(write_file(dir(u"out/一班"_s), "a teacher's file"));
    const Run run = run_batch({dir(u"in"_s)}, dir(u"out"_s));
    QCOMPARE(run.status, 1);
    QCOMPARE(contents(dir(u"out/一班"_s)), QByteArray("a teacher's file"));
    QCOMPARE(entries(dir(u"out/二班"_s)), class_files);
    QCOMPARE(entries(dir(u"out"_s)),
             (QStringList{u"一班"_s, u"二班"_s, u"年级汇总.json"_s, u"年级汇总.xlsx"_s}));
    const QJsonObject row =
        json_of(contents(dir(u"out/年级汇总.json"_s)))[u"classes"_s].toArray()[0].toObject();
    QVERIFY2(row[u"note"_s].toString().contains(u"已有同名的文件"_s),
             qPrintable(row[u"note"_s].toString()));
    QCOMPARE(row[u"student_count"_s].toInt(), 6);
}

// A second run replaces the documents of a class folder as a whole and
// keeps the teacher's own files in it.
void TstCliBatch::older_folder_replaced() {
    QVERIFY(write_file(dir(u"in/一班.txt"_s), class_two));
    QCOMPARE(run_batch({dir(u"in"_s)}, dir(u"out"_s)).status, 0);
    QVERIFY(write_file(dir(u"out/一班/笔记.txt"_s), "notes"));
    const QByteArray first = contents(dir(u"out/一班/book1.xlsx"_s));
    QVERIFY(write_file(dir(u"in/一班.txt"_s), class_one));
    QCOMPARE(run_batch({dir(u"in"_s)}, dir(u"out"_s)).status, 0);
    QStringList kept = QStringList(class_files) << u"笔记.txt"_s;
    kept.sort();
    QCOMPARE(entries(dir(u"out/一班"_s)), kept);
    QCOMPARE(contents(dir(u"out/一班/笔记.txt"_s)), QByteArray("notes"));
    QVERIFY(contents(dir(u"out/一班/book1.xlsx"_s)) != first);
    QCOMPARE(entries(dir(u"out"_s)),
             (QStringList{u"一班"_s, u"年级汇总.json"_s, u"年级汇总.xlsx"_s}));
}

// A teacher's file of the old folder that cannot move over (here an
// immutable folder) stays where the message says, never removed with the
// private folder, and the class counts as not written.
void TstCliBatch::teacher_files_kept_when_they_cannot_move() {
    QVERIFY(write_file(dir(u"in/一班.txt"_s), class_one));
    QCOMPARE(run_batch({dir(u"in"_s)}, dir(u"out"_s)).status, 0);
    QVERIFY(write_file(dir(u"out/一班/笔记/第一周.txt"_s), "notes"));
    const QByteArray notes_folder = QFile::encodeName(dir(u"out/一班/笔记"_s));
    if (QProcess::execute(u"chattr"_s, {u"+i"_s, QString::fromLocal8Bit(notes_folder)}) != 0)
        QSKIP("this file system cannot make a folder immutable");
    QStringList left_in;
    const auto release = qScopeGuard([&] {
        for (const QString& folder : left_in)
            if (QFileInfo::exists(folder))
                QProcess::execute(u"chattr"_s, {u"-i"_s, folder});
    });
    left_in << QString::fromLocal8Bit(notes_folder);

    const Run run = run_batch({dir(u"in"_s)}, dir(u"out"_s));
    QCOMPARE(run.status, 1);
    const QJsonObject row =
        json_of(contents(dir(u"out/年级汇总.json"_s)))[u"classes"_s].toArray()[0].toObject();
    const QString note = row[u"note"_s].toString();
    const QRegularExpression where(u"原有的其他文件留在“(.+)”。"_s);
    const QRegularExpressionMatch found = where.match(note);
    QVERIFY2(found.hasMatch(), qPrintable(note));
    left_in << found.captured(1) + u"/笔记"_s;
    QCOMPARE(contents(found.captured(1) + u"/笔记/第一周.txt"_s), QByteArray("notes"));
    QCOMPARE(entries(dir(u"out/一班"_s)), class_files);
}

// On a disk too small for every class, each class folder is complete or
// absent, nothing half-made is left, and the status says files were not
// written.
void TstCliBatch::full_disk() {
    if (::geteuid() != 0)
        QSKIP("mounting a small disk needs root");
    QTemporaryDir disk;
    QVERIFY(disk.isValid());
    // A class's folder takes about 360 KB, mostly its two pictures, and
    // about 550 KB while it is made: room for two classes, not four.
    if (::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=1200k,mode=0755") != 0)
        QSKIP("this process cannot mount a tmpfs");
    const auto unmount =
        qScopeGuard([&] { ::umount2(QFile::encodeName(disk.path()).constData(), MNT_DETACH); });
    QStringList inputs;
    for (int i = 1; i <= 4; ++i) {
        inputs << dir(QStringLiteral("in/%1班.txt").arg(i));
        QVERIFY(write_file(inputs.back(), class_one));
    }
    const Run run = run_batch(inputs, disk.path(), {u"--jobs=1"_s});
    QCOMPARE(run.status, 1);
    int complete = 0;
    for (const QString& name : entries(disk.path())) {
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
        if (name.endsWith(u"班"_s)) {
            QCOMPARE(entries(disk.path() + u'/' + name), class_files);
            ++complete;
        }
    }
    QVERIFY(complete >= 1 && complete < 4);
    // The summaries, small, are written, and name the classes not written.
    const QJsonArray rows =
        json_of(contents(disk.path() + u"/年级汇总.json"_s))[u"classes"_s].toArray();
    QCOMPARE(rows.size(), 4);
    int noted = 0;
    for (const QJsonValue& row : rows)
        noted += row[u"note"_s].toString().contains(u"磁盘空间不足"_s);
    QCOMPARE(noted, 4 - complete);
}

void TstCliBatch::usage_errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no inputs") << QStringList{u"--out"_s, u"o"_s} << u"没有给出成绩文件"_s;
    QTest::newRow("empty folder") << QStringList{u"empty"_s, u"--out"_s, u"o"_s}
                                  << u"中没有成绩文件或成绩表"_s;
    QTest::newRow("no --out") << QStringList{u"a.txt"_s} << u"--out"_s;
    QTest::newRow("jobs 0") << QStringList{u"a.txt"_s, u"--out=o"_s, u"--jobs=0"_s} << u"--jobs"_s;
    QTest::newRow("jobs not a number")
        << QStringList{u"a.txt"_s, u"--out=o"_s, u"--jobs=two"_s} << u"--jobs"_s;
    QTest::newRow("unknown option")
        << QStringList{u"a.txt"_s, u"--out=o"_s, u"--class=x"_s} << u"class"_s;
}

// Wrong options write nothing and exit 64 with the usage.
void TstCliBatch::usage_errors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QVERIFY(QDir(m_scratch->path()).mkpath(QStringLiteral("empty")));
    QVERIFY(write_file(dir(u"empty/说明.doc"_s), "not an input"));
    const Run run = run_cli(QStringList{u"batch"_s} + arguments);
    QCOMPARE(run.status, 64);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"quorvel-cli batch INPUT..."_s), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(dir(u"o"_s)));
}

QTEST_GUILESS_MAIN(TstCliBatch)
#include "tst_cli_batch.moc"
