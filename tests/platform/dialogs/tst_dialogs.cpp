/*
 * Checks how a filter string is split into descriptions and patterns, and how the scripted dialogs
 * pick their answers. Queued answers are used first. With nothing queued, a message box returns
 * its default button and the other dialogs tested here report a cancel. Calls are recorded in
 * order, so a test can read back what was asked.
 */
#include "platform/dialogs/fake_dialogs.h"

#include <QTest>

// Filters written the classic way, and the scripted fake every form test
// relies on.
class TestDialogs : public QObject {
    Q_OBJECT

  private slots:
    void parses_filter_data();
    void parses_filter();
    void fake_takes_default_button_data();
    void fake_takes_default_button();
    void fake_returns_queued_answers_in_order();
};

void TestDialogs::parses_filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("pairs"); // description, pattern, ...

    // The bar at the end closes the pair and must not add an empty entry.
    QTest::newRow("one entry with trailing bar")
        << QStringLiteral("word文件(*.docx)|*.docx|")
        << QStringList{QStringLiteral("word文件(*.docx)"), QStringLiteral("*.docx")};
    QTest::newRow("two entries") << QStringLiteral("文本文件(*.txt)|*.txt|所有文件|*.*")
                                 << QStringList{QStringLiteral("文本文件(*.txt)"),
                                                QStringLiteral("*.txt"), QStringLiteral("所有文件"),
                                                QStringLiteral("*.*")};
    QTest::newRow("empty") << QString() << QStringList{};
    // Half a pair yields no entry at all.
    QTest::newRow("description without pattern") << QStringLiteral("半个") << QStringList{};
}

void TestDialogs::parses_filter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, pairs);
    QStringList got;
    // Laying the entries out in one flat list lets a single comparison cover their number, order
    // and contents.
    for (const FilterEntry& entry : parse_filter(filter))
        got << entry.description << entry.pattern;
    QCOMPARE(got, pairs);
}

void TestDialogs::fake_takes_default_button_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("default_button");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << int(MessageButtons::ok) << 1 << int(MessageAnswer::ok);
    QTest::newRow("Yes/No, first") << int(MessageButtons::yes_no) << 1 << int(MessageAnswer::yes);
    QTest::newRow("Yes/No, second") << int(MessageButtons::yes_no) << 2 << int(MessageAnswer::no);
    // Buttons are counted from 1. Yes/No/Cancel has three, so 7 is taken as 3, which is Cancel.
    QTest::newRow("out of range is clamped")
        << int(MessageButtons::yes_no_cancel) << 7 << int(MessageAnswer::cancel);
}

void TestDialogs::fake_takes_default_button() {
    QFETCH(int, buttons);
    QFETCH(int, default_button);
    QFETCH(int, answer);
    FakeDialogs dialogs;
    const MessageAnswer got =
        dialogs.message_box({QStringLiteral("完成"), QStringLiteral("?"), MessageIcon::question,
                             MessageButtons(buttons), default_button});
    QCOMPARE(int(got), answer);
    QCOMPARE(dialogs.messages().size(), 1);
    // The request is recorded as it was passed: in the clamped row this is still 7.
    QCOMPARE(dialogs.messages()[0].default_button, default_button);
}

void TestDialogs::fake_returns_queued_answers_in_order() {
    FakeDialogs dialogs;
    dialogs.queue_answer(MessageAnswer::no);
    dialogs.queue_text(QStringLiteral("/tmp/a.txt"));
    // A scripted cancel. It gives the same result as an empty queue, so the two open_file checks
    // below differ only in their cause.
    dialogs.queue_text(std::nullopt);
    int seen = 0;
    dialogs.on_call = [&seen](const DialogCall&) { ++seen; };

    QCOMPARE(
        dialogs.message_box({QString(), QString(), MessageIcon::none, MessageButtons::yes_no, 1}),
        MessageAnswer::no);
    QCOMPARE(dialogs.save_file({QStringLiteral("保存"), QString(), 1, QString(), QString(), true}),
             std::optional<QString>(QStringLiteral("/tmp/a.txt")));
    QCOMPARE(dialogs.open_file({}), std::optional<QString>());
    QCOMPARE(dialogs.open_file({}), std::optional<QString>()); // nothing queued: cancelled
    QCOMPARE(dialogs.choose_colour(0x00FF0000, true), std::optional<std::uint32_t>());
    // The hook ran once for each of the five calls, whether or not an answer was queued.
    QCOMPARE(seen, 5);
    // Calls are numbered from 0 in the order made: the message box is 0, save_file 1, the two
    // open_file calls 2 and 3, and choose_colour 4.
    QCOMPARE(dialogs.calls[1].file.title, QStringLiteral("保存"));
    QVERIFY(dialogs.calls[1].file.ask_before_overwrite);
    QVERIFY(dialogs.calls[4].full_open);
}

// Creates only a QCoreApplication, so no widget may be built in these tests.
QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_dialogs.moc"
