/*
 * Runs an installation or a removal from the command line and turns the outcome into an exit
 * status. The arguments are parsed first; a removal is recognised only when it stands alone, and
 * whatever is not a proper installation either ends with the usage text. Paths go to out and
 * reasons to err, each flushed as it is written. The program is started only after the
 * installation has succeeded.
 */
#include "installer/unattended.h"

#include "installer/uninstall_step.h"
#include "platform/desktop/desktop.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace quorvel_setup {

namespace {

const QString usage = QStringLiteral("用法：QuorvelSetup --install 目录 [--shortcut] [--run]\n"
                                     "      QuorvelSetup --uninstall 目录");

int run_uninstall(const QString& folder, const QList<PayloadFile>& payload,
                  const UnattendedFolders& folders, QTextStream& out, QTextStream& err) {
    const UninstallResult result =
        uninstall_quorvel({folder, folders.desktop, folders.applications}, payload);
    // The list is printed before the outcome is checked, because a removal that fails halfway has
    // already deleted these files.
    for (const QString& path : result.removed)
        out << QDir::toNativeSeparators(path) << '\n';
    out.flush();
    if (!result.ok) {
        err << result.message << '\n';
        err.flush();
        return unattended_failed;
    }
    return unattended_ok;
}

} // namespace

int run_unattended(const QStringList& arguments, const QList<PayloadFile>& payload,
                   const UnattendedFolders& folders, Desktop& desktop, QTextStream& out,
                   QTextStream& err) {
    QCommandLineParser parser;
    const QCommandLineOption install_option(QStringLiteral("install"), QString(),
                                            QStringLiteral("DIR"));
    const QCommandLineOption uninstall_option(QStringLiteral("uninstall"), QString(),
                                              QStringLiteral("DIR"));
    const QCommandLineOption shortcut_option(QStringLiteral("shortcut"));
    const QCommandLineOption run_option(QStringLiteral("run"));
    parser.addOptions({install_option, uninstall_option, shortcut_option, run_option});
    // parse() reports a bad option by returning false, whereas process() would end the application
    // itself and bypass the exit statuses used here.
    const bool parsed = parser.parse(arguments);
    // Giving --uninstall twice, or together with --shortcut, makes this false, and the call then
    // ends in the usage branch below.
    const bool uninstall = parsed && parser.isSet(uninstall_option) &&
                           !parser.isSet(install_option) && !parser.isSet(shortcut_option) &&
                           !parser.isSet(run_option) && parser.positionalArguments().isEmpty() &&
                           parser.values(uninstall_option).size() == 1;
    if (uninstall)
        return run_uninstall(parser.value(uninstall_option), payload, folders, out, err);
    if (!parsed || !parser.isSet(install_option) || parser.isSet(uninstall_option) ||
        !parser.positionalArguments().isEmpty() || parser.values(install_option).size() != 1) {
        // The parser has an error text for something like an unknown option. A wrong combination,
        // such as --install with --uninstall, parses well and prints the usage alone.
        if (!parser.errorText().isEmpty())
            err << parser.errorText() << '\n';
        err << usage << '\n';
        err.flush();
        return unattended_usage;
    }

    InstallRequest request;
    request.folder = parser.value(install_option);
    request.make_shortcut = parser.isSet(shortcut_option);
    request.desktop_folder = folders.desktop;
    request.applications_folder = folders.applications;
    // Flushing after each path lets the caller follow the progress while the installation is still
    // running.
    const Result<QString> result = install_quorvel(request, payload, [&out](const QString& path) {
        out << QDir::toNativeSeparators(path) << '\n';
        out.flush();
    });
    if (!result.ok()) {
        err << result.error() << '\n';
        err.flush();
        return unattended_failed;
    }
    if (parser.isSet(run_option)) {
        // Uses the folder the install step returned, not the one typed by the user.
        const QString program = path_in_folder(result.value(), program_file_name);
        // A failed start still gives unattended_failed, although the installed files stay in
        // place.
        if (!desktop.start_program(program)) {
            err << QStringLiteral("无法启动“%1”。").arg(program) << '\n';
            err.flush();
            return unattended_failed;
        }
    }
    return unattended_ok;
}

} // namespace quorvel_setup
