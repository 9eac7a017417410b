#pragma once

#include <QByteArray>
#include <QString>

#include "common/result.h"

namespace quorvel {

// The cause file: GB18030 text to which every save appends the whole cause
// text and CR LF, so a file saved to several times holds several analyses
// one after another. An import reads the whole file as one text, as UTF-8
// when it is UTF-8 (common/text_decoding.h).

// Files larger than this are refused unread: a cause analysis is a few
// kilobytes.
inline constexpr qint64 cause_file_size_limit = 16 * 1024 * 1024;

// The file's whole text, every byte decoded (undecodable bytes become
// U+FFFD), or the reason for the user that it could not be read.
Result<QString> read_cause_file(const QString& path);

// The bytes one save appends: the text and CR LF in GB18030.
QByteArray cause_file_entry(const QString& text);

// Appends the text and CR LF to the file, creating it when missing. The old
// contents and the new text are written as the file's whole new content, so
// a failed save leaves the file as it was; a link at the path is replaced by
// the new file, its target never written. The error is the reason for the
// user.
Status append_cause_file(const QString& path, const QString& text);

} // namespace quorvel
