#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// What a command run by a test gave: its exit status (-1 when it did not end
// normally in time), its output and its messages.
struct CommandRun {
    int status = -1;
    QByteArray out;
    QString err;

    QStringList out_lines() const {
        return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    }
};

// Waits for a started process and collects what it gave.
inline CommandRun finish_command(QProcess& process, int timeout_ms = 120000) {
    CommandRun run;
    if (!process.waitForFinished(timeout_ms) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

#ifdef QUORVEL_CLI
// quorvel-cli with the test's own environment.
inline CommandRun run_cli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(QUORVEL_CLI), arguments);
    return finish_command(process);
}
#endif
