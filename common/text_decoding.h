#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// How the score and cause files the program reads become text. The program
// writes GB18030 only; files made with a Linux editor are UTF-8, so a file
// is read as UTF-8 when it starts with the UTF-8 byte-order mark, or when it
// is valid UTF-8 and holds at least one multi-byte sequence (GB18030 text is
// hardly ever valid UTF-8). Every other file is read as GB18030.
//
// Lines may end with CR LF, LF or a lone CR (old Mac editors); neither
// encoding uses those bytes inside a character, so lines are split before
// decoding.

enum class TextEncoding { gb18030, utf8 };

struct TextFileEncoding {
    TextEncoding encoding = TextEncoding::gb18030;
    qsizetype bom_size = 0; // the byte-order mark at the start, not part of the text
};

TextFileEncoding text_file_encoding(QByteArrayView bytes);

// One line (or any run of whole characters) in the given encoding; nullopt
// when a byte sequence is invalid or cut off.
std::optional<QString> decode_text_strict(QByteArrayView bytes, TextEncoding encoding);

// A whole file as text in its encoding, without the byte-order mark; bytes
// that are no character become U+FFFD. Never fails.
QString decode_text_file(const QByteArray& bytes);

// The bytes with every lone CR made a LF, so that CR LF and LF remain the
// only line ends; the same bytes (shared, not copied) when there is none.
QByteArray with_lone_cr_as_lf(const QByteArray& bytes);
