#include "analyzer/core/office/report_file_name.h"

namespace quorvel {

namespace {

// Linux file systems take at most 255 bytes for one name.
constexpr qsizetype max_name_bytes = 255;

QString file_name_safe(QString text) {
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    return text;
}

// The longest start of text that takes at most bytes in UTF-8, never
// splitting a character made of two UTF-16 units.
QString cut_to_bytes(const QString& text, qsizetype bytes) {
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype size = QStringView(text).mid(i, units).toUtf8().size();
        if (used + size > bytes)
            break;
        used += size;
        i += units;
    }
    return text.left(i);
}

} // namespace

QString report_file_name(const QString& course_name, QStringView ending) {
    const QString safe_ending = file_name_safe(ending.toString());
    QString course = file_name_safe(course_name);
    course = cut_to_bytes(course, max_name_bytes - safe_ending.toUtf8().size());
    QString name = course + safe_ending;
    if (name.startsWith(u'.') || name.startsWith(u'-'))
        name[0] = u'_';
    return name;
}

} // namespace quorvel
