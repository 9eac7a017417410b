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

// The report command draws its pictures with the fonts of a GUI
// application. It shows nothing, so without a platform chosen it takes the
// offscreen one and runs where no display is.
int report_main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's name alone: a course text such as "-reverse" is no Qt option.
    int app_argc = 1;
    QGuiApplication app(app_argc, argv);
    const Result<ReportOptions> read = parse_report_options(args);
    if (!read.ok()) {
        QTextStream(stderr) << "quorvel-cli: " << read.error() << '\n' << usage();
        return analyse_usage;
    }
    try {
        return run_report(read.value(), stdout, stderr);
    } catch (const std::bad_alloc&) {
        std::fputs("quorvel-cli: not enough memory for this file\n", stderr);
        return analyse_output_failed;
    }
}

// The batch writes every class's documents as the report command does, so it
// needs the same offscreen GUI application.
int batch_main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int app_argc = 1;
    QGuiApplication app(app_argc, argv);
    const Result<BatchOptions> read = parse_batch_options(args);
    if (!read.ok()) {
        QTextStream(stderr) << "quorvel-cli: " << read.error() << '\n' << usage();
        return batch_usage_status;
    }
    try {
        return run_batch(read.value(), stdout, stderr);
    } catch (const std::bad_alloc&) {
        std::fputs("quorvel-cli: not enough memory for this batch\n", stderr);
        return batch_output_failed;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "report") == 0)
        return report_main(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "batch") == 0)
        return batch_main(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!args.isEmpty() && args[0] == QStringLiteral("analyse")) {
        const Result<AnalyseOptions> read = parse_analyse_options(args.mid(1));
        if (!read.ok()) {
            err << "quorvel-cli: " << read.error() << '\n' << usage();
            return analyse_usage;
        }
        try {
            return run_analyse(read.value(), stdout, stderr);
        } catch (const std::bad_alloc&) {
            std::fputs("quorvel-cli: not enough memory for this file\n", stderr);
            return analyse_output_failed;
        }
    }
    if (!args.isEmpty() && args[0] == QStringLiteral("convert")) {
        const Result<ConvertOptions> read = parse_convert_options(args.mid(1));
        if (!read.ok()) {
            err << "quorvel-cli: " << read.error() << '\n' << usage();
            return analyse_usage;
        }
        return run_convert(read.value(), stdout, stderr);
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
    err << usage();
    return analyse_usage;
}
