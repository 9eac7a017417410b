// `quorvel-cli report` and `QuorvelSetup --install` run under a sweep of
// file-size limits, and on a small disk filled to a sweep of free spaces.
// Exit 0: every file listed is whole. Any other exit: a clean failure, and
// every file there is whole or its old self; the installer records its
// folder only when every file is whole.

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
#include <numeric>
#include <set>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using limited_child::CommandOutcome;

namespace {

// A marker for an untouched file: it is neither a zip nor a bitmap, so it cannot pass for a whole
// new one.
const QByteArray old_content = "old content\r\n";
const QString picture_part = u"word/media/image1.png"_s;
// The report must stay first: the tests take its picture through report_names[0].
const QStringList report_names = {u"高等数学Quorvel.docx"_s, u"book1.xlsx"_s, u"book2.xlsx"_s,
                                  u"频数分布.bmp"_s, u"成绩折线.bmp"_s};
const QStringList payload_names = {u"Quorvel"_s, u"Quorvel表.docx"_s, u"使用说明.docx"_s};
// Kept apart from the payload because its reference bytes come from the installed copy, not from
// the application folder.
const QString icon_name = u"Quorvel.png"_s;
// This path and the next are relative to a run's root, whose home and config folders are handed to
// the program through HOME and XDG_CONFIG_HOME.
const QString entry_in_root = u"home/Desktop/Quorvel.desktop"_s;
const QString registry_in_root = u"config/Brenmoor.conf"_s;

// The limits that cut each file at its start, its middle and its last byte,
// then one that lets everything through.
std::vector<qint64> sweep_limits(const std::vector<qint64>& sizes) {
    // The set sorts the limits and merges equal ones. A size of 10000 adds 5000, 9999 and 10000 to
    // the fixed 0 and 4096. For an empty file, size - 1 would be -1, which means no limit, so
    // values are held at 0 or above.
    std::set<qint64> limits{0, 4096};
    for (const qint64 size : sizes)
        for (const qint64 limit : {size / 2, size - 1, size})
            limits.insert(qMax<qint64>(0, limit));
    std::vector<qint64> sweep(limits.begin(), limits.end());
    // Appended after the sorted values because -1 would sort first; the unlimited run comes last.
    sweep.push_back(limited_child::unlimited);
    return sweep;
}

QString limit_text(qint64 limit) {
    return limit == limited_child::unlimited ? u"no limit"_s : u"limit %1 bytes"_s.arg(limit);
}

QStringList lines_of(const QString& text) {
    // Dropping empty parts removes the piece after the final line end, so the list length is the
    // number of lines written.
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// A small tmpfs of its own, unmounted when done; invalid unless this
// process may mount (root with the capability, as in CI).
class SmallDisk {
  public:
    explicit SmallDisk(qint64 size_bytes) {
        // The temporary folder is a member and exists before this body runs. Without root or a
        // valid folder nothing is mounted, and mounted() stays false for the caller to test.
        if (::geteuid() != 0 || !m_mount_point.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(size_bytes) + ",mode=0755";
        m_mounted = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallDisk() {
        // Runs before the members are destroyed, so the disk is detached before QTemporaryDir
        // removes the mount point. MNT_DETACH works even while something still has a file open
        // there.
        if (m_mounted)
            ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    }
    // A copy would unmount the same disk a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_mount_point.path(); }

    // Empties the disk for the next run.
    void clear() {
        QDir disk(path());
        for (const QString& name : test_files::file_names(path()))
            QFileInfo(disk.filePath(name)).isDir() ? QDir(disk.filePath(name)).removeRecursively()
                                                   : disk.remove(name);
    }
    // Fills it so that about free_bytes remain (to the disk's page).
    bool fill_leaving(qint64 free_bytes) {
        // The word struct is needed because a function has the same name.
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(path()).constData(), &disk) != 0)
            return false;
        // f_bavail counts blocks of f_frsize bytes, so the product is the free space in bytes.
        const qint64 available = qint64(disk.f_bavail) * qint64(disk.f_frsize);
        // With 1048576 bytes available and 4096 to leave, the filler is 1044480 bytes. When less
        // is available than should remain, it is 0.
        const qint64 filler = qMax<qint64>(0, available - free_bytes);
        QFile file(path() + u"/.filler"_s);
        // Real bytes are written, since a file merely extended to that length would take no pages.
        // QFile buffers, so a lack of space may first show at the flush, which is why it counts
        // towards the result.
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(filler, '\0')) == filler &&
               file.flush();
    }

  private:
    QTemporaryDir m_mount_point;
    bool m_mounted = false;
};

} // namespace

// One unlimited run of each program supplies the reference bytes and sizes. Each later run gets
// its own root folder, with old files in it or not, and is judged by exit status, printed paths
// and the files on disk. The sizes also decide where the limits and free spaces are placed, so the
// sweep follows the real output.
class TestCommandFaults : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before the other slots, which depend on the references it stores; if it
    // fails, they are not run.
    void initTestCase();
    void report_data();
    void report();
    void install_data();
    void install();
    void full_disk_data();
    void full_disk();

  private:
    // A run's own home, settings and working folder, under root.
    static void make_private_folders(const QString& root);
    // Every program start goes through here, so none uses the settings or desktop of the user
    // running the tests.
    CommandOutcome run(qint64 limit, const QString& program, const QStringList& arguments,
                       const QString& root);
    CommandOutcome run_report(qint64 limit, const QString& root, const QString& out);
    CommandOutcome run_install(qint64 limit, const QString& root, const QString& folder);

    void put_old_report(const QString& out);
    void put_old_installation(const QString& root, const QString& folder);
    // The file contents a whole installation into folder has, by path.
    std::map<QString, QByteArray> whole_installation(const QString& root, const QString& folder);

    void check_report(const CommandOutcome& outcome, const QString& out, const QByteArray& where);
    void check_install(const CommandOutcome& outcome, const QString& root, const QString& folder,
                       const QByteArray& registry_before, const QByteArray& where);

    // Must live as long as the tests, because its path is later replaced by each run's own folder
    // in the reference entry and registry.
    QTemporaryDir m_reference;
    std::vector<qint64> m_report_sizes;
    std::map<QString, QByteArray> m_report_pictures; // drawn the same on every run
    QImage m_report_picture;                         // the histogram inside the report
    // In writing order, desktop entry last; full_disk adds them up in this order to find where the
    // space runs out.
    std::vector<qint64> m_install_sizes;
    std::map<QString, QByteArray> m_installed; // by name in the installation folder
    // Holds the reference folder's path, so it cannot be compared with another run's entry before
    // that path is replaced.
    QByteArray m_reference_entry;
    QByteArray m_reference_registry;
};

void TestCommandFaults::make_private_folders(const QString& root) {
    // mkpath also succeeds for a folder that exists, so full_disk can call this before filling the
    // disk and run can call it again.
    for (const char* folder : {"home", "config", "runtime", "work"})
        QDir(root).mkpath(QString::fromLatin1(folder));
    // The runtime folder is meant for its owner alone, and Qt checks its permissions.
    QFile::setPermissions(root + u"/runtime"_s,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

CommandOutcome TestCommandFaults::run(qint64 limit, const QString& program,
                                      const QStringList& arguments, const QString& root) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, root + u"/home"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, root + u"/config"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, root + u"/runtime"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Must come before the start, since the work folder is the program's working directory.
    make_private_folders(root);
    return limited_child::run_command(limit, program, arguments, environment, root + u"/work"_s);
}

CommandOutcome TestCommandFaults::run_report(qint64 limit, const QString& root,
                                             const QString& out) {
    // The arguments are the same for every run apart from the output folder, which lets the
    // pictures be compared byte for byte with the reference.
    return run(limit, QStringLiteral(QUORVEL_CLI),
               {u"report"_s, QStringLiteral(QUORVEL_CLI_FIXTURES "/class.txt"), u"--out"_s, out,
                u"--course"_s, u"高等数学"_s, u"--class"_s, u"计算机2301"_s, u"--template"_s,
                QStringLiteral(QUORVEL_APP_DIR "/Quorvel表.docx")},
               root);
}

CommandOutcome TestCommandFaults::run_install(qint64 limit, const QString& root,
                                              const QString& folder) {
    return run(limit, QStringLiteral(QUORVEL_APP_DIR "/QuorvelSetup"),
               {u"--install"_s, folder, u"--shortcut"_s}, root);
}

void TestCommandFaults::initTestCase() {
    QVERIFY(m_reference.isValid());
    const QString out = m_reference.filePath(u"out"_s);
    const CommandOutcome reported = run_report(limited_child::unlimited, m_reference.path(), out);
    // Without a complete unlimited run there is nothing to compare with, so the programs must
    // succeed here first.
    QVERIFY2(reported.finished && reported.status == 0, qPrintable(reported.err));
    for (const QString& name : report_names) {
        const QString path = out + u'/' + name;
        m_report_sizes.push_back(QFileInfo(path).size());
        // Bitmaps are kept whole for an exact comparison; the zip files are later checked by
        // structure instead.
        if (name.endsWith(u".bmp"_s))
            m_report_pictures[name] = test_files::contents(path);
    }
    // A cut picture file would show as a black band in the report, inside a
    // zip that is whole.
    m_report_picture =
        QImage::fromData(complete_files::zip_part(out + u'/' + report_names[0], picture_part));
    // Two null images compare equal, so a reference that did not decode would let a damaged
    // picture pass later.
    QVERIFY(!m_report_picture.isNull());

    const QString folder = m_reference.filePath(u"Quorvel"_s);
    const CommandOutcome installed =
        run_install(limited_child::unlimited, m_reference.path(), folder);
    QVERIFY2(installed.finished && installed.status == 0, qPrintable(installed.err));
    // The expected bytes come from the application folder rather than from the installed copies,
    // and the loop below then proves that the installer copied them unchanged.
    for (const QString& name : payload_names)
        m_installed[name] = test_files::contents(QStringLiteral(QUORVEL_APP_DIR "/") + name);
    m_installed[icon_name] = test_files::contents(folder + u'/' + icon_name);
    for (const auto& [name, bytes] : m_installed)
        QVERIFY2(bytes == test_files::contents(folder + u'/' + name), qPrintable(name));
    m_reference_entry = test_files::contents(m_reference.filePath(entry_in_root));
    // In the order they are written.
    for (const QString& name : payload_names + QStringList{icon_name})
        m_install_sizes.push_back(m_installed.at(name).size());
    // The registry's size is not added: the sweep is placed by the payload, the icon and the
    // desktop entry.
    m_install_sizes.push_back(m_reference_entry.size());
    m_reference_registry = test_files::contents(m_reference.filePath(registry_in_root));
}

void TestCommandFaults::put_old_report(const QString& out) {
    QVERIFY(QDir().mkpath(out));
    // Every report file gets an old version, so a failed run can be checked for each one
    // separately.
    for (const QString& name : report_names)
        test_files::write_file(out + u'/' + name, old_content);
}

void TestCommandFaults::check_report(const CommandOutcome& outcome, const QString& out,
                                     const QByteArray& where) {
    // A failing check returns from this method alone; the callers ask currentTestFailed afterwards
    // to stop their sweep. The prefix in where tells which limit or free space was in use.
    QVERIFY2(outcome.finished, where + "crashed or hung: " + outcome.err.toUtf8());
    // 1 is the one accepted failure status; any other number counts as an unexpected end.
    QVERIFY2(outcome.status == 0 || outcome.status == 1,
             where + "exit " + QByteArray::number(outcome.status) + outcome.err.toUtf8());
    // Any name that is not a report file, such as a temporary copy, counts as left behind.
    for (const QString& name : test_files::file_names(out))
        QVERIFY2(report_names.contains(name), where + "left behind: " + name.toUtf8());
    const QStringList listed = lines_of(outcome.out);
    // On success each file is named on a line of its own, so five lines are due; on failure there
    // must be a message instead.
    if (outcome.status == 0)
        QVERIFY2(listed.size() == report_names.size(), where + outcome.out.toUtf8());
    else
        QVERIFY2(!outcome.err.isEmpty(), where + "failed without a word");
    for (const QString& name : report_names) {
        const QString path = out + u'/' + name;
        // A listed file must exist and be whole. An unlisted one may be absent or still old, but
        // if it holds anything else it must be whole too.
        const bool is_listed = listed.contains(path);
        if (!QFileInfo::exists(path)) {
            QVERIFY2(!is_listed, where + "listed but absent: " + name.toUtf8());
            continue;
        }
        if (!is_listed && test_files::contents(path) == old_content)
            continue;
        const QByteArray shown = where + name.toUtf8() + (is_listed ? " (listed): " : ": ");
        // The comparison with the reference decides; bmp_problem merely explains the difference,
        // and is empty when the file is a whole bitmap of something else.
        if (name.endsWith(u".bmp"_s)) {
            QVERIFY2(test_files::contents(path) == m_report_pictures.at(name),
                     shown + complete_files::bmp_problem(path).toUtf8());
            continue;
        }
        const QString problem = complete_files::zip_problem(path);
        QVERIFY2(problem.isEmpty(), shown + problem.toUtf8());
        // A zip can be whole and still carry a damaged picture, so the image inside the report is
        // compared by its pixels.
        if (name == report_names[0])
            QVERIFY2(QImage::fromData(complete_files::zip_part(path, picture_part)) ==
                         m_report_picture,
                     shown + "its picture is not the histogram");
    }
}

std::map<QString, QByteArray> TestCommandFaults::whole_installation(const QString& root,
                                                                    const QString& folder) {
    const QString reference_folder = m_reference.filePath(u"Quorvel"_s);
    std::map<QString, QByteArray> whole;
    for (const auto& [name, bytes] : m_installed)
        whole[folder + u'/' + name] = bytes;
    // The entry names the installation folder, so the reference folder's path is exchanged for
    // this run's. The replacement is made on a copy because replace changes the array it is called
    // on.
    whole[root + u'/' + entry_in_root] =
        QByteArray(m_reference_entry)
            .replace(QFile::encodeName(reference_folder), QFile::encodeName(folder));
    return whole;
}

void TestCommandFaults::put_old_installation(const QString& root, const QString& folder) {
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(root + u"/home/Desktop"_s));
    QVERIFY(QDir().mkpath(root + u"/config"_s));
    // whole_installation supplies the paths, so the desktop entry gets an old version as well as
    // the files in the folder.
    for (const auto& [path, bytes] : whole_installation(root, folder))
        test_files::write_file(path, old_content);
    // The registry names a third folder, neither the reference nor this run's, so a failed run
    // that recorded its own folder would be noticed.
    test_files::write_file(root + u'/' + registry_in_root, "[General]\npath=/old/Quorvel\n");
}

// registry_before must be read after the old files are put in place and before the installer
// starts, or it does not describe the state a failure has to keep.
void TestCommandFaults::check_install(const CommandOutcome& outcome, const QString& root,
                                      const QString& folder, const QByteArray& registry_before,
                                      const QByteArray& where) {
    QVERIFY2(outcome.finished, where + "crashed or hung: " + outcome.err.toUtf8());
    // Old and new installations use the same names, so anything else in the folder was left by
    // this run.
    for (const QString& name : test_files::file_names(folder))
        QVERIFY2(m_installed.count(name), where + "left behind: " + name.toUtf8());
    for (const QString& name : test_files::file_names(root + u"/home/Desktop"_s))
        QVERIFY2(name == u"Quorvel.desktop"_s, where + "left behind: " + name.toUtf8());
    const QStringList listed = lines_of(outcome.out);
    for (const auto& [path, bytes] : whole_installation(root, folder)) {
        const QByteArray now = test_files::contents(path);
        const bool whole = now == bytes;
        // Exit 0 or a printed path is a promise that the file is whole. Otherwise three states are
        // accepted: whole, old or absent. A file cut in the middle matches none of them.
        if (outcome.status == 0 || listed.contains(path))
            QVERIFY2(whole, where + "written but cut: " + path.toUtf8());
        else
            QVERIFY2(whole || now == old_content || !QFileInfo::exists(path),
                     where + "cut: " + path.toUtf8());
    }
    const QByteArray registry_now = test_files::contents(root + u'/' + registry_in_root);
    if (outcome.status == 0) {
        // As with the desktop entry, the stored folder is the one expected difference from the
        // reference registry.
        const QByteArray expected =
            QByteArray(m_reference_registry)
                .replace(QFile::encodeName(m_reference.filePath(u"Quorvel"_s)),
                         QFile::encodeName(folder));
        QVERIFY2(registry_now == expected, where + "registry: " + registry_now);
    } else {
        QVERIFY2(!outcome.err.isEmpty(), where + "failed without a word");
        // Even if some files were written whole, a failed installation must not change the
        // recorded folder.
        QVERIFY2(registry_now == registry_before, where + "registry changed: " + registry_now);
    }
}

void TestCommandFaults::report_data() {
    QTest::addColumn<bool>("with_old");
    QTest::newRow("no old files") << false;
    QTest::newRow("old files") << true;
}

void TestCommandFaults::report() {
    QFETCH(bool, with_old);
    for (const qint64 limit : sweep_limits(m_report_sizes)) {
        // A new root for each limit, so no file from an earlier run can be taken for output of
        // this one.
        QTemporaryDir root;
        const QString out = root.filePath(u"out"_s);
        if (with_old)
            put_old_report(out);
        const CommandOutcome outcome = run_report(limit, root.path(), out);
        const QByteArray where = limit_text(limit).toUtf8() + ": ";
        // Just the two ends have a fixed result: no limit must succeed and limit 0 must fail. In
        // between either exit is accepted, as long as check_report finds the files in keeping with
        // it.
        if (limit == limited_child::unlimited)
            QVERIFY2(outcome.status == 0, where + outcome.err.toUtf8());
        if (limit == 0)
            QVERIFY2(outcome.status != 0, where + "nothing can be written, yet it exits 0");
        check_report(outcome, out, where);
        // The checks return only from their own method, so without this the sweep would go on
        // after a failure.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestCommandFaults::install_data() {
    QTest::addColumn<bool>("with_old");
    QTest::newRow("no earlier installation") << false;
    QTest::newRow("over an earlier installation") << true;
}

void TestCommandFaults::install() {
    QFETCH(bool, with_old);
    for (const qint64 limit : sweep_limits(m_install_sizes)) {
        QTemporaryDir root;
        const QString folder = root.filePath(u"Quorvel"_s);
        if (with_old)
            put_old_installation(root.path(), folder);
        // Read after the old installation is in place, so it holds the old path when there is one.
        const QByteArray registry_before = test_files::contents(root.filePath(registry_in_root));
        const CommandOutcome outcome = run_install(limit, root.path(), folder);
        const QByteArray where = limit_text(limit).toUtf8() + ": ";
        if (limit == limited_child::unlimited)
            QVERIFY2(outcome.status == 0, where + outcome.err.toUtf8());
        if (limit == 0)
            QVERIFY2(outcome.status != 0, where + "nothing can be written, yet it exits 0");
        // Runs for every limit, whatever the exit status: a failed installation is held to rules
        // of its own.
        check_install(outcome, root.path(), folder, registry_before, where);
        if (QTest::currentTestFailed())
            return;
    }
}

// A disk that fills up: the files and their temporary copies share the
// little space there is, and a write fails with "no space" rather than at a
// size limit.
void TestCommandFaults::full_disk_data() {
    QTest::addColumn<bool>("install");
    QTest::addColumn<bool>("with_old");
    // Four rows: each program with and without old files.
    for (const bool install : {false, true})
        for (const bool with_old : {false, true})
            QTest::addRow("%s, %s", install ? "install" : "report",
                          with_old ? "old files" : "no old files")
                << install << with_old;
}

void TestCommandFaults::full_disk() {
    QFETCH(bool, install);
    QFETCH(bool, with_old);
    const std::vector<qint64>& sizes = install ? m_install_sizes : m_report_sizes;
    // The qint64 start value makes the sum run in 64 bits. The disk size built from it is rounded
    // down to whole pages: 100000 bytes needed give 1248576, then 304 pages or 1245184 bytes.
    const qint64 needed = std::accumulate(sizes.begin(), sizes.end(), qint64(0));
    // Room for every file and a temporary copy of each beside it.
    SmallDisk disk((2 * needed + (1 << 20)) / 4096 * 4096);
    // Lacking the right to mount is no failure of the programs, so the test is skipped instead.
    if (!disk.mounted())
        QSKIP("no small tmpfs can be mounted here (needs root)");

    // The files take whole pages one after another, in the order they are
    // written: the free space ends halfway into each, and at every step past
    // the installer's program (or from the start, for the report) until
    // there is room for all.
    std::set<qint64> free_space{0, 4096};
    // The pages taken by the files before the current one. Sizes 5000 and 3000 give the points
    // 2500 and 8192 + 1500 = 9692, because the first file fills two pages.
    qint64 used = 0;
    for (const qint64 size : sizes) {
        free_space.insert(used + size / 2);
        used += (size + 4095) / 4096 * 4096;
    }
    // The page-by-page steps for the installer start after its first file, which the halfway point
    // above already covers.
    const qint64 first = install ? (sizes.front() + 4095) / 4096 * 4096 : 0;
    // The sweep goes 64 KiB past the total, to take in the space needed beyond the files
    // themselves. The installer moves by one page, the report by eight.
    for (qint64 free = first; free < used + 65536; free += install ? 4096 : 32768)
        free_space.insert(free);
    // Larger than every value before it, so it is the last in the set; the run at this value has
    // to succeed.
    free_space.insert(2 * needed + (512 << 10));
    for (const qint64 free : free_space) {
        disk.clear();
        // The installer's home and settings share the disk with the folder
        // (one full home partition); the report's work folders do not.
        QTemporaryDir elsewhere;
        const QString root = install ? disk.path() + u"/root"_s : elsewhere.path();
        const QString target = disk.path() + (install ? u"/Quorvel"_s : u"/out"_s);
        // The folders are made while there is still room; on the full disk mkpath could fail
        // before the program even starts.
        make_private_folders(root);
        // Old files go in before the filler, so the space they take is not counted as free.
        if (with_old)
            install ? put_old_installation(root, target) : put_old_report(target);
        const QByteArray registry_before = test_files::contents(root + u'/' + registry_in_root);
        // The last step before the run, so that what was set up above does not eat into the free
        // space being tested.
        QVERIFY(disk.fill_leaving(free));

        // No size limit here: the lack of space is the one obstacle, so the programs meet a
        // different error from that in the other sweeps.
        const CommandOutcome outcome = install ? run_install(limited_child::unlimited, root, target)
                                               : run_report(limited_child::unlimited, root, target);
        const QByteArray where = QByteArray::number(free) + " bytes free: ";
        if (free == 0)
            QVERIFY2(outcome.status != 0, where + "the disk is full, yet it exits 0");
        // The set is sorted, so its last element is the roomy case added after the loops; failing
        // there would mean that the disk is not the cause.
        if (free == *free_space.rbegin())
            QVERIFY2(outcome.status == 0, where + outcome.err.toUtf8());
        if (install)
            check_install(outcome, root, target, registry_before, where);
        else
            check_report(outcome, target, where);
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(TestCommandFaults)
#include "tst_command_faults.moc"
