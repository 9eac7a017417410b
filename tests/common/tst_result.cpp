// Result: success follows the value, not the error text, and a failure passes
// unchanged from one Result type to another.
#include "common/result.h"

#include <QTest>

#include <memory>

namespace {

// Passes on the failure of a step that carries nothing, as callers do.
Result<int> after(const Status& step, int value) {
    if (!step.ok())
        return failure(step.error());
    return success(value);
}

} // namespace

class TestResult : public QObject {
    Q_OBJECT

  private slots:
    void failure_whatever_its_text_data();
    void failure_whatever_its_text();
    void failure_passes_on();
    void value_moves_out();
};

void TestResult::failure_whatever_its_text_data() {
    QTest::addColumn<QString>("reason");
    QTest::newRow("a reason") << QStringLiteral("磁盘空间不足。");
    // a writer that could not explain itself still failed
    QTest::newRow("no reason") << QString();
}

void TestResult::failure_whatever_its_text() {
    QFETCH(QString, reason);
    const Status status = failure(reason);
    QVERIFY(!status.ok());
    QCOMPARE(status.error(), reason);
    const Result<QString> text = failure(reason);
    QVERIFY(!text.ok());
    QCOMPARE(text.error(), reason);
}

void TestResult::failure_passes_on() {
    const Result<int> passed = after(failure(QStringLiteral("没有文件名。")), 7);
    QVERIFY(!passed.ok());
    QCOMPARE(passed.error(), QStringLiteral("没有文件名。"));

    const Result<int> done = after(success(), 7);
    QVERIFY(done.ok());
    QCOMPARE(done.value(), 7);
    QVERIFY(done.error().isEmpty());

    // an empty value is a value
    const Result<QString> empty = success(QString());
    QVERIFY(empty.ok());
}

void TestResult::value_moves_out() {
    Result<std::unique_ptr<int>> made = success(std::make_unique<int>(5));
    QVERIFY(made.ok());
    const std::unique_ptr<int> taken = std::move(made).value();
    QVERIFY(taken);
    QCOMPARE(*taken, 5);
}

QTEST_APPLESS_MAIN(TestResult)
#include "tst_result.moc"
