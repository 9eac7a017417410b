#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <mutex>

namespace quorvel {

// What a batch shows while its classes finish, in any order, on any thread.
// On a terminal one line is redrawn: a bar, the classes done of all and the
// time left; otherwise (a log file, a pipe) one line per class is printed.
class BatchProgress {
  public:
    BatchProgress(std::FILE* err, int total, bool terminal);

    // A class is done; outcome is empty when all went well, otherwise why not.
    void class_done(const QString& name, const QString& outcome);
    // Ends the bar's line on a terminal.
    void finish();

    // "[#####---------------]  5/20  剩余约 0:42", the bar width columns wide.
    static QString bar_line(int done, int total, qint64 elapsed_ms, int width = 30);

  private:
    std::FILE* m_err;
    int m_total;
    bool m_terminal;
    int m_done = 0;
    QElapsedTimer m_clock;
    std::mutex m_mutex;
};

} // namespace quorvel
