// quorvel-cli: headless commands around the analysis program.
//   quorvel-cli analyse SCOREFILE [options]  analyse a class, print the results as JSON
//   quorvel-cli register-folder FOLDER       record FOLDER as the installation folder
//   quorvel-cli show-folder                  print the recorded installation folder
#include "analyzer/cli/analyse_command.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <new>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!args.isEmpty() && args[0] == QStringLiteral("analyse")) {
        const AnalyseOptionsRead read = parse_analyse_options(args.mid(1));
        if (!read.ok) {
            err << "quorvel-cli: " << read.error << '\n' << cli_usage();
            return analyse_usage;
        }
        try {
            return run_analyse(read.options, stdout, stderr);
        } catch (const std::bad_alloc&) {
            std::fputs("quorvel-cli: not enough memory for this file\n", stderr);
            return analyse_output_failed;
        }
    }
    if (args.size() == 2 && args[0] == QStringLiteral("register-folder")) {
        const QString folder = QDir(args[1]).absolutePath();
        if (!write_registry_value(QStringLiteral("path"), folder)) {
            err << "quorvel-cli: cannot write the settings file\n";
            return 1;
        }
        out << folder << '\n';
        return 0;
    }
    if (args.size() == 1 && args[0] == QStringLiteral("show-folder")) {
        out << read_registry_value(QStringLiteral("path")) << '\n';
        return 0;
    }
    err << cli_usage();
    return analyse_usage;
}
