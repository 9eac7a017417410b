/*
 * Checks where the program puts its two temporary pictures and that the folder is its own: a real
 * directory with mode 0700, named after the process. Each test points the environment variables at
 * throwaway folders, places an obstacle such as a link, a file or a foreign owner, asks for the
 * folder and looks at what came back. The choice falls from the runtime folder to the cache folder
 * and then to the system's temporary folder. The code under test remembers its folder between
 * calls, so it has to be told to forget it around every test. The program also starts itself a
 * second time, as a child that only prints its folder.
 */
#include "common/temp_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// The private folder of the two temporary pictures.
class TstTempPaths : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init and cleanup around each slot, and around each row of a slot that has a
    // table.
    void init();
    void cleanup();
    void folder_in_runtime_dir();
    void folder_is_0700_whatever_the_umask_data();
    void folder_is_0700_whatever_the_umask();
    void loose_existing_folder_is_tightened();
    void symlink_at_quorvel_is_not_followed();
    void symlink_at_process_folder_is_not_followed();
    void file_in_the_way_is_not_used();
    void folder_of_another_user_is_not_used();
    void unusable_runtime_dir_falls_back_to_cache_data();
    void unusable_runtime_dir_falls_back_to_cache();
    void last_resort_is_the_system_temporary_folder_data();
    void last_resort_is_the_system_temporary_folder();
    void remove_deletes_pictures_and_folder();
    void remove_does_not_follow_a_planted_link();
    void removing_pictures_never_makes_a_folder();
    void folder_made_again_when_deleted();
    void two_copies_never_share_a_folder();

  private:
    QString pid() const { return QString::number(QCoreApplication::applicationPid()); }

    // Owned by this class, made in init and deleted in cleanup. Outside a running test all three
    // are null, also while the _data slots run.
    QTemporaryDir* m_runtime = nullptr;
    QTemporaryDir* m_cache = nullptr;
    QTemporaryDir* m_elsewhere = nullptr;
};

namespace {

// lstat looks at the path itself and not at what a link points to, so a link can't pass off its
// target's mode as its own.
mode_t mode_of(const QString& path) {
    struct stat st;
    // No 12-bit mode equals this value, so a missing path fails each comparison with 0700.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    // Drops the file type and keeps the permissions with the setuid, setgid and sticky bits, so a
    // stray special bit shows as well.
    return st.st_mode & 07777;
}

// A link to a folder gives false here, which QFileInfo::isDir would not.
bool is_real_folder(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the file or empties an existing one. False means that it could not be opened or that the
// two bytes were not taken.
bool write_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("BM") == 2;
}

} // namespace

// Every test gets its own runtime and cache folders and starts with no
// folder remembered.
void TstTempPaths::init() {
    m_runtime = new QTemporaryDir;
    m_cache = new QTemporaryDir;
    m_elsewhere = new QTemporaryDir;
    QVERIFY(m_runtime->isValid() && m_cache->isValid() && m_elsewhere->isValid());
    // Set anew each time, which also undoes what an earlier test or row did to these two
    // variables.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache->path()));
    remove_temp_picture_folder();
}

void TstTempPaths::cleanup() {
    // Comes before the deletes, while the folders still exist. Each QTemporaryDir then removes its
    // directory with everything left in it.
    remove_temp_picture_folder();
    delete m_runtime;
    delete m_cache;
    delete m_elsewhere;
    m_runtime = m_cache = m_elsewhere = nullptr;
}

void TstTempPaths::folder_in_runtime_dir() {
    const QString folder = temp_picture_folder();
    // The layout is <runtime>/Quorvel/<pid>. Both levels made here must be 0700, not just the
    // inner one.
    QCOMPARE(folder, m_runtime->path() + QStringLiteral("/Quorvel/") + pid());
    QVERIFY(is_real_folder(folder));
    QCOMPARE(mode_of(m_runtime->path() + QStringLiteral("/Quorvel")), mode_t(0700));
    QCOMPARE(mode_of(folder), mode_t(0700));
    QCOMPARE(report_picture_path(), folder + QStringLiteral("/频数分布.bmp"));
    QCOMPARE(chart_picture_path(), folder + QStringLiteral("/频数分布1.bmp"));
    QCOMPARE(QFileInfo(report_picture_path()).path(), QFileInfo(chart_picture_path()).path());
    // Asking again gives the same folder, so paths handed out earlier stay good.
    QCOMPARE(temp_picture_folder(), folder);
    QVERIFY(write_file(report_picture_path()));
    QVERIFY(write_file(chart_picture_path()));
}

void TstTempPaths::folder_is_0700_whatever_the_umask_data() {
    QTest::addColumn<int>("mask");

    QTest::newRow("022") << 022;
    QTest::newRow("000") << 0;
    QTest::newRow("077") << 077;
    // Under this mask a mkdir with 0700 yields mode 0, so the mode must be set again after the
    // folder is made. Mask 0 tests the opposite: nothing is taken away, so the mode asked for must
    // already be tight.
    QTest::newRow("777") << 0777;
}

void TstTempPaths::folder_is_0700_whatever_the_umask() {
    QFETCH(int, mask);
    // The umask belongs to the whole process. It is put back before the first check, since a
    // failing check returns and would leave it set.
    const mode_t saved = ::umask(mode_t(mask));
    const QString folder = temp_picture_folder();
    ::umask(saved);
    QCOMPARE(folder, m_runtime->path() + QStringLiteral("/Quorvel/") + pid());
    QCOMPARE(mode_of(m_runtime->path() + QStringLiteral("/Quorvel")), mode_t(0700));
    QCOMPARE(mode_of(folder), mode_t(0700));
}

void TstTempPaths::loose_existing_folder_is_tightened() {
    const QString quorvel = m_runtime->path() + QStringLiteral("/Quorvel");
    QVERIFY(QDir().mkdir(quorvel));
    // Done as a separate step because the umask cuts the mode given to mkdir but not the one given
    // to chmod.
    QVERIFY(::chmod(QFile::encodeName(quorvel).constData(), 0777) == 0);
    const QString folder = temp_picture_folder();
    QCOMPARE(folder, quorvel + u'/' + pid());
    QCOMPARE(mode_of(quorvel), mode_t(0700));
    QCOMPARE(mode_of(folder), mode_t(0700));
}

void TstTempPaths::symlink_at_quorvel_is_not_followed() {
    const QString quorvel = m_runtime->path() + QStringLiteral("/Quorvel");
    // Following this link would put the pictures into a folder that someone else chose.
    QVERIFY(QFile::link(m_elsewhere->path(), quorvel));
    const QString folder = temp_picture_folder();
    QVERIFY(!folder.isEmpty());
    QVERIFY(is_real_folder(folder));
    QCOMPARE(mode_of(folder), mode_t(0700));
    // The slash matters: the substitute is called Quorvel-<pid>-..., which also starts with the
    // path of the link but does not lie inside it.
    QVERIFY(!folder.startsWith(quorvel + u'/'));
    QVERIFY(!QFileInfo(folder).canonicalFilePath().startsWith(m_elsewhere->path()));
    // Hidden and System bring in dot files and broken links, so nothing is overlooked. Without
    // NoDotAndDotDot no folder would ever count as empty.
    QVERIFY(QDir(m_elsewhere->path())
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    QCOMPARE(QFileInfo(quorvel).symLinkTarget(), m_elsewhere->path());
    // the fresh private folder beside it, made by mkdtemp
    QCOMPARE(QFileInfo(folder).path(), m_runtime->path());
    QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("Quorvel-") + pid() + u'-'));
    QCOMPARE(report_picture_path(), folder + QStringLiteral("/频数分布.bmp"));
    QCOMPARE(chart_picture_path(), folder + QStringLiteral("/频数分布1.bmp"));
}

void TstTempPaths::symlink_at_process_folder_is_not_followed() {
    const QString quorvel = m_runtime->path() + QStringLiteral("/Quorvel");
    QVERIFY(QDir().mkdir(quorvel));
    // Here the outer folder is fine and the link sits one level down, at the name this process
    // would take. Each level needs its own check.
    QVERIFY(QFile::link(m_elsewhere->path(), quorvel + u'/' + pid()));
    const QString folder = temp_picture_folder();
    QVERIFY(is_real_folder(folder));
    QCOMPARE(mode_of(folder), mode_t(0700));
    QVERIFY(folder != quorvel + u'/' + pid());
    QVERIFY(!QFileInfo(folder).canonicalFilePath().startsWith(m_elsewhere->path()));
    QVERIFY(QDir(m_elsewhere->path())
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    // A real write shows that the picture path doesn't lead through the link: the target must
    // still be empty afterwards.
    QVERIFY(write_file(report_picture_path()));
    QVERIFY(QDir(m_elsewhere->path())
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

void TstTempPaths::file_in_the_way_is_not_used() {
    const QString quorvel = m_runtime->path() + QStringLiteral("/Quorvel");
    QVERIFY(write_file(quorvel));
    const QString folder = temp_picture_folder();
    QVERIFY(is_real_folder(folder));
    QCOMPARE(mode_of(folder), mode_t(0700));
    // The file in the way is left alone, neither deleted nor replaced.
    QVERIFY(QFileInfo(quorvel).isFile());
}

void TstTempPaths::folder_of_another_user_is_not_used() {
    // Only root may give a folder away, so other users skip this test.
    if (::geteuid() != 0)
        QSKIP("needs root to give a folder to another user");
    const QString quorvel = m_runtime->path() + QStringLiteral("/Quorvel");
    QVERIFY(QDir().mkdir(quorvel));
    QVERIFY(::chown(QFile::encodeName(quorvel).constData(), 65534, 65534) == 0);
    const QString folder = temp_picture_folder();
    QVERIFY(is_real_folder(folder));
    // A foreign owner could change the mode or swap what is inside, so mode 0700 alone would not
    // be enough. The folder is passed over and nothing is put into it.
    QVERIFY(!folder.startsWith(quorvel + u'/'));
    QVERIFY(QDir(quorvel).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System));
}

void TstTempPaths::unusable_runtime_dir_falls_back_to_cache_data() {
    QTest::addColumn<QString>("runtime");

    QTest::newRow("unset") << QString();
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent/quorvel-runtime");
    QTest::newRow("relative path") << QStringLiteral("relative/runtime");
    // A marker, not a path. The table is filled before init, when m_runtime is still null, so the
    // slot builds the real path itself.
    QTest::newRow("a file") << QStringLiteral("FILE");
}

void TstTempPaths::unusable_runtime_dir_falls_back_to_cache() {
    QFETCH(QString, runtime);
    if (runtime.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        if (runtime == QStringLiteral("FILE")) {
            runtime = m_runtime->path() + QStringLiteral("/file");
            QVERIFY(write_file(runtime));
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    const QString folder = temp_picture_folder();
    // The cache folder gets the same two levels and the same modes as the runtime folder would.
    QCOMPARE(folder, m_cache->path() + QStringLiteral("/Quorvel/") + pid());
    QCOMPARE(mode_of(m_cache->path() + QStringLiteral("/Quorvel")), mode_t(0700));
    QCOMPARE(mode_of(folder), mode_t(0700));
    QCOMPARE(report_picture_path(), folder + QStringLiteral("/频数分布.bmp"));
}

// Neither the runtime folder nor the cache folder can be used: a private
// folder is made under the system's temporary folder, which is shared and
// usually root's.
void TstTempPaths::last_resort_is_the_system_temporary_folder_data() {
    QTest::addColumn<bool>("shared"); // sticky, world-writable, another user's
    QTest::newRow("a shared folder of another user") << true;
    QTest::newRow("a folder of ours") << false;
}

void TstTempPaths::last_resort_is_the_system_temporary_folder() {
    QFETCH(bool, shared);
    if (shared && ::geteuid() != 0)
        QSKIP("needs root to give a folder to another user");
    // Nothing can be created below a plain file, not even by root, so pointing the variables at it
    // rules out those places for every user.
    const QString file = m_runtime->path() + QStringLiteral("/file");
    QVERIFY(write_file(file));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(file));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(file + QStringLiteral("/cache")));
    const QByteArray saved_home = qgetenv("HOME");
    // A cache path derived from the home folder has to fail as well, or the last resort would not
    // be reached.
    qputenv("HOME", QFile::encodeName(file));
    // Stands in for the system's folder through TMPDIR, so the real one stays untouched.
    const QString system_temp = m_elsewhere->path() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkdir(system_temp));
    const QByteArray temp = QFile::encodeName(system_temp);
    if (shared) {
        QVERIFY(::chown(temp.constData(), 65534, 65534) == 0);
        // Sticky and writable by all, set with chmod so that the umask can't cut it.
        QVERIFY(::chmod(temp.constData(), 01777) == 0);
    }
    const QByteArray saved_tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp);
    const QString folder = temp_picture_folder();
    // Both variables are restored before the checks, which may return early. The two XDG variables
    // are set anew by init.
    qputenv("HOME", saved_home);
    if (saved_tmpdir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved_tmpdir);

    // The private folder lies directly in the temporary folder, with no shared Quorvel level in
    // between, since another user could take that name first.
    QCOMPARE(QFileInfo(folder).path(), system_temp);
    QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("Quorvel-") + pid() + u'-'));
    QVERIFY(is_real_folder(folder));
    QCOMPARE(mode_of(folder), mode_t(0700));
    QVERIFY(write_file(report_picture_path()));
}

void TstTempPaths::remove_deletes_pictures_and_folder() {
    const QString folder = temp_picture_folder();
    QVERIFY(write_file(report_picture_path()));
    QVERIFY(write_file(chart_picture_path()));
    remove_temp_picture_folder();
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/频数分布.bmp")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/频数分布1.bmp")));
    QVERIFY(!QFileInfo::exists(folder));
    // Only the folder of this process goes. Quorvel stays, as other running copies may have theirs
    // in it.
    QVERIFY(is_real_folder(m_runtime->path() + QStringLiteral("/Quorvel")));
    remove_temp_picture_folder(); // a second time does nothing
    // Removal also forgets the folder, so the next request makes it again under the same name.
    QCOMPARE(temp_picture_folder(), folder);
    QVERIFY(is_real_folder(folder));
}

void TstTempPaths::remove_does_not_follow_a_planted_link() {
    const QString folder = temp_picture_folder();
    QVERIFY(QDir().rmdir(folder));
    QVERIFY(QFile::link(m_elsewhere->path(), folder));
    // Has the name of a picture, so deleting by the remembered path would go through the link and
    // remove this file.
    const QString victim = m_elsewhere->path() + QStringLiteral("/频数分布.bmp");
    QVERIFY(write_file(victim));
    remove_temp_picture_folder();
    QVERIFY(QFileInfo::exists(victim));
}

void TstTempPaths::removing_pictures_never_makes_a_folder() {
    const QString folder = temp_picture_folder();
    QVERIFY(write_file(report_picture_path()));
    QVERIFY(write_file(chart_picture_path()));
    remove_temp_pictures();
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/频数分布.bmp")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/频数分布1.bmp")));
    QVERIFY(is_real_folder(folder)); // the run goes on with it
    // after the exit's clean-up, a window closing later leaves nothing behind
    remove_temp_picture_folder();
    // temp_picture_folder makes a missing folder, as the test above shows. Deleting the pictures
    // therefore must not ask it for their path, or the folder would be back after the clean-up.
    remove_temp_pictures();
    QVERIFY(!QFileInfo::exists(folder));
}

void TstTempPaths::folder_made_again_when_deleted() {
    const QString folder = temp_picture_folder();
    // rmdir takes only an empty folder, so no picture is written first.
    QVERIFY(QDir().rmdir(folder));
    // The remembered path is not enough: each request has to see whether the folder still exists
    // and make it again with mode 0700.
    QCOMPARE(temp_picture_folder(), folder);
    QVERIFY(is_real_folder(folder));
    QCOMPARE(mode_of(folder), mode_t(0700));
}

// A second copy of the program (another process) gets its own folder.
void TstTempPaths::two_copies_never_share_a_folder() {
    const QString mine = temp_picture_folder();
    QProcess child;
    // Carries over the runtime folder set in init, so both processes choose below the same Quorvel
    // and only the process id keeps them apart.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes main take its printing branch, so the child runs no tests and starts no child of its
    // own.
    env.insert(QStringLiteral("QUORVEL_TST_PRINT_FOLDER"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    // The child prints the process id and the folder, each ending in a newline, so the split gives
    // these two and an empty last part.
    QVERIFY(lines.size() >= 2);
    const QString theirs = lines.at(1);
    QCOMPARE(theirs, m_runtime->path() + QStringLiteral("/Quorvel/") + lines.at(0));
    QVERIFY(theirs != mine);
    QVERIFY(is_real_folder(mine));
    QVERIFY(!QFileInfo::exists(theirs)); // the child removed its own at exit
}

// Written by hand, not with a QTest macro, because the child has to turn off before any test is
// run.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QUORVEL_TST_PRINT_FOLDER")) {
        // The child copy: report pid and folder, then clean up as at exit.
        const QString folder = temp_picture_folder();
        // Printed before the removal; the parent reads it in this order, process id first.
        std::printf("%lld\n%s\n", qint64(::getpid()), QFile::encodeName(folder).constData());
        remove_temp_picture_folder();
        // No folder at all is reported as exit code 1, which the parent checks before it reads the
        // lines.
        return folder.isEmpty() ? 1 : 0;
    }
    // Needed before the tests: applicationFilePath, used to start the child, relies on it.
    QCoreApplication app(argc, argv);
    TstTempPaths test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_temp_paths.moc"
