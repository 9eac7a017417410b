#include "installer/desktop_entry.h"

#include "installer/installation_files.h"

namespace quorvel_setup {

namespace {

// A string value of a desktop entry: backslash and control characters
// escaped as the format's general rule asks.
QString string_value(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

// The program path as one quoted argument of Exec, so blanks, "$" and other
// shell characters in the folder stay part of the path and "%" is no field
// code.
QString exec_argument(const QString& path) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return string_value(quoted);
}

} // namespace

QString desktop_entry_text(const QString& folder) {
    const QString target = path_in_folder(folder, program_file_name);
    const QString icon = path_in_folder(folder, icon_file_name);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=Quorvel\n"
                          "Comment=试卷分析\n"
                          "Exec=%1\n"
                          "Path=%2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "Categories=Education;\n")
        .arg(exec_argument(target), string_value(folder), string_value(icon));
}

} // namespace quorvel_setup
