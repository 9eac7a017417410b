// Every writer under a file-size limit, from nothing up to beyond the file's
// size: either it reports the failure (a full disk's reason) and the target
// keeps its old content or stays absent, or it reports success and the file
// reads back whole. No temporary file is ever left behind.

#include "analyzer/core/cause/cause_file.h"
#include "analyzer/core/office/chart_workbook.h"
#include "analyzer/core/office/grade_workbook.h"
#include "analyzer/core/office/report_document.h"
#include "analyzer/core/scorefile/score_file.h"
#include "analyzer/core/state/exam_state.h"
#include "common/gbk_codec.h"
#include "installer/desktop_entry.h"
#include "installer/install_step.h"
#include "platform/registry/registry.h"
#include "platform/sheet/chart_renderer.h"
#include "platform/word/pdf_conversion.h"
#include "tests/analyzer/core/office/report_fixture.h"
#include "tests/faults/complete_files.h"
#include "tests/faults/limited_child.h"
#include "tests/support/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <set>

using namespace quorvel_setup;

using namespace quorvel;

using namespace Qt::StringLiterals;
using limited_child::Said;

namespace {

// One file a writer makes, relative to the row's folder, and how to tell
// that it is whole.
struct Target {
    // A path such as "Quorvel/x" puts the file in a subfolder, so a writer with several output
    // folders can be described by one flat list.
    QString name;
    // Returns an empty string for a whole file, otherwise what is wrong with it. had_old says the
    // row began with an old file, which matters to a writer that appends instead of replacing.
    std::function<QString(const QString& path, bool had_old)> problem;
};

// One entry of m_cases: the files a writer should leave, the call that writes them, and two flags
// that decide which failure reasons check_one accepts.
struct WriterCase {
    // The order is kept by reference_sizes, which records one size per target.
    std::vector<Target> targets;
    // Writes into the folder; runs in the limited child.
    std::function<Said(const QString& folder)> write;
    // Refuses to replace a file (a workbook's name must be free): with an
    // old file the row expects that refusal instead of a replacement.
    bool refuses_existing = false;
    // Gives reasons of its own, not the disk's: a helper program
    // (LibreOffice) failing under the limit, or no reason at all.
    bool reasons_of_its_own = false;
};

// A limit relative to a file's size: share × size + offset, at least 0.
struct LimitStep {
    const char* name;
    // Multiplied by the size the target has when written without a limit, so the steps fit small
    // and large files alike.
    double share;
    qint64 offset;
    // Set where the limit leaves ample room. Elsewhere check_one accepts either success or a
    // properly reported failure.
    bool must_succeed = false;
};

// For a file of 20,000 bytes the limits are 0, 1, 4096, 5000, 10000, 10000, 15904, 19999, 20000
// and 1,128,576. Rows refer to steps by index, and pdf_copy_data lists some indexes by hand, so
// inserting or reordering steps changes which ones it runs.
const LimitStep limit_steps[] = {
    {"nothing", 0, 0},          {"one byte", 0, 1},
    {"one page", 0, 4096},      {"a quarter", 0.25, 0},
    {"half", 0.5, 0},           {"mid last buffer", 1, -10000},
    {"a page short", 1, -4096}, {"one byte short", 1, -1},
    {"exactly", 1, 0},          {"well beyond", 4, 1 << 20, true},
};

// These 13 bytes stand in for a file from an earlier run. They are not a valid workbook, picture
// or document, so an untouched old file can't pass for a new one.
const QByteArray old_content = "old content\r\n";

// The message gives sizes alone: two files of equal length but different bytes are reported with
// the same number twice.
QString differs(const QByteArray& got, const QByteArray& expected) {
    if (got == expected)
        return {};
    return QStringLiteral("%1 bytes, expected %2 bytes").arg(got.size()).arg(expected.size());
}

// For writers whose exact bytes are known beforehand. The expected bytes are captured by value,
// since the target is kept in m_cases long after the caller's locals are gone.
Target text_target(const QString& name, const QByteArray& expected) {
    return {name, [expected](const QString& path, bool) {
                return differs(test_files::contents(path), expected);
            }};
}

// The fixed seed makes the bytes the same on each run, so a failing row can be repeated. The array
// may start uninitialized because the loop overwrites it completely.
QByteArray pseudo_random_bytes(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

Said said(bool ok, const QString& reason) {
    return Said{ok, reason};
}

} // namespace

// initTestCase fills m_cases, and the data functions only name a writer and a step. Each row then
// goes through check_under_limits, which turns the step into byte limits using reference_sizes,
// and check_one, which runs the writer once per limit in a fresh folder and judges the result.
class TestWriterFaults : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void writers_data();
    void writers();
    void pdf_copy_data();
    void pdf_copy();

  private:
    void add_text_file_cases();
    void add_office_cases();
    void add_install_case();
    void add_rows(const QStringList& writers, int first_step, int last_step);
    // Runs the case under every limit the step gives for its targets' sizes.
    void check_under_limits(const QString& writer, const LimitStep& step, bool with_old);
    // One run under one limit. Failures are recorded through QVERIFY, which leaves this function
    // but not its caller.
    void check_one(const QString& writer, qint64 limit, bool with_old, bool must_succeed);
    // The sizes of the case's files written without a limit.
    const std::vector<qint64>& reference_sizes(const QString& writer);
    void prepare_old(const QString& writer, const QString& folder);

    // Keyed by the writer names used in the data rows; at() is used for lookups, so a misspelt
    // name throws instead of creating an empty case.
    std::map<QString, WriterCase> m_cases;
    // Filled on first use, so each writer runs without a limit once, not once per row.
    std::map<QString, std::vector<qint64>> m_sizes;
    // Holds input files that the cases read by path: the picture, the document to convert and the
    // payload. It must therefore live as long as the rows do, unlike the folder each run writes
    // into.
    QTemporaryDir m_shared;
    // Built once and saved again by each run of the report case, whose lambda reaches it through
    // this object.
    std::unique_ptr<ReportDocument> m_report;
};

void TestWriterFaults::initTestCase() {
    QVERIFY(m_shared.isValid());
    add_text_file_cases();
    add_office_cases();
    // A failed QVERIFY in add_office_cases returns from that helper alone. Without this check the
    // setup would carry on with cases missing.
    if (QTest::currentTestFailed())
        return;
    add_install_case();
}

void TestWriterFaults::add_text_file_cases() {
    // A score file of 3,000 students: several of QSaveFile's 16 KB buffers.
    QList<QStringList> students;
    // The remainders vary the rows while staying within the 10, 8, 20 and 5 passed below: student
    // 3000 gets 8, 4.5, 0 and 0.
    for (int s = 1; s <= 3000; ++s)
        students << QStringList{QString::number(s % 11), QString::number(s % 7 + 0.5),
                                QString::number(s % 20), QString::number(s % 3)};
    // The same bytes are handed to the writer and expected back, so this case tests the saving and
    // not the formatting.
    const QByteArray score_bytes = score_file_bytes({u"10"_s, u"8"_s, u"20"_s, u"5"_s}, students);
    m_cases["score file"] = {
        {text_target(u"成绩.txt"_s, score_bytes)}, [score_bytes](const QString& folder) {
            const Status saved = save_score_file(folder + u"/成绩.txt"_s, score_bytes);
            return said(saved.ok(), saved.error());
        }};

    QString cause_text;
    for (int line = 1; line <= 1500; ++line)
        cause_text += u"第%1条：审题不清，计算失误。\n"_s.arg(line);
    const QByteArray entry = cause_file_entry(cause_text);
    m_cases["cause file"] = {
        {{u"原因.txt"_s,
          [entry](const QString& path, bool had_old) {
              // This writer appends, so the old content must still stand in front of the new
              // entry. The limits come from a run without an old file: at "exactly" the combined
              // file would be 13 bytes too long, and a reported failure is the right outcome.
              return differs(test_files::contents(path), had_old ? old_content + entry : entry);
          }}},
        [cause_text](const QString& folder) {
            const Status saved = append_cause_file(folder + u"/原因.txt"_s, cause_text);
            return said(saved.ok(), saved.error());
        }};
}

// The inputs are prepared here, outside any limit, so that a row's limit falls on the writer under
// test and not on its preparation.
void TestWriterFaults::add_office_cases() {
    const QString picture = m_shared.filePath(u"histogram.bmp"_s);
    QVERIFY(report_fixture::write_histogram_bmp(picture));
    ReportBuild build = make_report({QStringLiteral(QUORVEL_APP_DIR) + u"/Quorvel表.docx"_s,
                                     picture, report_texts(report_fixture::five_question_exam())});
    QVERIFY2(build.ok(), qPrintable(build.error()));
    m_report = std::move(build).value();
    // The exact bytes of these packages aren't compared; it is enough that the archive is found
    // whole.
    const auto zip_whole = [](const QString& path, bool) {
        return complete_files::zip_problem(path);
    };
    m_cases["report"] = {{{u"高等数学Quorvel.docx"_s, zip_whole}}, [this](const QString& folder) {
                             // The save is a statement of its own because function arguments are
                             // evaluated in no fixed order: passed directly to said, the error
                             // text could be read before the save had set it.
                             const bool ok = m_report->save(folder + u"/高等数学Quorvel.docx"_s);
                             return said(ok, m_report->error_string());
                         }};
    // The source for the PDF case, written once without a limit. The conversion is given a folder
    // and no file name, and the target expects the same base name, 报告.
    const QString docx = m_shared.filePath(u"报告.docx"_s);
    QVERIFY2(m_report->save(docx), qPrintable(m_report->error_string()));
    WriterCase pdf_copy{{{u"报告.pdf"_s, [](const QString& path,
                                            bool) { return complete_files::pdf_problem(path); }}},
                        [docx](const QString& folder) {
                            const Result<QString> pdf = convert_to_pdf(docx, folder, 60000);
                            return said(pdf.ok(), pdf.error());
                        }};
    pdf_copy.reasons_of_its_own = true;
    m_cases["pdf copy"] = pdf_copy;

    // A class of 300: the sheet takes more than one buffer of libxlsxwriter's.
    ExamState exam;
    exam.class_name = u"计算机2301"_s;
    exam.student_count = 300;
    // Index 0 is a filler, so that student s sits at index s.
    exam.totals = {0};
    // Spreads the totals without randomness: student 1 gets 40 + 37 + 0.5 = 77.5, student 2 gets
    // 40 + 13 + 0 = 53.
    for (int s = 1; s <= 300; ++s)
        exam.totals.push_back(40 + (s * 37) % 61 + 0.5 * (s % 2));
    // Bands count from 1. The formula gives 3, 6, 9, 1, 4 and so on up to 8 for band 10: each
    // value from 1 to 10 once, so no band is empty.
    for (int band = 1; band <= 10; ++band)
        exam.band_counts[std::size_t(band)] = band * 3 % 11;
    // The closing true sets refuses_existing.
    m_cases["grade workbook"] = {{{u"book1.xlsx"_s, zip_whole}},
                                 [exam](const QString& folder) {
                                     const Result<QString> made =
                                         write_grade_workbook(exam, folder + u"/book1.xlsx"_s);
                                     return said(made.ok(), made.error());
                                 },
                                 true};

    const auto bmp_whole = [](const QString& path, bool) {
        return complete_files::bmp_problem(path);
    };
    // Two files from one call, so limits are taken from both sizes. A limit that fits one file and
    // cuts the other may leave the first one whole beside a reported failure, which check_one
    // allows.
    m_cases["chart workbook"] = {{{u"book2.xlsx"_s, zip_whole}, {u"频数分布.bmp"_s, bmp_whole}},
                                 [exam](const QString& folder) {
                                     const ChartOutcome made =
                                         write_chart_workbook(exam, folder + u"/book2.xlsx"_s,
                                                              folder + u"/频数分布.bmp"_s);
                                     return said(made.ok, made.error);
                                 },
                                 true};

    // Drawn once during setup, so the case limits just the saving of the bitmap. The ten labels
    // pair with the ten counts.
    const QImage chart =
        render_column_chart(histogram_workbook_chart(),
                            {u"0-9"_s, u"10-19"_s, u"20-29"_s, u"30-39"_s, u"40-49"_s, u"50-59"_s,
                             u"60-69"_s, u"70-79"_s, u"80-89"_s, u"90-100"_s},
                            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    m_cases["chart picture"] = {{{u"成绩折线.bmp"_s, bmp_whole}}, [chart](const QString& folder) {
                                    // The writer returns its error text, and an empty one means
                                    // success.
                                    const QString error =
                                        save_bitmap(chart, folder + u"/成绩折线.bmp"_s);
                                    return said(error.isEmpty(), error);
                                }};
}

void TestWriterFaults::add_install_case() {
    // A size limit holds for each file alone, so the payload's sizes rise in
    // the order they are written and stay below the icon's: then a limit
    // cuts each file, the icon too, while those before it are whole.
    QList<PayloadFile> payload;
    std::vector<Target> install_targets;
    // With a limit of 700 the first two files fit and the third is cut; with 300 only the first
    // fits.
    const QList<QPair<QString, qsizetype>> payload_sizes = {
        {program_file_name, 300}, {u"Quorvel表.docx"_s, 700}, {u"使用说明.docx"_s, 1100}};
    for (const auto& [name, size] : payload_sizes) {
        // Seeding with the size gives each file different content, so files written under each
        // other's names would be noticed.
        const QByteArray bytes = pseudo_random_bytes(size, quint32(size));
        const QString source = m_shared.filePath(u"payload-"_s + name);
        test_files::write_file(source, bytes);
        payload.append({name, source, name == program_file_name});
        install_targets.push_back(text_target(u"Quorvel/"_s + name, bytes));
    }
    // The icon is whatever an unlimited installation writes.
    QTemporaryDir reference;
    // The settings path is global to the process, so each place here that touches the store sets
    // it again first. Here it keeps the reference installation out of the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       reference.filePath(u"config"_s));
    const Result<QString> installed =
        install_quorvel({reference.filePath(u"Quorvel"_s), false, {}, {}}, payload);
    QVERIFY2(installed.ok(), qPrintable(installed.error()));
    const QByteArray icon =
        test_files::contents(reference.filePath(u"Quorvel/"_s + icon_file_name));
    // Guards the rising order of sizes: with an icon of 1100 bytes or less, no limit could cut the
    // icon while leaving the whole payload intact.
    QVERIFY2(icon.size() > payload_sizes.back().second, "the icon is smaller than the payload");
    install_targets.push_back(text_target(u"Quorvel/"_s + icon_file_name, icon));
    // The entry's text depends on the installation folder, which differs in each run. The check
    // derives it from the path: "…/desktop/../Quorvel" is cleaned to "…/Quorvel".
    install_targets.push_back(
        {u"desktop/"_s + desktop_entry_file_name, [](const QString& path, bool) {
             const QString folder = QFileInfo(path).absolutePath() + u"/../Quorvel"_s;
             return differs(test_files::contents(path),
                            desktop_entry_text(QDir::cleanPath(folder)).toUtf8());
         }});
    // The registry value names the folder once every file is whole.
    install_targets.push_back(
        {u"config/Brenmoor.conf"_s, [](const QString& path, bool) {
             const QString folder =
                 QDir::cleanPath(QFileInfo(path).absolutePath() + u"/../Quorvel"_s);
             // The check runs outside the writer's child, so the store has to be pointed at this
             // run's config folder before the value is read.
             QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                                QFileInfo(path).absolutePath());
             const QString value = read_registry_value(u"path"_s);
             return value == folder ? QString() : u"the registry holds “%1”"_s.arg(value);
         }});
    // The target names must match the three folders passed here: Quorvel, desktop and config, all
    // inside the run's folder.
    m_cases["install"] = {install_targets, [payload](const QString& folder) {
                              QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                                                 folder + u"/config"_s);
                              const Result<QString> result = install_quorvel(
                                  {folder + u"/Quorvel"_s, true, folder + u"/desktop"_s, {}},
                                  payload);
                              return said(result.ok(), result.error());
                          }};

    // The recorded folder alone, as `quorvel-cli register-folder` writes it;
    // the store is small, so a long folder name makes it span a few limits.
    const QString recorded = u"/home/teacher/"_s + QString(200, u'x') + u"/Quorvel"_s;
    m_cases["registry"] = {
        {{u"config/Brenmoor.conf"_s,
          [recorded](const QString& path, bool) {
              QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                                 QFileInfo(path).absolutePath());
              const QString value = read_registry_value(u"path"_s);
              return value == recorded ? QString() : u"the registry holds “%1”"_s.arg(value);
          }}},
        [recorded](const QString& folder) {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               folder + u"/config"_s);
            // The store returns a bare bool, so a fixed text serves as the reason; said.ok decides
            // whether it is looked at.
            return said(write_registry_value(u"path"_s, recorded), u"not recorded"_s);
        }};
    // The store tells only whether it worked.
    m_cases["registry"].reasons_of_its_own = true;
}

// Both step bounds are inclusive. Each writer and step gives two rows, named like "report, one
// page, no old file".
void TestWriterFaults::add_rows(const QStringList& writers, int first_step, int last_step) {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("with_old");
    for (const QString& writer : writers)
        for (int step = first_step; step <= last_step; ++step)
            for (const bool with_old : {false, true})
                QTest::addRow("%s, %s, %s", qPrintable(writer), limit_steps[step].name,
                              with_old ? "old file" : "no old file")
                    << writer << step << with_old;
}

void TestWriterFaults::writers_data() {
    // Eight writers, ten steps and two starting states make 160 rows. The PDF copy has its own
    // test with fewer steps.
    add_rows({u"score file"_s, u"cause file"_s, u"report"_s, u"grade workbook"_s,
              u"chart workbook"_s, u"chart picture"_s, u"install"_s, u"registry"_s},
             0, int(std::size(limit_steps)) - 1);
}

void TestWriterFaults::writers() {
    QFETCH(QString, writer);
    QFETCH(int, step);
    QFETCH(bool, with_old);
    check_under_limits(writer, limit_steps[step], with_old);
}

// The returned reference stays valid while other writers are added, because a std::map doesn't
// move its elements.
const std::vector<qint64>& TestWriterFaults::reference_sizes(const QString& writer) {
    auto known = m_sizes.find(writer);
    if (known != m_sizes.end())
        return known->second;
    // The entry is created before the run, so a failure is remembered as an empty list. Later rows
    // of that writer then fail at once in check_under_limits instead of running it again.
    std::vector<qint64>& sizes = m_sizes[writer];
    QTemporaryDir folder;
    // Uses the same child mechanism as the limited runs, with the limit lifted, so the two differ
    // in nothing but the limit.
    const limited_child::ChildOutcome outcome = limited_child::run_code(
        limited_child::unlimited, [&] { return m_cases.at(writer).write(folder.path()); });
    if (!outcome.finished || !outcome.said.ok) {
        qWarning("%s fails without a limit: %s%s", qPrintable(writer), qPrintable(outcome.trouble),
                 qPrintable(outcome.said.reason));
        return sizes;
    }
    for (const Target& target : m_cases.at(writer).targets)
        sizes.push_back(QFileInfo(folder.filePath(target.name)).size());
    return sizes;
}

void TestWriterFaults::check_under_limits(const QString& writer, const LimitStep& step,
                                          bool with_old) {
    const std::vector<qint64>& sizes = reference_sizes(writer);
    QVERIFY2(!sizes.empty(), "the writer fails without a limit");
    // A set, because targets can share a limit: "nothing" gives 0 for each file, and one run is
    // enough.
    std::set<qint64> limits;
    // The share is cut to whole bytes before the offset is added. A 300-byte file at "mid last
    // buffer" would give -9700, which is raised to 0.
    for (const qint64 size : sizes)
        limits.insert(qMax<qint64>(0, qint64(double(size) * step.share) + step.offset));
    for (const qint64 limit : limits) {
        check_one(writer, limit, with_old, step.must_succeed);
        // Stops at the first limit that fails, since the QVERIFY inside check_one can't end this
        // loop.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestWriterFaults::prepare_old(const QString& writer, const QString& folder) {
    for (const Target& target : m_cases.at(writer).targets) {
        const QString path = folder + u'/' + target.name;
        // Targets may lie in subfolders that the writer would normally create itself, so they have
        // to exist before an old file can be placed there.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The settings file is written through the store, so that it is a real one holding a
        // different folder. A later change of the value is then visible in the file's bytes.
        if (target.name.endsWith(u".conf"_s)) {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               QFileInfo(path).absolutePath());
            QVERIFY(write_registry_value(u"path"_s, u"/old/Quorvel"_s));
        } else {
            test_files::write_file(path, old_content);
        }
    }
}

void TestWriterFaults::check_one(const QString& writer, qint64 limit, bool with_old,
                                 bool must_succeed) {
    const WriterCase& writer_case = m_cases.at(writer);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (with_old)
        prepare_old(writer, folder.path());
    // Taken after the old files are in place and before the writer runs; the failure branch
    // compares against it.
    std::map<QString, QByteArray> before;
    for (const Target& target : writer_case.targets)
        before[target.name] = test_files::contents(folder.filePath(target.name));

    const limited_child::ChildOutcome outcome =
        limited_child::run_code(limit, [&] { return writer_case.write(folder.path()); });
    const QByteArray where = u"limit %1 bytes: "_s.arg(limit).toUtf8();
    // A child that didn't finish has reported neither success nor failure, so it fails the row
    // under any limit.
    QVERIFY2(outcome.finished, where + outcome.trouble.toUtf8());

    // Whatever the outcome, each folder holds its targets and nothing else.
    std::map<QString, std::set<QString>> expected_names;
    // Names are gathered per folder, as several targets can share one: the installation puts its
    // payload and icon together. A missing target is not a fault at this point, but an extra file
    // is.
    for (const Target& target : writer_case.targets)
        expected_names[QFileInfo(folder.filePath(target.name)).absolutePath()].insert(
            QFileInfo(target.name).fileName());
    for (const auto& [sub_folder, names] : expected_names)
        for (const QString& name : test_files::file_names(sub_folder))
            QVERIFY2(names.count(name), where + "left behind: " + name.toUtf8());

    if (outcome.said.ok) {
        // With a limit of 0 no file can receive a byte, and none of the writers has an empty file
        // as its result.
        QVERIFY2(limit > 0, where + "nothing can be written, yet it reports success");
        for (const Target& target : writer_case.targets) {
            const QString problem = target.problem(folder.filePath(target.name), with_old);
            QVERIFY2(problem.isEmpty(), where + "reported as written, but " + target.name.toUtf8() +
                                            ": " + problem.toUtf8());
        }
        // What follows concerns reported failures only.
        return;
    }
    // A writer that keeps an existing file refuses it when nothing else fails first.
    const bool refusal_expected = with_old && writer_case.refuses_existing;
    // Ample room excuses no failure except the refusal to replace an existing file.
    QVERIFY2(!must_succeed || refusal_expected, where + "failed: " + outcome.said.reason.toUtf8());
    const QString& reason = outcome.said.reason;
    const bool full_disk = reason.contains(u"磁盘空间不足"_s);
    const bool refused = refusal_expected && reason.contains(u"已存在"_s);
    const bool own_reason = writer_case.reasons_of_its_own && !reason.isEmpty();
    // The conditional binds more loosely than ||, so there are two rules. With an old workbook and
    // ample room, the refusal is the one accepted reason. Otherwise a full disk, an expected
    // refusal or a permitted reason of the writer's own will do; under a one-byte limit, an old
    // workbook may thus meet either of the first two.
    QVERIFY2(refusal_expected && must_succeed ? refused : full_disk || refused || own_reason,
             where + "the reason is “" + reason.toUtf8() + "”");
    // Each target is its old self, absent, or (written before the failure) whole;
    // the registry value only changes once every file is whole.
    for (const Target& target : writer_case.targets) {
        const QString path = folder.filePath(target.name);
        const QByteArray now = test_files::contents(path);
        // Covers both the untouched old file and the target that is still absent.
        if (now == before.at(target.name))
            continue;
        const bool is_registry = target.name.endsWith(u".conf"_s);
        // Checked before the content, because after a failure even a complete new value would
        // point to an unfinished installation.
        QVERIFY2(!is_registry, where + "the registry changed after a failed installation");
        // Under a limit of 700 the installation may already have replaced its first two files.
        // That is accepted as long as each changed file is whole.
        const QString problem = target.problem(path, with_old);
        QVERIFY2(problem.isEmpty(), where + "failure reported, but " + target.name.toUtf8() +
                                        " is cut: " + problem.toUtf8());
    }
}

// The PDF copy runs LibreOffice, which inherits the limit; fewer steps, as
// each takes about a second.
void TestWriterFaults::pdf_copy_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("with_old");
    // Indexes into limit_steps: nothing, one page, half, one byte short, exactly and well beyond,
    // which makes twelve rows.
    for (const int step : {0, 2, 4, 7, 8, 9})
        for (const bool with_old : {false, true})
            QTest::addRow("%s, %s", limit_steps[step].name, with_old ? "old file" : "no old file")
                << step << with_old;
}

void TestWriterFaults::pdf_copy() {
    // Checked before any limit is applied, so a machine without the program skips the rows instead
    // of failing them for want of a reference size.
    if (!office_suite_available())
        QSKIP("LibreOffice is not installed");
    QFETCH(int, step);
    QFETCH(bool, with_old);
    check_under_limits(u"pdf copy"_s, limit_steps[step], with_old);
}

// The test class is declared in a .cpp file, so its generated moc code has to be included below,
// after the class definition.
QTEST_MAIN(TestWriterFaults)
#include "tst_writer_faults.moc"
