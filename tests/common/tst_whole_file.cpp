/*
 * Tests that writing a file is all or nothing: the target holds either the complete new bytes or
 * what it held before. Failure is provoked by a file-size limit in a forked child or by a folder
 * standing at the target, and the results are read back from disk. Every test works in its own
 * temporary folder and several list it afterwards, so a forgotten temporary file shows up.
 * PendingFile is exercised as the two-step form, where the caller fills a temporary path and then
 * commits.
 */
#include "common/whole_file.h"
#include "tests/support/file_helpers.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace test_files;

namespace {

// Runs write_whole_file in a child whose files may not grow past limit bytes,
// as under `ulimit -f`; the child tells by its exit status whether the write
// was reported done (0) or refused with the full-disk reason (1).
int write_under_size_limit(const QString& path, const QByteArray& bytes, rlim_t limit) {
    // The limit holds for a whole process and an ordinary process cannot raise its hard limit
    // again, so it is set in a child and the test process stays unlimited.
    const pid_t child = fork();
    if (child == 0) {
        // By default SIGXFSZ ends the process at the limit; ignored, the write fails with an error
        // that write_whole_file can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size_limit);
        const Status written = write_whole_file(path, bytes);
        // _exit skips exit handlers and buffers inherited from the parent, so the test's own
        // output is not flushed twice. Status 2 means a failure with some other message.
        _exit(written.ok() ? 0 : written.error() == QStringLiteral("磁盘空间不足。") ? 1 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status; -1 matches neither expected outcome, so the
    // comparison fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

mode_t file_mode(const QString& path) {
    struct stat st {};
    // lstat describes a link itself rather than its target. The zeroed struct makes a failed call
    // give mode 0.
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

} // namespace

class WholeFileTest : public QObject {
    Q_OBJECT
  private slots:
    void size_limit_keeps_old_content_data();
    void size_limit_keeps_old_content();
    void link_at_target_is_replaced_not_followed();
    void folder_at_target_is_refused();
    void modes_of_new_and_replaced_files();
    void pending_file_renamed_only_on_commit();
};

void WholeFileTest::size_limit_keeps_old_content_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("nothing may be written") << qint64(5000) << qint64(0);
    QTest::newRow("cut in the middle") << qint64(50000) << qint64(20000);
    // This row and the next sit on either side of the boundary: 49999 must be refused for 50000
    // bytes, and 50000 must pass.
    QTest::newRow("one byte short") << qint64(50000) << qint64(49999);
    QTest::newRow("exactly fits") << qint64(50000) << qint64(50000);
    QTest::newRow("room to spare") << qint64(100) << qint64(8192);
}

void WholeFileTest::size_limit_keeps_old_content() {
    QFETCH(qint64, size);
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("成绩.txt"));
    const QByteArray bytes(size, 'x');
    // Both passes share one folder, so each puts the target into its starting state first.
    for (const bool had_old_file : {false, true}) {
        if (had_old_file)
            write_file(path, "old");
        else
            QFile::remove(path);
        const int outcome = write_under_size_limit(path, bytes, rlim_t(limit));
        if (size <= limit) {
            QCOMPARE(outcome, 0);
            QCOMPARE(contents(path), bytes);
        } else {
            QCOMPARE(outcome, 1);
            if (had_old_file)
                QCOMPARE(contents(path), QByteArray("old"));
            else
                QVERIFY(!QFileInfo::exists(path));
        }
        // no temporary file is left beside it
        QCOMPARE(file_names(dir.path()),
                 QFileInfo::exists(path) ? QStringList{QStringLiteral("成绩.txt")} : QStringList{});
    }
}

void WholeFileTest::link_at_target_is_replaced_not_followed() {
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("victim"));
    const QString link = dir.filePath(QStringLiteral("频数分布.bmp"));
    write_file(victim, "keep me");
    QVERIFY(QFile::link(victim, link));
    QVERIFY(write_whole_file(link, "new").ok());
    QCOMPARE(contents(victim), QByteArray("keep me"));
    // Reading through a link would also give "new", so the name itself must be shown to be a
    // regular file now.
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(contents(link), QByteArray("new"));
}

void WholeFileTest::folder_at_target_is_refused() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("book1.xlsx"));
    QVERIFY(QDir().mkdir(folder));
    const Status written = write_whole_file(folder, "x");
    QVERIFY(!written.ok());
    QCOMPARE(written.error(), QStringLiteral("已有同名的文件夹。"));
    QVERIFY(QFileInfo(folder).isDir());
    // The two-step form must refuse a folder as well: there is no temporary path to write to, and
    // commit still reports failure to a caller who did not check.
    PendingFile pending(folder);
    QVERIFY(pending.temporary_path().isEmpty());
    QVERIFY(!pending.commit().ok());
}

void WholeFileTest::modes_of_new_and_replaced_files() {
    QTemporaryDir dir;
    // A fixed mask makes the expected mode independent of the user's setting: 0777 without 022 is
    // 0755.
    const mode_t mask = umask(022);
    const QString program = dir.filePath(QStringLiteral("Quorvel"));
    QVERIFY(write_whole_file(program, "#!", FileMode::Executable).ok());
    QCOMPARE(file_mode(program) & 0777, mode_t(0755));
    const QString kept = dir.filePath(QStringLiteral("成绩.txt"));
    write_file(kept, "old");
    // 0640 differs from the 0644 that a plain new file gets under this mask, so a kept mode can be
    // told from a fresh one.
    chmod(QFile::encodeName(kept).constData(), 0640);
    QVERIFY(write_whole_file(kept, "new").ok());
    QCOMPARE(file_mode(kept) & 0777, mode_t(0640));
    umask(mask);
}

void WholeFileTest::pending_file_renamed_only_on_commit() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("book1.xlsx"));
    write_file(target, "old");
    {
        // Leaving the scope without a commit abandons the file: its half-written temporary must
        // vanish and the target stay as it was.
        PendingFile abandoned(target);
        QVERIFY(!abandoned.temporary_path().isEmpty());
        write_file(abandoned.temporary_path(), "half");
    }
    QCOMPARE(contents(target), QByteArray("old"));
    QCOMPARE(file_names(dir.path()), QStringList{QStringLiteral("book1.xlsx")});

    PendingFile pending(target);
    write_file(pending.temporary_path(), "whole");
    QVERIFY(pending.commit().ok());
    QCOMPARE(contents(target), QByteArray("whole"));
    QCOMPARE(file_names(dir.path()), QStringList{QStringLiteral("book1.xlsx")});
}

QTEST_GUILESS_MAIN(WholeFileTest)
#include "tst_whole_file.moc"
