#pragma once

#include "installer/install_step.h"

#include <QByteArray>
#include <QTemporaryDir>

namespace quorvel_setup {

// A private place to install into: its own registry store, a desktop folder
// and a small payload whose files stand for the program and the documents.
struct InstallFixture {
    InstallFixture();

    QTemporaryDir root;
    QList<PayloadFile> payload;

    QString path(const QString& name) const { return root.filePath(name); }
    QString desktop_folder() const { return path(QStringLiteral("desktop")); }
    // The registry value exactly as stored; empty when there is none.
    static QByteArray registry_bytes();
    static QByteArray file_bytes(const QString& path);
    static void write_file(const QString& path, const QByteArray& bytes);
};

} // namespace quorvel_setup
