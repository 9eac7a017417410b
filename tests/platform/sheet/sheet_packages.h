/*
 * Builds workbook packages in memory: worksheet, shared_strings and styles each return the XML of
 * one part, and package joins them with the fixed parts that link a workbook to its sheet. The
 * caller saves the returned ZipPackage. Row markup and shared texts are inserted unescaped and
 * unchecked, so broken tags and entity references reach the reader as written; format codes alone
 * are escaped.
 */
#pragma once

// Small .xlsx packages written here, cell XML and all, for the cases no
// spreadsheet application writes on request: damaged parts, odd but valid
// markup, huge sheets.

#include "platform/zip/zip_package.h"

#include <QByteArray>
#include <QString>

namespace sheet_packages {

// The prolog goes before the root element, the one place where an XML declaration or a DOCTYPE may
// stand.
inline QByteArray worksheet(const QByteArray& rows, const QByteArray& prolog = {}) {
    return prolog +
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           rows + "</sheetData></worksheet>";
}

// A cell of type "s" names a text by its position here, counted from 0. A bare & or < in a text
// would break the part.
inline QByteArray shared_strings(const QStringList& texts, const QByteArray& prolog = {}) {
    QByteArray xml =
        prolog + "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const QString& text : texts)
        xml += "<si><t>" + text.toUtf8() + "</t></si>";
    return xml + "</sst>";
}

// A workbook of one sheet "Sheet1" with the given parts.
inline ZipPackage package(const QByteArray& sheet_xml, const QByteArray& strings_xml = {},
                          const QByteArray& styles_xml = {}) {
    ZipPackage zip;
    zip.set_part(QStringLiteral("[Content_Types].xml"),
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    zip.set_part(QStringLiteral("_rels/.rels"),
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                 "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas."
                 "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                 "Target=\"xl/workbook.xml\"/></Relationships>");
    zip.set_part(QStringLiteral("xl/workbook.xml"),
                 "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                 "r:id=\"rId1\"/></sheets></workbook>");
    // Left without its closing tag until the optional entries are in. rId1 is the id the sheet
    // element of the workbook part refers to.
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas."
                      "openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                      "Target=\"worksheets/sheet1.xml\"/>";
    // The same test decides below whether the part itself is stored; the two must agree, or the
    // relationship would point to a part that is not there.
    if (!strings_xml.isEmpty())
        rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
                "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles_xml.isEmpty())
        rels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/"
                "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
    zip.set_part(QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>");
    zip.set_part(QStringLiteral("xl/worksheets/sheet1.xml"), sheet_xml);
    if (!strings_xml.isEmpty())
        zip.set_part(QStringLiteral("xl/sharedStrings.xml"), strings_xml);
    if (!styles_xml.isEmpty())
        zip.set_part(QStringLiteral("xl/styles.xml"), styles_xml);
    return zip;
}

// A styles part whose cell style k (from 1) has the number format of
// formats[k - 1]: a built-in id, or a custom code given to id 164 + k.
inline QByteArray styles(const QList<std::pair<int, QString>>& formats) {
    QByteArray custom;
    // Style 0, the one for cells without a style, takes the first place, so formats[0] becomes
    // style 1.
    QByteArray xfs = "<xf numFmtId=\"0\"/>";
    for (qsizetype k = 0; k < formats.size(); ++k) {
        int id = formats[k].first;
        if (!formats[k].second.isEmpty()) {
            // With a custom code the given id is ignored. For example, the second entry {0,
            // "yyyy/m/d"} has k = 1 and gets id 166 as style 2. Ids below 164 are left to the
            // built-in formats.
            id = 165 + int(k);
            // Escaping keeps the quotes of a code such as 0"分" from ending the attribute, and the
            // < of [<100]0 from breaking the markup.
            custom += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"" +
                      formats[k].second.toHtmlEscaped().toUtf8() + "\"/>";
        }
        xfs += "<xf numFmtId=\"" + QByteArray::number(id) + "\"/>";
    }
    return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<numFmts>" +
           custom + "</numFmts><cellXfs>" + xfs + "</cellXfs></styleSheet>";
}

} // namespace sheet_packages
