// Adding text inside a paragraph: finding the run a character lies in,
// splitting it there, and writing new runs and paragraphs.

#include "platform/word/word_editing_p.h"

#include <QList>
#include <QStringView>

#include <cstring>
#include <vector>

namespace word_editing {

namespace {

bool is(pugi::xml_node node, const char* name) {
    return std::strcmp(node.name(), name) == 0;
}

// One counted piece of a paragraph's text: a w:t or m:t (its characters) or an
// element that stands for one character. `atomic` is the equation or
// alternate-content block it lies in, which text is never put into.
struct Atom {
    pugi::xml_node node;
    int length = 0;
    pugi::xml_node atomic;
};

bool valid_symbol(pugi::xml_node sym) {
    bool ok = false;
    const uint code = QString::fromUtf8(sym.attribute("w:char").value()).toUInt(&ok, 16);
    return ok && code > 0 && code <= 0xFFFF;
}

// Mirrors WordDocument::text_of_paragraph, so offsets match paragraph_text().
void collect_atoms(pugi::xml_node node, std::vector<Atom>& atoms, pugi::xml_node atomic) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (is(child, "w:t") || is(child, "m:t")) {
            const int length = int(QString::fromUtf8(child.child_value()).size());
            // Text not directly in a run cannot be split; treat its holder as a block.
            const pugi::xml_node block =
                atomic ? atomic : (is(child.parent(), "w:r") ? pugi::xml_node() : child.parent());
            if (length > 0)
                atoms.push_back({child, length, block});
        } else if (is(child, "w:tab") || is(child, "w:ptab") || is(child, "w:br") ||
                   is(child, "w:cr") || is(child, "w:noBreakHyphen") || is(child, "w:softHyphen") ||
                   (is(child, "w:sym") && valid_symbol(child))) {
            atoms.push_back({child, 1, atomic});
        } else if (is(child, "mc:AlternateContent")) {
            collect_atoms(child.child("mc:Choice"), atoms, atomic ? atomic : child);
        } else if (is(child, "m:oMathPara") || is(child, "m:oMath")) {
            collect_atoms(child, atoms, atomic ? atomic : child);
        } else if (is(child, "w:pPr") || is(child, "w:rPr") || is(child, "m:rPr") ||
                   is(child, "w:drawing") || is(child, "w:pict") || is(child, "w:object") ||
                   is(child, "w:del") || is(child, "w:moveFrom") || is(child, "w:delText") ||
                   is(child, "w:instrText") || is(child, "w:sym")) {
        } else {
            collect_atoms(child, atoms, atomic);
        }
    }
}

pugi::xml_node mark_properties(pugi::xml_node paragraph) {
    return paragraph.child("w:pPr").child("w:rPr");
}

// The run an atom lies in; the atom itself when its parent is none.
pugi::xml_node run_of(const Atom& atom) {
    return atom.node.parent();
}

void set_text(pugi::xml_node t, QStringView text) {
    t.remove_children();
    t.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// Splits the run behind `last_kept`, one of its children; the rest goes into a
// new run with the same properties right behind it.
void split_run_after(pugi::xml_node run, pugi::xml_node last_kept) {
    if (!last_kept.next_sibling())
        return;
    pugi::xml_node rest = run.parent().insert_child_after("w:r", run);
    for (pugi::xml_attribute attribute : run.attributes())
        rest.append_copy(attribute);
    if (pugi::xml_node properties = run.child("w:rPr"))
        rest.append_copy(properties);
    while (pugi::xml_node moved = last_kept.next_sibling())
        rest.append_move(moved);
}

bool is_property_element(pugi::xml_node node) {
    const QByteArray name(node.name());
    return name.endsWith("Pr");
}

// A new paragraph before `paragraph`, formatted like it; the section break of
// the original stays with the original.
pugi::xml_node new_paragraph_before(pugi::xml_node paragraph) {
    pugi::xml_node created = paragraph.parent().insert_child_before("w:p", paragraph);
    if (pugi::xml_node properties = paragraph.child("w:pPr")) {
        pugi::xml_node copy = created.append_copy(properties);
        copy.remove_child("w:sectPr");
        copy.remove_child("w:pPrChange");
    }
    return created;
}

void fill_run(pugi::xml_node run, const InsertionPoint& point, QStringView line) {
    if (point.run_properties) {
        pugi::xml_node properties = run.append_copy(point.run_properties);
        if (point.from_paragraph_mark) {
            // The mark's own revision marks are no run properties.
            for (const char* name : {"w:ins", "w:del", "w:moveFrom", "w:moveTo", "w:rPrChange"})
                while (properties.remove_child(name)) {
                }
        }
    }
    const QList<QStringView> pieces = line.split(u'\t');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            run.append_child("w:tab");
        if (!pieces.at(i).isEmpty())
            set_text(run.append_child("w:t"), pieces.at(i));
    }
}

// The lines of the text, split at CR LF, LF and CR in one pass (replacing the
// line ends first would move the rest of a long text once per thousand lines).
std::vector<QStringView> split_lines(QStringView text) {
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.push_back(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.mid(start));
    return lines;
}

} // namespace

QString xml_safe(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                safe += c;
                safe += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        safe += c;
    }
    return safe;
}

bool prepare_insertion(pugi::xml_node paragraph, int offset, InsertionPoint& point) {
    std::vector<Atom> atoms;
    collect_atoms(paragraph, atoms, pugi::xml_node());
    int total = 0;
    for (const Atom& atom : atoms)
        total += atom.length;
    if (offset < 0 || offset > total)
        return false;

    point = InsertionPoint();
    if (atoms.empty()) {
        point.container = paragraph;
        point.run_properties = mark_properties(paragraph);
        point.from_paragraph_mark = true;
        return true;
    }
    if (offset == 0) {
        const Atom& first = atoms.front();
        const pugi::xml_node anchor = first.atomic ? first.atomic : run_of(first);
        point.container = anchor.parent();
        point.next = anchor;
        if (first.atomic) {
            point.run_properties = mark_properties(paragraph);
            point.from_paragraph_mark = true;
        } else {
            point.run_properties = run_of(first).child("w:rPr");
        }
        return true;
    }

    int before = 0;
    size_t index = 0;
    while (before + atoms[index].length < offset)
        before += atoms[index++].length;
    const Atom& atom = atoms[index];
    if (atom.atomic) {
        point.container = atom.atomic.parent();
        point.next = atom.atomic.next_sibling();
        // Formatted like the last run of text before the block.
        for (size_t k = index; k-- > 0;) {
            if (!atoms[k].atomic) {
                point.run_properties = run_of(atoms[k]).child("w:rPr");
                return true;
            }
        }
        point.run_properties = mark_properties(paragraph);
        point.from_paragraph_mark = true;
        return true;
    }

    pugi::xml_node run = run_of(atom);
    const int inside = offset - before;
    if (inside < atom.length) {
        const QString text = QString::fromUtf8(atom.node.child_value());
        pugi::xml_node rest = run.insert_child_after("w:t", atom.node);
        set_text(rest, text.mid(inside));
        set_text(atom.node, text.left(inside));
    }
    split_run_after(run, atom.node);
    point.container = run.parent();
    point.next = run.next_sibling();
    point.run_properties = run.child("w:rPr");
    return true;
}

pugi::xml_node insert_run(const InsertionPoint& point) {
    pugi::xml_node container = point.container;
    return point.next ? container.insert_child_before("w:r", point.next)
                      : container.append_child("w:r");
}

void insert_text(pugi::xml_node paragraph, const InsertionPoint& point, const QString& text) {
    const QString safe = xml_safe(text);
    const std::vector<QStringView> lines = split_lines(safe);

    if (lines.size() > 1) {
        // The text before the place and the first line go into a new paragraph
        // in front; the original paragraph keeps its mark and the rest.
        const pugi::xml_node front = new_paragraph_before(paragraph);
        std::vector<pugi::xml_node> path; // from the paragraph down to the container
        for (pugi::xml_node node = point.container; node != paragraph; node = node.parent())
            path.insert(path.begin(), node);
        pugi::xml_node source = paragraph;
        pugi::xml_node target = front;
        for (size_t level = 0; level <= path.size(); ++level) {
            const pugi::xml_node stop = level < path.size() ? path[level] : point.next;
            for (pugi::xml_node child = source.first_child(); child && child != stop;) {
                const pugi::xml_node following = child.next_sibling();
                if (!is_property_element(child))
                    target.append_move(child);
                else if (source != paragraph)
                    target.append_copy(child);
                child = following;
            }
            if (level == path.size())
                break;
            // A copy of the holder (hyperlink, smart tag, ...) around the front part.
            pugi::xml_node holder = target.append_child(path[level].name());
            for (pugi::xml_attribute attribute : path[level].attributes())
                holder.append_copy(attribute);
            source = path[level];
            target = holder;
        }
        if (!lines.front().isEmpty())
            fill_run(target.append_child("w:r"), point, lines.front());
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            pugi::xml_node middle = new_paragraph_before(paragraph);
            if (!lines[i].isEmpty())
                fill_run(middle.append_child("w:r"), point, lines[i]);
        }
    }
    if (!lines.back().isEmpty())
        fill_run(insert_run(point), point, lines.back());
}

} // namespace word_editing
