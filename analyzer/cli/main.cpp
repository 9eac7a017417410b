// quorvel-cli: headless commands around the analysis program.
//   quorvel-cli analyse SCOREFILE [options]  analyse a class, print the results as JSON
//   quorvel-cli report SCOREFILE --out DIR   write the class's report, workbooks and pictures
//   quorvel-cli convert SHEET --out FILE     write a grade sheet as the program's score file
//   quorvel-cli batch INPUT... --out DIR     every class's documents and a grade comparison
//   quorvel-cli register-folder FOLDER       record FOLDER as the installation folder
//   quorvel-cli show-folder                  print the recorded installation folder
#include "analyzer/cli/analyse_command.h"
#include "analyzer/cli/batch_command.h"
#include "analyzer/cli/convert_command.h"
#include "analyzer/cli/report_command.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <new>

using namespace quorvel;

namespace {

QString usage() {
    return cli_usage() + report_usage() + batch_usage() + convert_usage();
}

// Reads a command's options and runs it: a wrong command line gives the
// usage, a class too large for the memory a message instead of an abort.
template <typename Options>
int run_command(const QStringList& args, Result<Options> (*parse)(const QStringList&),
                int (*run)(const Options&, std::FILE*, std::FILE*), const char* too_large) {
    const Result<Options> read = parse(args);
    if (!read.ok()) {
        QTextStream(stderr) << "quorvel-cli: " << read.error() << '\n' << usage();
        return analyse_usage;
    }
    try {
        return run(read.value(), stdout, stderr);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quorvel-cli: not enough memory for this %s\n", too_large);
        return analyse_output_failed;
    }
}

// The report and the batch draw their pictures with the fonts of a GUI
// application. They show nothing, so without a platform chosen they take the
// offscreen one and run where no display is.
template <typename Options>
int gui_command_main(int argc, char* argv[], Result<Options> (*parse)(const QStringList&),
                     int (*run)(const Options&, std::FILE*, std::FILE*), const char* too_large) {
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's name alone: a course text such as "-reverse" is no Qt option.
    int app_argc = 1;
    QGuiApplication app(app_argc, argv);
    return run_command(args, parse, run, too_large);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "report") == 0)
        return gui_command_main(argc, argv, parse_report_options, run_report, "file");
    if (argc > 1 && std::strcmp(argv[1], "batch") == 0)
        return gui_command_main(argc, argv, parse_batch_options, run_batch, "batch");
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!args.isEmpty() && args[0] == QStringLiteral("analyse"))
        return run_command(args.mid(1), parse_analyse_options, run_analyse, "file");
    if (!args.isEmpty() && args[0] == QStringLiteral("convert"))
        return run_command(args.mid(1), parse_convert_options, run_convert, "file");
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
    err << usage();
    return analyse_usage;
}
