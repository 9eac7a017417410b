// quorvel_docx_pack: build-time tool that zips a folder of hand-written package
// parts into a .docx, the same bytes on every run.
//
//   quorvel_docx_pack OUTPUT.docx SOURCE_FOLDER [PART ...]
//
// PART names a file relative to SOURCE_FOLDER (e.g. word/document.xml); without
// any, every file of the folder is packed in name order.

#include "platform/zip/zip_package.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace {

int fail(const QString& message) {
    QTextStream(stderr) << "quorvel_docx_pack: " << message << Qt::endl;
    return 1;
}

// The part as a word processor writes it: comments and indentation of the
// readable source dropped. A broken part fails here instead of in the user's
// word processor. Whitespace that is an element's only text (a run of blanks
// in w:t) is kept.
QByteArray compact_xml(const QByteArray& data, const QString& file_name, QString& error) {
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed = xml.load_buffer(
        data.constData(), size_t(data.size()),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single,
        pugi::encoding_utf8);
    if (!parsed) {
        error = QStringLiteral("%1: offset %2: %3")
                    .arg(file_name)
                    .arg(qlonglong(parsed.offset))
                    .arg(QString::fromUtf8(parsed.description()));
        return {};
    }
    std::ostringstream out;
    xml.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return fail(
            QStringLiteral("usage: quorvel_docx_pack OUTPUT.docx SOURCE_FOLDER [PART ...]"));
    const QString output = arguments.at(1);
    const QDir source(QFileInfo(arguments.at(2)).absoluteFilePath());
    if (!source.exists())
        return fail(QStringLiteral("no such folder: %1").arg(arguments.at(2)));

    QStringList names = arguments.mid(3);
    if (names.isEmpty()) {
        QDirIterator files(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            names.append(source.relativeFilePath(files.next()));
        // A fixed order, whatever order the file system lists the files in.
        std::sort(names.begin(), names.end());
    }

    ZipPackage package;
    QString error;
    for (const QString& name : names) {
        QFile file(source.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return fail(
                QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        const QByteArray data = file.readAll();
        if (name.endsWith(QStringLiteral(".xml")) || name.endsWith(QStringLiteral(".rels"))) {
            const QByteArray compact = compact_xml(data, file.fileName(), error);
            if (compact.isEmpty())
                return fail(error);
            package.set_part(name, compact);
            continue;
        }
        package.set_part(name, data);
    }
    if (!package.contains(QStringLiteral("[Content_Types].xml")))
        return fail(QStringLiteral("%1 has no [Content_Types].xml").arg(source.path()));
    if (!package.save(output))
        return fail(package.error_string());
    return 0;
}
