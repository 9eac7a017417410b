/*
 * Converts a document by running LibreOffice as a child process and checking what it leaves
 * behind. convert_to_pdf() checks its inputs, lets the suite write into a temporary folder, reads
 * the result into memory and only then writes it to the output folder. A conversion that fails
 * therefore leaves an existing PDF of that name alone. The call blocks until the process ends or
 * the timeout passes.
 */
#include "platform/word/pdf_conversion.h"

#include "common/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

namespace {

// Takes the first name found on the PATH, "soffice" before "libreoffice"; empty when neither is
// there.
QString find_office_suite() {
    for (const QString& name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Error output comes first, then standard output. The leading newline lets callers append the
// result directly to a message, and silence adds nothing.
QString process_output(QProcess& process) {
    const QString output =
        QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput())
            .trimmed();
    return output.isEmpty() ? QString() : QStringLiteral("\n%1").arg(output);
}

} // namespace

bool office_suite_available() {
    return !find_office_suite().isEmpty();
}

Result<QString> convert_to_pdf(const QString& document_path, const QString& output_folder,
                               int timeout_ms) {
    const QFileInfo document(document_path);
    if (!document.isFile())
        return failure(QStringLiteral("要转换的文档不存在：%1").arg(document_path));
    const QFileInfo folder(output_folder);
    if (!folder.isDir())
        return failure(QStringLiteral("输出文件夹不存在：%1").arg(output_folder));

    const QString office = find_office_suite();
    if (office.isEmpty())
        return failure(
            QStringLiteral("找不到 LibreOffice（soffice），无法生成 PDF。请安装 LibreOffice。"));

    // Both folders are deleted when this function returns, on every path, so the PDF has to be
    // copied out before then.
    QTemporaryDir profile;
    QTemporaryDir conversion_folder;
    if (!profile.isValid() || !conversion_folder.isValid())
        return failure(
            QStringLiteral("无法建立临时文件夹：%1")
                .arg(profile.isValid() ? conversion_folder.errorString() : profile.errorString()));

    // The absolute path cannot be taken for an option, whatever the file is called.
    const QStringList arguments{
        QStringLiteral("-env:UserInstallation=%1")
            .arg(QUrl::fromLocalFile(profile.path()).toString(QUrl::FullyEncoded)),
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--convert-to"),
        QStringLiteral("pdf"),
        QStringLiteral("--outdir"),
        conversion_folder.path(),
        document.absoluteFilePath(),
    };

    // Declared after the temporary folders, so it is destroyed before they are removed.
    QProcess process;
    // Own process group, so a hung conversion can be ended with all its helpers.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(office, arguments);
    // Starting has its own limit of 30 seconds, which does not count against timeout_ms.
    if (!process.waitForStarted(30000))
        return failure(
            QStringLiteral("LibreOffice 无法启动（%1）：%2").arg(office, process.errorString()));
    if (!process.waitForFinished(timeout_ms)) {
        const qint64 pid = process.processId();
        // A negative id signals the whole group, whose id equals the child's pid because of
        // setpgid(0, 0). The guard matters: with pid 0 the signal would go to this program's own
        // group.
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.kill();
        // Gives the killed process up to 5 seconds to be reaped before the temporary folders go.
        process.waitForFinished(5000);
        return failure(QStringLiteral("LibreOffice 在 %1 秒内未完成转换：%2")
                           .arg(timeout_ms / 1000)
                           .arg(document_path));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return failure(QStringLiteral("LibreOffice 转换 %1 失败（退出码 %2）%3")
                           .arg(document_path)
                           .arg(process.exitCode())
                           .arg(process_output(process)));

    // LibreOffice reports some failures (a file it cannot load) with exit code 0
    // and no output file, so the file itself is the proof.
    const QString pdf_name = document.completeBaseName() + QStringLiteral(".pdf");
    // Only the last suffix is replaced: "a.b.docx" is expected as "a.b.pdf". The name has to match
    // what LibreOffice derives from the document.
    QFile converted(QDir(conversion_folder.path()).filePath(pdf_name));
    if (!converted.exists() || converted.size() == 0)
        return failure(QStringLiteral("LibreOffice 未能把 %1 转换为 PDF%2")
                           .arg(document_path, process_output(process)));
    if (!converted.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("无法读取转换结果：%1").arg(converted.errorString()));
    const QByteArray pdf = converted.readAll();

    const QString pdf_path = QDir(output_folder).absoluteFilePath(pdf_name);
    const Status written = write_whole_file(pdf_path, pdf);
    if (!written.ok())
        return failure(QStringLiteral("无法写入 %1：%2").arg(pdf_path, written.error()));
    return success(pdf_path);
}
