// Embedding a picture: the PNG part, its relationship, its content type and
// the inline drawing that shows it.

#include "platform/word/word_editing_p.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <sstream>

namespace word_editing {

namespace {

// declare() compares these addresses character by character with those in the document, so they
// must keep the exact spelling of the standard.
const char* const ns_wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const char* const ns_a = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const ns_pic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
const char* const ns_r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const image_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// An inch has 914400 EMU and 1440 twips, which gives 635. The type is long long because an int
// product would overflow above 3381864 twips.
constexpr long long emu_per_twip = 635;

// The default parse options keep neither the XML declaration nor text of white space alone, so
// serialised() writes the declaration itself.
bool load(pugi::xml_document& xml, const QByteArray& data) {
    return xml.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default,
                           pugi::encoding_utf8);
}

QByteArray serialised(const pugi::xml_document& xml) {
    std::ostringstream out;
    out << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    xml.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

// The relationships part that belongs to a part: word/document.xml gives
// word/_rels/document.xml.rels.
QString relationships_part(const QString& part) {
    // Without a slash lastIndexOf() gives -1, left(0) is empty and mid(0) the whole name, so
    // "document.xml" becomes "_rels/document.xml.rels".
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

// The next free "rIdN": one more than the highest number in use.
QString next_relationship_id(pugi::xml_node relationships) {
    // The ids "rId2", "rId7" and "logo" give "rId8": gaps are not filled and other forms are
    // passed over. Without any numbered id the result is "rId1".
    int highest = 0;
    for (pugi::xml_node relationship : relationships.children("Relationship")) {
        const QString id = QString::fromUtf8(relationship.attribute("Id").value());
        bool ok = false;
        // ok stays false without the prefix and turns false when the rest is no number, so such an
        // id cannot raise highest.
        const int number = id.startsWith(QStringLiteral("rId")) ? id.mid(3).toInt(&ok) : 0;
        if (ok && number > highest)
            highest = number;
    }
    return QStringLiteral("rId%1").arg(highest + 1);
}

// The highest drawing-object id in the document, so the new one is unique.
unsigned highest_drawing_id(pugi::xml_node node) {
    // Searches the whole tree below node by recursion, since a drawing can sit deep inside tables.
    // A missing or unreadable id counts as 0, and so does a document without drawings, whose first
    // picture then gets id 1.
    unsigned highest = 0;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::strcmp(child.name(), "wp:docPr") == 0)
            highest = std::max(highest, child.attribute("id").as_uint());
        highest = std::max(highest, highest_drawing_id(child));
    }
    return highest;
}

// Declares prefix on the document element, or, where the document already uses
// it for something else, on `local` alone.
void declare(pugi::xml_node root, pugi::xml_node local, const char* prefix, const char* uri) {
    // There are three cases: a free prefix is declared on root, one already bound to uri needs
    // nothing, and one bound to another address is declared on local. The last works because a
    // declaration covers its own element and everything inside it, and leaves the rest of the
    // document with the old meaning.
    const std::string name = std::string("xmlns:") + prefix;
    const pugi::xml_attribute existing = root.attribute(name.c_str());
    if (!existing)
        root.append_attribute(name.c_str()) = uri;
    else if (std::strcmp(existing.value(), uri) != 0)
        local.append_attribute(name.c_str()) = uri;
}

void add_png_default(pugi::xml_node types) {
    // Compared in lower case, so an entry for "PNG" counts too. A content types part may hold one
    // Default for an extension, so an existing one is kept as it is.
    for (pugi::xml_node entry : types.children("Default"))
        if (QString::fromUtf8(entry.attribute("Extension").value()).toLower() ==
            QStringLiteral("png"))
            return;
    pugi::xml_node last_default;
    for (pugi::xml_node entry : types.children("Default"))
        last_default = entry;
    // Goes behind the last Default, or to the very front when there is none, which keeps the
    // Default entries together ahead of any Override that follows them.
    pugi::xml_node entry = last_default ? types.insert_child_after("Default", last_default)
                                        : types.prepend_child("Default");
    entry.append_attribute("Extension") = "png";
    entry.append_attribute("ContentType") = "image/png";
}

// Appends the elements in the order the schema of wp:inline prescribes, so new ones cannot simply
// go at the end. The size is written twice, in wp:extent for the space in the line and in a:ext
// for the picture's own shape, and both must agree.
void build_drawing(pugi::xml_node run, pugi::xml_node root, unsigned id, const QString& media_name,
                   const QString& relationship_id, long long cx, long long cy) {
    const std::string cx_text = std::to_string(cx);
    const std::string cy_text = std::to_string(cy);
    const std::string id_text = std::to_string(id);
    const std::string name = QStringLiteral("Picture %1").arg(id).toStdString();

    pugi::xml_node inline_ = run.append_child("w:drawing").append_child("wp:inline");
    for (const char* side : {"distT", "distB", "distL", "distR"})
        inline_.append_attribute(side) = "0";
    // Every prefixed element that follows is placed inside inline_, so a declaration that falls
    // back to it still reaches them.
    declare(root, inline_, "wp", ns_wp);
    declare(root, inline_, "a", ns_a);
    declare(root, inline_, "pic", ns_pic);
    declare(root, inline_, "r", ns_r);

    pugi::xml_node extent = inline_.append_child("wp:extent");
    extent.append_attribute("cx") = cx_text.c_str();
    extent.append_attribute("cy") = cy_text.c_str();
    pugi::xml_node effect = inline_.append_child("wp:effectExtent");
    for (const char* side : {"l", "t", "r", "b"})
        effect.append_attribute(side) = "0";
    pugi::xml_node properties = inline_.append_child("wp:docPr");
    properties.append_attribute("id") = id_text.c_str();
    properties.append_attribute("name") = name.c_str();
    inline_.append_child("wp:cNvGraphicFramePr")
        .append_child("a:graphicFrameLocks")
        .append_attribute("noChangeAspect") = "1";

    pugi::xml_node data = inline_.append_child("a:graphic").append_child("a:graphicData");
    data.append_attribute("uri") = ns_pic;
    pugi::xml_node picture = data.append_child("pic:pic");
    pugi::xml_node non_visual = picture.append_child("pic:nvPicPr");
    pugi::xml_node c_nv = non_visual.append_child("pic:cNvPr");
    // highest_drawing_id() looks at wp:docPr alone, so this fixed 0 does not affect the next id.
    c_nv.append_attribute("id") = "0";
    c_nv.append_attribute("name") = media_name.toUtf8().constData();
    non_visual.append_child("pic:cNvPicPr");
    pugi::xml_node fill = picture.append_child("pic:blipFill");
    // r:embed holds the Id of the relationship, which leads on to the image part. The temporary
    // bytes live until the end of the statement, and pugixml has copied them by then.
    fill.append_child("a:blip").append_attribute("r:embed") = relationship_id.toUtf8().constData();
    fill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node shape = picture.append_child("pic:spPr");
    pugi::xml_node transform = shape.append_child("a:xfrm");
    pugi::xml_node offset = transform.append_child("a:off");
    offset.append_attribute("x") = "0";
    offset.append_attribute("y") = "0";
    pugi::xml_node size = transform.append_child("a:ext");
    size.append_attribute("cx") = cx_text.c_str();
    size.append_attribute("cy") = cy_text.c_str();
    pugi::xml_node geometry = shape.append_child("a:prstGeom");
    geometry.append_attribute("prst") = "rect";
    geometry.append_child("a:avLst");
}

} // namespace

QByteArray png_from_image_file(const QString& path, QString& error, QSize* pixels) {
    // A folder fails this test as well as a missing file.
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("图片文件不存在：%1").arg(path);
        return {};
    }
    QImageReader reader(path);
    // The content decides, not the suffix: a BMP file named .png is still read.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        error = QStringLiteral("无法读取图片 %1：%2").arg(path, reader.errorString());
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the image anew even if the file was a PNG already, so the part's bytes need not
    // equal the file's.
    if (!image.save(&buffer, "PNG")) {
        error = QStringLiteral("无法把图片 %1 转换为 PNG").arg(path);
        return {};
    }
    // Set on success alone; after a failure the caller's size keeps its value.
    if (pixels)
        *pixels = image.size();
    return png;
}

bool add_picture(ZipPackage& package, const QString& main_part, pugi::xml_document& document,
                 pugi::xml_node run, const QByteArray& png, int width_twips, int height_twips,
                 QString& error) {
    // All failing checks come before the first change to package, document or run; the parts to be
    // edited are parsed into documents of their own, so an early return drops them.
    if (width_twips <= 0 || height_twips <= 0) {
        error = QStringLiteral("图片尺寸无效：%1 × %2").arg(width_twips).arg(height_twips);
        return false;
    }
    const QString rels_name = relationships_part(main_part);
    pugi::xml_document relationships;
    if (package.contains(rels_name)) {
        if (!load(relationships, package.part(rels_name))) {
            error = QStringLiteral("文档的关系部件 %1 无法解析").arg(rels_name);
            return false;
        }
    } else {
        // A main part without relationships has no such part yet, so an empty one is started and
        // stored under rels_name at the end.
        relationships.append_child("Relationships").append_attribute("xmlns") =
            "http://schemas.openxmlformats.org/package/2006/relationships";
    }
    pugi::xml_document types;
    const QString types_name = QStringLiteral("[Content_Types].xml");
    if (!load(types, package.part(types_name)) || !types.child("Types")) {
        error = QStringLiteral("文档的 %1 无法解析").arg(types_name);
        return false;
    }
    // Well-formed XML with another root element gets past load() and is refused here.
    pugi::xml_node relationships_root = relationships.child("Relationships");
    if (!relationships_root) {
        error = QStringLiteral("文档的关系部件 %1 无效").arg(rels_name);
        return false;
    }

    // The first free imageN.png next to the main part, e.g. word/media/image1.png.
    const QString folder = main_part.left(main_part.lastIndexOf(u'/') + 1);
    // Unlike the relationship ids, gaps are filled: with image1.png and image3.png present, the
    // new picture becomes image2.png.
    int number = 1;
    while (package.contains(folder + QStringLiteral("media/image%1.png").arg(number)))
        ++number;
    const QString media_name = QStringLiteral("image%1.png").arg(number);
    const QString relationship_id = next_relationship_id(relationships_root);

    pugi::xml_node relationship = relationships_root.append_child("Relationship");
    relationship.append_attribute("Id") = relationship_id.toUtf8().constData();
    relationship.append_attribute("Type") = image_type;
    // The target is relative to the main part's folder, so "media/image1.png" means
    // word/media/image1.png for word/document.xml.
    relationship.append_attribute("Target") =
        (QStringLiteral("media/") + media_name).toUtf8().constData();
    add_png_default(types.child("Types"));

    const pugi::xml_node root = document.document_element();
    // The highest id is taken before the new wp:docPr exists. The constant makes each product long
    // long: 3000 twips give 1905000 EMU.
    build_drawing(run, root, highest_drawing_id(root) + 1, media_name, relationship_id,
                  emu_per_twip * width_twips, emu_per_twip * height_twips);

    package.set_part(folder + QStringLiteral("media/") + media_name, png);
    package.set_part(rels_name, serialised(relationships));
    package.set_part(types_name, serialised(types));
    return true;
}

} // namespace word_editing
