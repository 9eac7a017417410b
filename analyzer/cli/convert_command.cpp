/*
 * Implements the convert command in two steps: parse_convert_options turns the arguments into
 * checked options, and run_convert reads the sheet into a session and saves that session as a
 * score file. No statistics are computed on the way. Parsing errors come back as text for the
 * caller to print, while run_convert prints its own errors and returns an exit status.
 */
#include "analyzer/cli/convert_command.h"

#include "analyzer/cli/analyse_command.h"
#include "analyzer/cli/grade_sheet_session.h"

#include <QCommandLineParser>
#include <QDir>

namespace quorvel {

QString convert_usage() {
    return QStringLiteral("       quorvel-cli convert SHEET --out FILE [--sheet NAME]"
                          " [--full-marks 10,20,30]\n");
}

Result<ConvertOptions> parse_convert_options(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption sheet(QStringLiteral("sheet"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption full_marks(QStringLiteral("full-marks"), QString(),
                                        QStringLiteral("LIST"));
    parser.addOptions({out, sheet, full_marks});
    if (!parser.parse(QStringList{QStringLiteral("convert")} + arguments))
        return failure(parser.errorText());
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return failure(files.isEmpty() ? QStringLiteral("no grade sheet given")
                                       : QStringLiteral("more than one grade sheet given"));
    ConvertOptions options;
    options.sheet_file = files.front();
    if (!is_grade_sheet_path(options.sheet_file))
        return failure(QStringLiteral("convert reads grade sheets: .xlsx, .xls, .csv or .tsv"));
    // An option given with an empty value, as in "--out=", is refused like a missing one.
    if (!parser.isSet(out) || parser.value(out).isEmpty())
        return failure(QStringLiteral("--out FILE is needed"));
    options.out = parser.value(out);
    options.sheet = parser.value(sheet);
    // An absent option leaves full_marks unset, so the sheet must supply them; a present but
    // malformed one is an error and does not fall back to the sheet.
    if (parser.isSet(full_marks)) {
        options.full_marks = full_marks_option(parser.value(full_marks));
        if (!options.full_marks)
            return failure(QStringLiteral("--full-marks needs the full marks separated by commas"));
    }
    return success(options);
}

int run_convert(const ConvertOptions& options, std::FILE* out, std::FILE* err) {
    const auto report = [err](const QString& message) {
        std::fprintf(err, "quorvel-cli: %s\n", message.toUtf8().constData());
    };
    Result<ExamSession> made = session_from_grade_sheet(
        options.sheet_file, {options.sheet, options.full_marks}, std::nullopt);
    if (!made.ok()) {
        report(made.error());
        return analyse_refused;
    }
    // Saving has a status of its own, so a script can tell a refused sheet from a file that could
    // not be written.
    if (const Status saved = made.value().save_score_file(options.out); !saved.ok()) {
        report(saved.error());
        return analyse_output_failed;
    }
    std::fprintf(out, "%s\n", QDir::toNativeSeparators(options.out).toUtf8().constData());
    // The score file is already saved at this point; flushing here lets a failure to print its
    // path reach the exit status.
    return std::fflush(out) == 0 ? analyse_ok : analyse_output_failed;
}

} // namespace quorvel
