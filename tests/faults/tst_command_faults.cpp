// `quorvel-cli report` and `QuorvelSetup --install` run under a sweep of
// file-size limits. Exit 0: every file listed is whole. Any other exit: a
// clean failure, and every file there is whole or its old self; the
// installer records its folder only when every file is whole.

#include "tests/faults/complete_files.h"
#include "tests/faults/limited_child.h"
#include "tests/support/file_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QByteArray old_content = "old content\r\n";
const QString picture_part = u"word/media/image1.png"_s;

// The limits that cut each file at its start, its middle and its last byte,
// then one that lets everything through.
std::vector<qint64> sweep_limits(const std::vector<qint64>& sizes) {
    std::set<qint64> limits{0, 4096};
    for (const qint64 size : sizes)
        for (const qint64 limit : {size / 2, size - 1, size})
            limits.insert(qMax<qint64>(0, limit));
    std::vector<qint64> sweep(limits.begin(), limits.end());
    sweep.push_back(limited_child::unlimited);
    return sweep;
}

QString limit_text(qint64 limit) {
    return limit == limited_child::unlimited ? u"no limit"_s : u"limit %1 bytes"_s.arg(limit);
}

// What is wrong with a written file, judged by its kind; expected holds the
// exact bytes where they are known.
QString file_problem(const QString& path, const QByteArray& expected = {}) {
    if (!expected.isEmpty())
        return test_files::contents(path) == expected ? QString() : u"not the expected bytes"_s;
    if (path.endsWith(u".bmp"_s))
        return complete_files::bmp_problem(path);
    return complete_files::zip_problem(path);
}

QStringList lines_of(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestCommandFaults : public QObject {
    Q_OBJECT

  private slots:
    void report_data();
    void report();
    void install_data();
    void install();

  private:
    limited_child::CommandOutcome run(qint64 limit, const QString& program,
                                      const QStringList& arguments, const QString& root);
};

limited_child::CommandOutcome TestCommandFaults::run(qint64 limit, const QString& program,
                                                     const QStringList& arguments,
                                                     const QString& root) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, root + u"/home"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, root + u"/config"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, root + u"/runtime"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    for (const char* folder : {"home", "config", "runtime", "work"})
        QDir(root).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(root + u"/runtime"_s,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return limited_child::run_command(limit, program, arguments, environment, root + u"/work"_s);
}

void TestCommandFaults::report_data() {
    QTest::addColumn<bool>("with_old");
    QTest::newRow("no old files") << false;
    QTest::newRow("old files") << true;
}

void TestCommandFaults::report() {
    QFETCH(bool, with_old);
    const QStringList names = {u"高等数学Quorvel.docx"_s, u"book1.xlsx"_s, u"book2.xlsx"_s,
                               u"频数分布.bmp"_s, u"成绩折线.bmp"_s};
    const auto arguments = [](const QString& root) {
        return QStringList{u"report"_s,     QStringLiteral(QUORVEL_CLI_FIXTURES "/class.txt"),
                           u"--out"_s,      root + u"/out"_s,
                           u"--course"_s,   u"高等数学"_s,
                           u"--class"_s,    u"计算机2301"_s,
                           u"--template"_s, QStringLiteral(QUORVEL_APP_DIR "/Quorvel表.docx")};
    };

    QTemporaryDir reference;
    const limited_child::CommandOutcome made =
        run(limited_child::unlimited, QStringLiteral(QUORVEL_CLI), arguments(reference.path()),
            reference.path());
    QVERIFY2(made.finished && made.status == 0, qPrintable(made.err));
    std::vector<qint64> sizes;
    std::map<QString, QByteArray> pictures; // drawn the same on every run
    for (const QString& name : names) {
        const QString path = reference.filePath(u"out/"_s + name);
        sizes.push_back(QFileInfo(path).size());
        if (name.endsWith(u".bmp"_s))
            pictures[name] = test_files::contents(path);
    }
    // The report's picture is the histogram; a cut picture file would show
    // as a black band in it, inside a zip that is whole.
    const QImage report_picture = QImage::fromData(
        complete_files::zip_part(reference.filePath(u"out/"_s + names[0]), picture_part));
    QVERIFY(!report_picture.isNull());

    for (const qint64 limit : sweep_limits(sizes)) {
        QTemporaryDir root;
        const QString out = root.filePath(u"out"_s);
        QDir().mkpath(out);
        if (with_old)
            for (const QString& name : names)
                test_files::write_file(out + u'/' + name, old_content);
        const limited_child::CommandOutcome outcome =
            run(limit, QStringLiteral(QUORVEL_CLI), arguments(root.path()), root.path());
        const QByteArray where = limit_text(limit).toUtf8() + ": ";
        QVERIFY2(outcome.finished, where + "crashed or hung: " + outcome.err.toUtf8());
        QVERIFY2(outcome.status == 0 || outcome.status == 1,
                 where + "exit " + QByteArray::number(outcome.status) + outcome.err.toUtf8());
        if (limit == limited_child::unlimited)
            QVERIFY2(outcome.status == 0, where + outcome.err.toUtf8());
        if (limit == 0)
            QVERIFY2(outcome.status != 0, where + "nothing can be written, yet it exits 0");

        for (const QString& name : test_files::file_names(out))
            QVERIFY2(names.contains(name), where + "left behind: " + name.toUtf8());
        const QStringList listed = lines_of(outcome.out);
        if (outcome.status == 0)
            QVERIFY2(listed.size() == names.size(), where + outcome.out.toUtf8());
        else
            QVERIFY2(!outcome.err.isEmpty(), where + "failed without a word");
        for (const QString& name : names) {
            const QString path = out + u'/' + name;
            if (!QFileInfo::exists(path)) {
                QVERIFY2(!listed.contains(path), where + "listed but absent: " + name.toUtf8());
                continue;
            }
            if (!listed.contains(path) && test_files::contents(path) == old_content)
                continue;
            const QString problem = file_problem(path, pictures[name]);
            QVERIFY2(problem.isEmpty(), where + name.toUtf8() + ": " + problem.toUtf8() +
                                            (listed.contains(path) ? " (listed as written)" : ""));
            if (name == names[0])
                QVERIFY2(QImage::fromData(complete_files::zip_part(path, picture_part)) ==
                             report_picture,
                         where + "the report's picture differs from the histogram");
        }
    }
}

void TestCommandFaults::install_data() {
    QTest::addColumn<bool>("with_old");
    QTest::newRow("no earlier installation") << false;
    QTest::newRow("over an earlier installation") << true;
}

void TestCommandFaults::install() {
    QFETCH(bool, with_old);
    const QStringList payload = {u"Quorvel"_s, u"Quorvel表.docx"_s, u"使用说明.docx"_s};
    const QString icon = u"Quorvel.png"_s;
    const QString entry = u"home/Desktop/Quorvel.desktop"_s;
    const QString registry = u"config/Brenmoor.conf"_s;
    const auto arguments = [](const QString& root) {
        return QStringList{u"--install"_s, root + u"/Quorvel"_s, u"--shortcut"_s};
    };
    std::map<QString, QByteArray> expected; // by name in the installation folder
    for (const QString& name : payload)
        expected[name] = test_files::contents(QStringLiteral(QUORVEL_APP_DIR "/") + name);

    QTemporaryDir reference;
    const limited_child::CommandOutcome made =
        run(limited_child::unlimited, QStringLiteral(QUORVEL_APP_DIR "/QuorvelSetup"),
            arguments(reference.path()), reference.path());
    QVERIFY2(made.finished && made.status == 0, qPrintable(made.err));
    expected[icon] = test_files::contents(reference.filePath(u"Quorvel/"_s + icon));
    const QByteArray reference_entry = test_files::contents(reference.filePath(entry));
    const QByteArray reference_registry = test_files::contents(reference.filePath(registry));
    std::vector<qint64> sizes;
    for (const auto& [name, bytes] : expected)
        sizes.push_back(bytes.size());

    for (const qint64 limit : sweep_limits(sizes)) {
        QTemporaryDir root;
        const QString folder = root.filePath(u"Quorvel"_s);
        const auto with_this_root = [&](const QByteArray& bytes) {
            return QByteArray(bytes).replace(QFile::encodeName(reference.path()),
                                             QFile::encodeName(root.path()));
        };
        std::map<QString, QByteArray> wanted; // path → whole content
        for (const auto& [name, bytes] : expected)
            wanted[folder + u'/' + name] = bytes;
        wanted[root.filePath(entry)] = with_this_root(reference_entry);
        if (with_old) {
            QDir().mkpath(folder);
            QDir().mkpath(root.filePath(u"home/Desktop"_s));
            QDir().mkpath(root.filePath(u"config"_s));
            for (const auto& [path, bytes] : wanted)
                test_files::write_file(path, old_content);
            test_files::write_file(root.filePath(registry), "[General]\npath=/old/Quorvel\n");
        }
        const QByteArray registry_before = test_files::contents(root.filePath(registry));

        const limited_child::CommandOutcome outcome =
            run(limit, QStringLiteral(QUORVEL_APP_DIR "/QuorvelSetup"), arguments(root.path()),
                root.path());
        const QByteArray where = limit_text(limit).toUtf8() + ": ";
        QVERIFY2(outcome.finished, where + "crashed or hung: " + outcome.err.toUtf8());
        if (limit == limited_child::unlimited)
            QVERIFY2(outcome.status == 0, where + outcome.err.toUtf8());
        if (limit == 0)
            QVERIFY2(outcome.status != 0, where + "nothing can be written, yet it exits 0");

        for (const QString& name : test_files::file_names(folder))
            QVERIFY2(expected.count(name), where + "left behind: " + name.toUtf8());
        for (const QString& name : test_files::file_names(root.filePath(u"home/Desktop"_s)))
            QVERIFY2(name == u"Quorvel.desktop"_s, where + "left behind: " + name.toUtf8());
        const QStringList listed = lines_of(outcome.out);
        for (const auto& [path, bytes] : wanted) {
            const QByteArray now = test_files::contents(path);
            const bool whole = now == bytes;
            if (outcome.status == 0 || listed.contains(path))
                QVERIFY2(whole, where + "written but cut: " + path.toUtf8());
            else
                QVERIFY2(whole || now == old_content || !QFileInfo::exists(path),
                         where + "cut: " + path.toUtf8());
        }
        const QByteArray registry_now = test_files::contents(root.filePath(registry));
        if (outcome.status == 0) {
            QVERIFY2(registry_now == with_this_root(reference_registry),
                     where + "registry: " + registry_now);
        } else {
            QVERIFY2(!outcome.err.isEmpty(), where + "failed without a word");
            QVERIFY2(registry_now == registry_before, where + "registry changed: " + registry_now);
        }
    }
}

QTEST_MAIN(TestCommandFaults)
#include "tst_command_faults.moc"
