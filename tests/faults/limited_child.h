#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// Runs code or a command with a file-size limit (RLIMIT_FSIZE) and SIGXFSZ
// ignored, as on a disk that fills up: a write beyond the limit is cut short
// and the next one fails with EFBIG, without the signal ending the process.
namespace limited_child {

// No limit at all.
inline constexpr qint64 unlimited = -1;

// What the code said in the child.
struct Said {
    bool ok = false;
    QString reason; // the writer's message when it reported a failure
};

struct ChildOutcome {
    bool finished = false; // false: crashed, hung or could not be started
    Said said;
    QString trouble; // why it did not finish
};

// Forks; the child sets the limit, runs the code and reports what it said
// through a pipe, then ends without running destructors. The code must not
// rely on threads of the parent (the child has only the calling thread).
// A child that takes longer than the timeout is killed.
ChildOutcome run_code(qint64 limit_bytes, const std::function<Said()>& code,
                      int timeout_ms = 120000);

struct CommandOutcome {
    bool finished = false;
    int status = -1;
    QString out;
    QString err;
};

CommandOutcome run_command(qint64 limit_bytes, const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, const QString& working_folder,
                           int timeout_ms = 120000);

} // namespace limited_child
