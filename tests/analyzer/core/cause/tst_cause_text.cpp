/*
 * Checks the wording of the cause captions and the text that build_cause_text makes from an
 * existing text and a set of ticked boxes. The captions test pins each wording; most build rows
 * then take their expected text from cause_caption, so they test order, numbering and line ends
 * whatever the wording is. The row with all ten boxes spells everything out and so checks both at
 * once. Each build row compares the text, the count and the focus flag together.
 */
#include "analyzer/core/cause/cause_text.h"

#include <QTest>

#include <initializer_list>

using namespace quorvel;

using Ticks = std::array<bool, cause_box_count>;
// Lets the array travel through QTest's data columns, which hold their values by meta-type; it has
// to stand at global scope, before the first use as a column.
Q_DECLARE_METATYPE(Ticks)

// The captions and the numbered text built from the ticked boxes.
class TstCauseText : public QObject {
    Q_OBJECT

  private slots:
    void captions_data();
    void captions();
    void build_data();
    void build();
};

namespace {

// The braces start all boxes as unticked, so an empty list means nothing ticked. Box numbers must
// lie in 0 to cause_box_count - 1, since the index is not checked.
Ticks ticks(std::initializer_list<int> boxes) {
    Ticks ticked{};
    for (const int box : boxes)
        ticked[size_t(box)] = true;
    return ticked;
}

const QString crlf = QStringLiteral("\r\n");

} // namespace

void TstCauseText::captions_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("caption");

    QTest::newRow("0") << 0 << QStringLiteral("试题偏容易，难度有待提高；");
    QTest::newRow("1") << 1 << QStringLiteral("试题难易适当，能够反映学生的真实水平；");
    QTest::newRow("2") << 2 << QStringLiteral("试题偏难，成绩普遍不高；");
    QTest::newRow("3") << 3 << QStringLiteral("对基础知识掌握较好，但运用能力较差；");
    QTest::newRow("4") << 4 << QStringLiteral("基础知识薄弱，基本概念或理论理解不透彻；");
    QTest::newRow("5") << 5 << QStringLiteral("非智力性失分，练习量较小，作业潦草；");
    QTest::newRow("6") << 6 << QStringLiteral("区分度较大，对同一知识掌握的差别较明显；");
    QTest::newRow("7") << 7 << QStringLiteral("可信度较高，成绩符合正态分布；");
    QTest::newRow("8") << 8 << QStringLiteral("标准差合理，反映出整体教学效果较好；");
    QTest::newRow("custom adds nothing after the number") << 9 << QString();
}

void TstCauseText::captions() {
    QFETCH(int, box);
    QFETCH(QString, caption);
    QCOMPARE(cause_caption(box), caption);
}

void TstCauseText::build_data() {
    QTest::addColumn<QString>("existing");
    QTest::addColumn<Ticks>("ticked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("numbered");
    QTest::addColumn<bool>("focus");

    const QString easy = cause_caption(0);
    const QString hard = cause_caption(2);
    // Ends with a line end of its own, so that causes put behind it start on a new line without an
    // extra break.
    const QString imported = QStringLiteral("上次的分析：学生复习不够。") + crlf;

    QTest::newRow("two presets numbered, each with CR LF")
        << QString() << ticks({0, 2})
        << QStringLiteral("1、") + easy + crlf + QStringLiteral("2、") + hard + crlf << 2 << false;
    // The count is 1 even though no number is written: a lone preset is given as its bare caption.
    QTest::newRow("one preset alone: caption without number or line end")
        << QString() << ticks({0}) << easy << 1 << false;
    // Box 9 has no caption but still takes a number, and its line stays open for the user's own
    // words.
    QTest::newRow("preset and custom: the custom line is left empty")
        << QString() << ticks({0, 9})
        << QStringLiteral("1、") + easy + crlf + QStringLiteral("2、") + crlf << 2 << false;
    // With no preset to insert the count is 0 and the text field is to get the focus.
    QTest::newRow("custom alone: empty text to write in")
        << QString() << ticks({9}) << QString() << 0 << true;
    QTest::newRow("nothing ticked: empty text to write in")
        << QString() << ticks({}) << QString() << 0 << true;
    // Differs from the next row only in the custom box: without a tick the old text stays, with it
    // the text is emptied. Count and focus are the same in both.
    QTest::newRow("nothing ticked keeps the text")
        << imported << ticks({}) << imported << 0 << true;
    QTest::newRow("custom alone empties the text")
        << imported << ticks({9}) << QString() << 0 << true;
    // A single preset drops the old text, while two or more boxes are added behind it.
    QTest::newRow("one preset replaces the text")
        << imported << ticks({3}) << cause_caption(3) << 1 << false;
    // Numbering starts at 1 whatever the existing text contains.
    QTest::newRow("several causes go behind the text")
        << imported << ticks({1, 9})
        << imported + QStringLiteral("1、") + cause_caption(1) + crlf + QStringLiteral("2、") + crlf
        << 2 << false;
    // Box 8 stands above box 4 on the panel but is numbered by its box.
    QTest::newRow("numbered by box, not by place on the panel")
        << QString() << ticks({8, 4, 3})
        << QStringLiteral("1、") + cause_caption(3) + crlf + QStringLiteral("2、") +
               cause_caption(4) + crlf + QStringLiteral("3、") + cause_caption(8) + crlf
        << 3 << false;
    QTest::newRow("all ten") << QString() << ticks({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
                             << QStringLiteral("1、试题偏容易，难度有待提高；\r\n"
                                               "2、试题难易适当，能够反映学生的真实水平；\r\n"
                                               "3、试题偏难，成绩普遍不高；\r\n"
                                               "4、对基础知识掌握较好，但运用能力较差；\r\n"
                                               "5、基础知识薄弱，基本概念或理论理解不透彻；\r\n"
                                               "6、非智力性失分，练习量较小，作业潦草；\r\n"
                                               "7、区分度较大，对同一知识掌握的差别较明显；\r\n"
                                               "8、可信度较高，成绩符合正态分布；\r\n"
                                               "9、标准差合理，反映出整体教学效果较好；\r\n"
                                               "10、\r\n")
                             << 10 << false;
}

void TstCauseText::build() {
    QFETCH(QString, existing);
    QFETCH(Ticks, ticked);
    QFETCH(QString, text);
    QFETCH(int, numbered);
    QFETCH(bool, focus);

    const CauseBuild build = build_cause_text(existing, ticked);
    QCOMPARE(build.text, text);
    QCOMPARE(build.numbered_count, numbered);
    QCOMPARE(build.focus_text, focus);
}

QTEST_GUILESS_MAIN(TstCauseText)
#include "tst_cause_text.moc"
