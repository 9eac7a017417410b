/*
 * Checks wished sheet names, repairs them and picks file paths for new workbooks. The check and
 * the repair share one character test and one length limit, so a repaired name passes the check.
 */
#include "platform/sheet/sheet_names.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qsizetype max_sheet_name = 31; // UTF-16 units, as the spreadsheet counts

bool refused_char(QChar ch) {
    return QStringView(u":\\/?*[]").contains(ch) || ch.unicode() < 0x20;
}

// The first `units` UTF-16 units of text without splitting a surrogate pair.
QString cut(const QString& text, qsizetype units) {
    if (text.size() <= units)
        return text;
    // A high surrogate as the last unit kept would lose its partner, so it goes too: with units 31
    // and a pair at 30 and 31, 30 units remain.
    if (units > 0 && text[units - 1].isHighSurrogate())
        --units;
    return text.left(units);
}

} // namespace

QString sheet_name_problem(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("工作表名称不能为空");
    if (name.size() > max_sheet_name)
        return QStringLiteral("工作表名称超过 31 个字符");
    for (QChar ch : name)
        if (refused_char(ch))
            return QStringLiteral("工作表名称不能含有 : \\ / ? * [ ] 或控制字符");
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("工作表名称不能以撇号开头或结尾");
    return {};
}

QString valid_sheet_name(const QString& name, const QString& suffix) {
    auto clean = [](QString text) {
        for (QChar& ch : text)
            if (refused_char(ch))
                ch = u'_';
        return text;
    };
    // The suffix takes its room first and the name gets the rest: a suffix of 3 units leaves 28
    // for the name.
    QString tail = cut(clean(suffix), max_sheet_name);
    QString result = cut(clean(name), max_sheet_name - tail.size()) + tail;
    // Tested after joining, since an apostrophe matters only at the ends of the whole; replacing
    // it keeps the length.
    if (result.startsWith(u'\''))
        result[0] = u'_';
    if (result.endsWith(u'\''))
        result[result.size() - 1] = u'_';
    return result.isEmpty() ? QStringLiteral("Sheet1") : result;
}

QString free_workbook_path(const QString& folder, const QString& stem) {
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".xlsx"));
    // exists() is false for a dangling link, which still blocks the name.
    for (int n = 2; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
    return path;
}
