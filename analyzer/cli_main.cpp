// quorvel-cli: headless commands around the analysis program.
//   quorvel-cli register-folder FOLDER   record FOLDER as the installation folder
//   quorvel-cli show-folder              print the recorded installation folder
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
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
    err << "usage: quorvel-cli register-folder FOLDER | show-folder\n";
    return 2;
}
