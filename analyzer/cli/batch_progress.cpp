/*
 * Shows how far a batch has come, as a bar redrawn in place or as plain lines. The constructor
 * starts the clock, each class_done call counts one class and prints under the mutex, and finish
 * ends the bar's line. finish takes no lock, so it must come after the last class_done has
 * returned.
 */
#include "analyzer/cli/batch_progress.h"

namespace quorvel {

namespace {

// "1:05:03" or "4:07".
QString duration_text(qint64 seconds) {
    // 3903 seconds give 1 hour, 65 % 60 = 5 minutes and 3 seconds; "5:03" is then padded to
    // "05:03" behind the hour.
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString rest =
        QStringLiteral("%1:%2").arg(minutes).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return rest;
    return QStringLiteral("%1:%2").arg(hours).arg(rest.rightJustified(5, u'0'));
}

} // namespace

BatchProgress::BatchProgress(std::FILE* err, int total, bool terminal)
    : m_err(err), m_total(total), m_terminal(terminal) {
    m_clock.start();
    if (m_terminal)
        std::fprintf(m_err, "%s", bar_line(0, m_total, 0).toUtf8().constData());
}

QString BatchProgress::bar_line(int done, int total, qint64 elapsed_ms, int width) {
    // Rounds down: 5 of 20 at width 30 fills 150 / 20 = 7 columns. A total of 0 gives a full bar
    // and avoids the division.
    const int filled = total > 0 ? int(qint64(width) * done / total) : width;
    QString line = QStringLiteral("[%1%2] %3/%4")
                       .arg(QString(filled, u'#'), QString(width - filled, u'-'))
                       .arg(done, QString::number(total).size())
                       .arg(total);
    // The time left at the pace so far; nothing to go on before the first class.
    if (done > 0 && done < total) {
        // With 5 of 20 done in 14000 ms, 14000 * 15 / 5 = 42000 ms are left, shown as "0:42". Part
        // seconds round up.
        const qint64 left_ms = elapsed_ms * (total - done) / done;
        line += QStringLiteral("  剩余约 %1").arg(duration_text((left_ms + 999) / 1000));
    }
    return line;
}

void BatchProgress::class_done(const QString& name, const QString& outcome) {
    // Covers counting and printing together, so the counts appear in rising order and lines do not
    // mix.
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_done;
    if (m_terminal) {
        // A failure stays on its own line above the bar.
        if (!outcome.isEmpty())
            std::fprintf(m_err, "\r\033[K%s：%s\n", name.toUtf8().constData(),
                         outcome.toUtf8().constData());
        // Goes back to the line's start and erases it, as a shorter new line would leave the old
        // end visible.
        std::fprintf(m_err, "\r\033[K%s",
                     bar_line(m_done, m_total, m_clock.elapsed()).toUtf8().constData());
    } else {
        const QString line = QStringLiteral("[%1/%2] %3：%4")
                                 .arg(m_done)
                                 .arg(m_total)
                                 .arg(name, outcome.isEmpty() ? QStringLiteral("完成") : outcome);
        std::fprintf(m_err, "%s\n", line.toUtf8().constData());
    }
    std::fflush(m_err);
}

void BatchProgress::finish() {
    if (m_terminal) {
        std::fprintf(m_err, "\n");
        std::fflush(m_err);
    }
}

} // namespace quorvel
