#pragma once

#include <QString>
#include <QTest>

#include <cmath>
#include <cstring>

// QCOMPARE on doubles is fuzzy; these tests need the very same double,
// sign of zero included.
inline bool same_double(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline QByteArray double_pair(double actual, double expected) {
    return QStringLiteral("actual %1, expected %2")
        .arg(QString::number(actual, 'g', 17), QString::number(expected, 'g', 17))
        .toUtf8();
}

#define QCOMPARE_EXACT(actual, expected)                                                           \
    QVERIFY2(same_double((actual), (expected)), double_pair((actual), (expected)).constData())
