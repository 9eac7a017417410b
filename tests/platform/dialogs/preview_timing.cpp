// Timed command, not a test: opens the print preview of a PDF, waits until the
// first page is drawn, saves a picture of the window and prints the time from
// start-up and from opening the PDF, and the peak memory.
//   quorvel_preview_timing FILE.pdf SCREENSHOT.png

#include "platform/dialogs/pdf_preview_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPdfDocument>
#include <QPdfView>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

// The page counts as drawn once its area holds dark pixels (text, borders).
bool page_is_drawn(QWidget* viewport) {
    const QImage image = viewport->grab().toImage();
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 60)
                return true;
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer since_start;
    since_start.start();
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE.pdf SCREENSHOT.png\n", argv[0]);
        return 64;
    }
    QElapsedTimer since_open;
    since_open.start();
    QPdfDocument document;
    if (document.load(QString::fromLocal8Bit(argv[1])) != QPdfDocument::Error::None)
        return 2;
    PdfPreviewDialog preview(&document);
    preview.show();

    QTimer poll;
    qint64 shown_ms = -1;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!page_is_drawn(preview.page_view()->viewport()))
            return;
        shown_ms = since_open.elapsed();
        poll.stop();
        preview.grab().save(QString::fromLocal8Bit(argv[2]));
        application.quit();
    });
    poll.start(5);
    QTimer::singleShot(30000, &application, &QApplication::quit);
    application.exec();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("pages %d  shown after %lld ms (%lld ms after start-up)  peak memory %.1f MB\n",
                document.pageCount(), shown_ms,
                shown_ms < 0 ? -1 : shown_ms + (since_start.elapsed() - since_open.elapsed()),
                usage.ru_maxrss / 1024.0);
    return shown_ms < 0 ? 1 : 0;
}
