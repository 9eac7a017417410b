// The column chart picture: its size, its columns in the series colour at
// the heights and widths the settings give, and its value scale.

#include "platform/sheet/chart_renderer.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestChartRenderer : public QObject {
    Q_OBJECT

  private slots:
    void picture();
    void layout_data();
    void layout();
    void saves_bitmap();
};

namespace {

// Three labels, so each list of values in these tests has three entries too.
const QStringList labels = {u"0-9"_s, u"10-19"_s, u"20-29"_s};

} // namespace

void TestChartRenderer::picture() {
    ColumnChart settings;
    settings.fill = QColor(0x12, 0x9a, 0x34);
    settings.title = u"频数分布"_s;
    settings.value_labels = true;
    settings.plot_area_fill = QColor(Qt::white);
    // The zero in the middle gives a column of no height, whose band must stay free of the series
    // colour.
    const std::vector<double> values = {2, 0, 5};
    const QImage image = render_column_chart(settings, labels, values);
    QCOMPARE(image.size(), QSize(480, 288));

    // Computed from the same settings, labels and values as the picture, so its rectangles tell
    // where to look for pixels.
    const ColumnChartLayout layout = column_chart_layout(settings, labels, values);
    QCOMPARE(layout.bars.size(), std::size_t(3));
    // The centre of a column must show the plain fill, so a value label may not cover it.
    QCOMPARE(image.pixelColor(layout.bars[2].center().toPoint()), settings.fill);
    QCOMPARE(image.pixelColor(layout.bars[0].center().toPoint()), settings.fill);
    // Above the empty band the plot stays white.
    QCOMPARE(image.pixelColor(
                 QPoint(int(layout.bars[1].center().x()), int(layout.plot.center().y()) - 20)),
             QColor(Qt::white));
    // A valid rectangle has a width and height above zero; the plot begins below it.
    QVERIFY(layout.title.isValid() && layout.plot.top() > layout.title.bottom());

    settings.size = QSize(300, 200);
    QCOMPARE(render_column_chart(settings, labels, values).size(), QSize(300, 200));
}

void TestChartRenderer::layout_data() {
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<int>("gap");
    QTest::addColumn<double>("axis_max");
    QTest::addColumn<double>("unit");

    QTest::newRow("small counts") << std::vector<double>{2, 0, 7} << 30 << 8.0 << 1.0;
    // The scale ends above the largest value even when that value is a multiple of the unit: 20
    // goes to 25, and 3 below goes to 3.5.
    QTest::newRow("twenty") << std::vector<double>{20, 3, 1} << 30 << 25.0 << 5.0;
    QTest::newRow("three") << std::vector<double>{3, 1, 0} << 150 << 3.5 << 0.5;
    // Without a positive value the scale still runs to 1, so heights are never divided by zero.
    QTest::newRow("all zero") << std::vector<double>{0, 0, 0} << 30 << 1.0 << 0.2;
}

void TestChartRenderer::layout() {
    QFETCH(std::vector<double>, values);
    QFETCH(int, gap);
    QFETCH(double, axis_max);
    QFETCH(double, unit);
    ColumnChart settings;
    settings.gap_width = gap;
    const ColumnChartLayout layout = column_chart_layout(settings, labels, values);
    QCOMPARE(layout.axis_min, 0.0);
    QCOMPARE(layout.axis_max, axis_max);
    QCOMPARE(layout.major_unit, unit);
    // One slot for each of the three labels. With a gap of 150 a column takes 1 / 2.5 = 40% of its
    // slot, with 30 about 77%.
    const double slot = layout.plot.width() / 3;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Column width and gap share the slot as width : gap% of width.
        QVERIFY(qAbs(layout.bars[i].width() * (1 + gap / 100.0) - slot) < 1e-6);
        // A value of 20 on a scale to 25 fills 80% of the plot height, and a zero gives height 0.
        QVERIFY(qAbs(layout.bars[i].height() - values[i] / axis_max * layout.plot.height()) < 1e-6);
        // Columns stand on the lower edge of the plot because the scale starts at 0.
        QVERIFY(qAbs(layout.bars[i].bottom() - layout.plot.bottom()) < 1e-6);
    }
}

void TestChartRenderer::saves_bitmap() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"频数分布1.bmp"_s);
    const QImage image = render_column_chart(ColumnChart{}, labels, {1, 2, 3});
    // An empty return means the file was saved; otherwise it holds the error text.
    QVERIFY(save_bitmap(image, path).isEmpty());
    QImage back(path);
    QCOMPARE(back.size(), image.size());
    // A point near the corner, outside the plot, shows the default background.
    QCOMPARE(back.pixelColor(10, 10), QColor(Qt::white));
    // The folder does not exist, so saving has to report a failure.
    QVERIFY(!save_bitmap(image, folder.filePath(u"no/such/p.bmp"_s)).isEmpty());
}

// Drawing text needs fonts, and those need a GUI application object.
QTEST_MAIN(TestChartRenderer)
#include "tst_chart_renderer.moc"
