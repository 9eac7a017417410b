/*
 * Builds the smallest package that can be opened as a Word document, so that tests need to write
 * only the body's XML. The body is wrapped by document_xml, and package_with_document adds the
 * content types and the root relationships that lead a reader to the main part. write_docx runs
 * the whole path and saves the result, while tests that need a damaged or unusual package call the
 * inner functions themselves.
 */
#pragma once

#include "platform/zip/zip_package.h"

#include <QString>

// Small .docx files for the tests: a package holding the given body XML.
namespace docx_fixture {

// The body goes in as it stands, so it must already be escaped XML and use only the prefixes
// declared here. The r and pic prefixes are not among them; the picture test relies on the editor
// adding these.
inline QString document_xml(const QString& body) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
               "<w:document"
               " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
               " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\""
               " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
               " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
               "wordprocessingDrawing\""
               " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
               " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
               "<w:body>%1</w:body></w:document>")
        .arg(body);
}

// The target is relative to the package root, so main_part has no leading slash:
// word/document.xml, not /word/document.xml.
inline QByteArray relationships(const QString& main_part) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
               "<Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
               "2006/relationships/officeDocument\" Target=\"%1\"/></Relationships>")
        .arg(main_part)
        .toUtf8();
}

inline QByteArray content_types(const QString& main_part) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/"
               "vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/%1\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
               "</Types>")
        .arg(main_part)
        .toUtf8();
}

// A package whose main part (named by the relationships) holds document_xml.
inline ZipPackage
package_with_document(const QByteArray& document_xml,
                      const QString& main_part = QStringLiteral("word/document.xml")) {
    // The same name goes into the content types, the relationships and the part itself; if one of
    // them differed, the relationship would point at nothing or the part would lose its type.
    ZipPackage package;
    package.set_part(QStringLiteral("[Content_Types].xml"), content_types(main_part));
    package.set_part(QStringLiteral("_rels/.rels"), relationships(main_part));
    package.set_part(main_part, document_xml);
    return package;
}

inline bool write_docx(const QString& path, const QString& body) {
    ZipPackage package = package_with_document(document_xml(body).toUtf8());
    return package.save(path);
}

} // namespace docx_fixture
