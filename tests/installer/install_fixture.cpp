/*
 * Prepares something to install from: the constructor points the per-user settings store into its
 * own temporary folder, writes small payload files there and lists them with the program marked.
 * The static helpers then give raw bytes, so that a test can compare stored and installed content
 * exactly.
 */
#include "install_fixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace quorvel_setup {

namespace {

// Contents of the stand-in payload: small, distinct, with a zero byte.
const QList<QPair<QString, QByteArray>> payload_contents = {
    {QStringLiteral("Quorvel"), QByteArray("\x7f"
                                           "ELF program\0bytes",
                                           18)},
    {QStringLiteral("Quorvel表.docx"), QByteArray("PK template")},
    {QStringLiteral("使用说明.docx"), QByteArray("PK manual")},
};

} // namespace

InstallFixture::InstallFixture() {
    // setPath affects only QSettings objects created later and holds for the whole process, so it
    // comes before a store is opened, and the newest fixture decides which store is used.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       path(QStringLiteral("config")));
    QDir(root.path()).mkdir(QStringLiteral("payload"));
    for (const auto& [name, bytes] : payload_contents) {
        const QString source = path(QStringLiteral("payload/") + name);
        write_file(source, bytes);
        payload.append({name, source, name == program_file_name});
    }
}

QByteArray InstallFixture::registry_bytes() {
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("Brenmoor"));
    return store.value(QStringLiteral("path")).toByteArray();
}

QByteArray InstallFixture::file_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void InstallFixture::write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace quorvel_setup
