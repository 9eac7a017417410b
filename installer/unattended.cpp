#include "installer/unattended.h"

#include "platform/desktop/desktop.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace {

const QString usage = QStringLiteral("用法：QuorvelSetup --install 目录 [--shortcut] [--run]");

} // namespace

int run_unattended(const QStringList& arguments, const QList<PayloadFile>& payload,
                   const QString& desktop_folder, Desktop& desktop, QTextStream& out,
                   QTextStream& err) {
    QCommandLineParser parser;
    const QCommandLineOption install_option(QStringLiteral("install"), QString(),
                                            QStringLiteral("DIR"));
    const QCommandLineOption shortcut_option(QStringLiteral("shortcut"));
    const QCommandLineOption run_option(QStringLiteral("run"));
    parser.addOptions({install_option, shortcut_option, run_option});
    if (!parser.parse(arguments) || !parser.isSet(install_option) ||
        !parser.positionalArguments().isEmpty() || parser.values(install_option).size() != 1) {
        if (!parser.errorText().isEmpty())
            err << parser.errorText() << '\n';
        err << usage << '\n';
        err.flush();
        return unattended_usage;
    }

    InstallRequest request;
    request.folder = parser.value(install_option);
    request.make_shortcut = parser.isSet(shortcut_option);
    request.desktop_folder = desktop_folder;
    const InstallResult result = install_quorvel(request, payload, [&out](const QString& path) {
        out << QDir::toNativeSeparators(path) << '\n';
        out.flush();
    });
    if (!result.ok) {
        err << result.message << '\n';
        err.flush();
        return unattended_failed;
    }
    if (parser.isSet(run_option)) {
        const QString program = path_in_folder(result.folder, program_file_name);
        if (!desktop.start_program(program)) {
            err << QStringLiteral("无法启动“%1”。").arg(program) << '\n';
            err.flush();
            return unattended_failed;
        }
    }
    return unattended_ok;
}
