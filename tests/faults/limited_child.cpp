/*
 * Runs work in a child process under a file-size limit and brings the result back to the parent.
 * run_code forks and calls a function directly, with a pipe carrying one status line and then the
 * reason; run_command starts a program through QProcess and collects its output. Both apply the
 * limit inside the child, so the caller's own files are never limited. A child that overruns its
 * timeout is killed and reported as not finished.
 */
#include "tests/faults/limited_child.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace limited_child {

namespace {

// The signal is ignored even when no limit is asked for, so limited and unlimited runs differ in
// the limit alone. Soft and hard limit are equal, so an ordinary child cannot raise its own.
void apply_limit(qint64 limit_bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    if (limit_bytes < 0)
        return;
    const rlimit limit{rlim_t(limit_bytes), rlim_t(limit_bytes)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A pipe is not a file: the limit does not apply to it.
void write_all(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than offered, so the loop moves on by what was taken; a call
        // interrupted by a signal is simply repeated.
        const ssize_t wrote = ::write(fd, data, size_t(left));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        data += wrote;
        left -= wrote;
    }
}

// Reads until the writer closes the pipe; false when that takes longer than
// the timeout (a hung child).
bool read_all(int fd, int timeout_ms, QByteArray& bytes) {
    // One deadline covers the whole read, so a child that sends a little at a time cannot stretch
    // the timeout.
    QDeadlineTimer deadline(timeout_ms);
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return false;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the pipe, which poll also wakes up for.
        if (got <= 0)
            return true;
        bytes.append(buffer, got);
    }
}

} // namespace

ChildOutcome run_code(qint64 limit_bytes, const std::function<Said()>& code, int timeout_ms) {
    ChildOutcome outcome;
    int channel[2];
    // Close-on-exec, so a program the code starts cannot keep the pipe open.
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        outcome.trouble = QStringLiteral("pipe failed");
        return outcome;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        outcome.trouble = QStringLiteral("fork failed");
        return outcome;
    }
    if (child == 0) {
        ::close(channel[0]);
        apply_limit(limit_bytes);
        const Said said = code();
        // The report is "ok" or "failed" on the first line and the reason after it, as in
        // "failed\ndisk full".
        write_all(channel[1],
                  (said.ok ? QByteArray("ok\n") : QByteArray("failed\n")) + said.reason.toUtf8());
        ::close(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent's own write end is closed by now; while it stayed open, the read could not reach
    // the end of the pipe.
    QByteArray report;
    const bool ended = read_all(channel[0], timeout_ms, report);
    ::close(channel[0]);
    // Must come before waitpid, which would otherwise wait for the hung child without a timeout.
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the exit status, since the kill above would otherwise be reported as a death
    // by signal.
    if (!ended) {
        outcome.trouble = QStringLiteral("child hung");
        return outcome;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.trouble = WIFSIGNALED(status)
                              ? QStringLiteral("child killed by signal %1").arg(WTERMSIG(status))
                              : QStringLiteral("child exited with %1").arg(WEXITSTATUS(status));
        return outcome;
    }
    // Split at the first line end, so the reason may itself hold several lines.
    const qsizetype line_end = report.indexOf('\n');
    if (line_end < 0) {
        outcome.trouble = QStringLiteral("child said nothing");
        return outcome;
    }
    // Finished means that a report arrived; whether the code succeeded is in said.ok.
    outcome.finished = true;
    outcome.said.ok = report.left(line_end) == "ok";
    outcome.said.reason = QString::fromUtf8(report.mid(line_end + 1));
    return outcome;
}

CommandOutcome run_command(qint64 limit_bytes, const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, const QString& working_folder,
                           int timeout_ms) {
    CommandOutcome outcome;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(working_folder);
    // Both survive exec: the limit and the ignored signal are inherited.
    process.setChildProcessModifier([limit_bytes] { apply_limit(limit_bytes); });
    // Environment, folder and modifier must be set before this call, because the child is created
    // here.
    process.start(program, arguments);
    // Also false when the program could not be started. The second wait gives the killed process
    // time to be collected.
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished(5000);
        outcome.err = QStringLiteral("did not finish");
        return outcome;
    }
    // After a crash this is false, yet the output is still handed over for the failure message.
    outcome.finished = process.exitStatus() == QProcess::NormalExit;
    outcome.status = process.exitCode();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

} // namespace limited_child
