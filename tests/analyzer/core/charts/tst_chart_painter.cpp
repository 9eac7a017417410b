#include "analyzer/core/charts/chart_painter.h"

#include "analyzer/core/charts/histogram_chart.h"
#include "analyzer/core/state/exam_state.h"

#include <QTest>

using namespace quorvel;

namespace {

// Counts neighbouring pairs of set pixels along each diagonal inside the
// image, to tell which way a hatch runs.
struct DiagonalPairs {
    int down = 0; // (x, y) and (x + 1, y + 1): top left to bottom right
    int up = 0;   // (x, y) and (x + 1, y - 1): bottom left to top right
};

DiagonalPairs diagonal_pairs(const QImage& image, QRgb ink) {
    DiagonalPairs pairs;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            if (image.pixel(x, y) != ink)
                continue;
            pairs.down += image.pixel(x + 1, y + 1) == ink;
            pairs.up += image.pixel(x + 1, y - 1) == ink;
        }
    }
    return pairs;
}

} // namespace

// Painting a display list: a smoke check of the mapping, not a pixel match.
class TestChartPainter : public QObject {
    Q_OBJECT
  private slots:
    void picture_sizes();
    void histogram_bar_is_red();
    void diagonal_hatch_direction_data();
    void diagonal_hatch_direction();
    void text_hangs_from_its_corner();
    void nothing_to_paint();
};

void TestChartPainter::picture_sizes() {
    QCOMPARE(chart_pixel_size(histogram_picture_width_twips, histogram_picture_height_twips),
             QSize(295, 190));
    QCOMPARE(chart_pixel_size(line_chart_picture_width_twips, line_chart_picture_height_twips),
             QSize(294, 180));
}

void TestChartPainter::histogram_bar_is_red() {
    ExamState exam;
    exam.student_count = 8;
    exam.totals.assign(9, 55.0); // all in band 6
    ChartSettings settings;
    settings.tianchong = 0;
    const QImage image = paint_chart(histogram_display_list(exam, settings), QSize(295, 190));

    QCOMPARE(image.size(), QSize(295, 190));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QVERIFY(!image.hasAlphaChannel());
    // Band 6's bar spans x 11.6..13.1 and y 13 down to 3.4 of 22 x 15 units.
    const auto px = [&](double x, double y) {
        return image.pixel(int(x / 22 * 295), int(y / 15 * 190));
    };
    QCOMPARE(px(12.35, 8), qRgb(255, 0, 0));
    QCOMPARE(px(10.5, 8), qRgb(255, 255, 255)); // between bars, off the grid
}

void TestChartPainter::diagonal_hatch_direction_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("downward");
    QTest::newRow("4 top left to bottom right") << 4 << true;
    QTest::newRow("5 bottom left to top right") << 5 << false;
}

void TestChartPainter::diagonal_hatch_direction() {
    QFETCH(int, style);
    QFETCH(bool, downward);
    ChartDisplayList list{40, 40, {ChartBox{0, 0, 40, 40, 0x00FF0000, 0x00FF0000, style}}};
    const DiagonalPairs pairs = diagonal_pairs(paint_chart(list, QSize(40, 40)), qRgb(0, 0, 255));
    QVERIFY2(downward ? pairs.down > 10 * pairs.up : pairs.up > 10 * pairs.down,
             qPrintable(QStringLiteral("down %1 up %2").arg(pairs.down).arg(pairs.up)));
}

void TestChartPainter::text_hangs_from_its_corner() {
    ChartDisplayList list{100, 100, {ChartText{20, 30, QStringLiteral(" 89 成绩"), 7.5, 0}}};
    const QImage image = paint_chart(list, QSize(100, 100));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            ++inked;
            QVERIFY2(x >= 20 && y >= 30, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
    }
    QVERIFY(inked > 20);
}

void TestChartPainter::nothing_to_paint() {
    const QImage blank = paint_chart(ChartDisplayList{}, QSize(30, 20), Qt::yellow);
    QCOMPARE(blank.size(), QSize(30, 20));
    QCOMPARE(blank.pixel(15, 10), qRgb(255, 255, 0));
    QVERIFY(paint_chart(ChartDisplayList{}, QSize(0, 20)).isNull());
}

QTEST_MAIN(TestChartPainter)
#include "tst_chart_painter.moc"
