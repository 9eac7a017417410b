#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text encoding of score, cause and registry texts: GB18030 through
// glibc's iconv, which is byte for byte GBK (code page 936) for every GBK
// character except the euro sign (code page 936 has it as the single byte
// 0x80, GB18030 as A2 E3) and encodes every other character too.
//
// Characters glibc cannot encode (24 private-use code points around
// U+E78D..U+E864 whose GB18030-2005 codes glibc 2.36 gives to the vertical
// forms) become "?", as the Windows code-page conversion does with what it
// cannot map. Never fails on any input.
QByteArray encode_gb18030(const QString& text);

// Bytes read from a file as GB18030. A byte that does not start a valid
// sequence becomes U+FFFD and decoding goes on with the next byte; a single
// byte 0x80 is read as the euro sign, as code page 936 writes it, so files of
// the Windows program load unchanged. Never fails on any input.
QString decode_gb18030(const QByteArray& bytes);

// Bytes read from a file as GB18030, refusing damage: nullopt when any byte
// sequence is invalid or cut off at the end. A single byte 0x80 is the euro
// sign, as in decode_gb18030, since code page 936 writes it so.
std::optional<QString> decode_gb18030_strict(const QByteArray& bytes);
