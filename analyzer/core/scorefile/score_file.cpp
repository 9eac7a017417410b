#include "analyzer/core/scorefile/score_file.h"

#include "common/file_failures.h"
#include "common/gbk_codec.h"
#include "common/number_format.h"
#include "common/numeric.h"
#include "common/text_decoding.h"
#include "common/whole_file.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QStringView>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>

#include <cerrno>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr int max_full_marks = 10;
constexpr QChar full_width_colon{0xFF1A};

QString header_prefix() {
    return QStringLiteral("试卷各题满分为：");
}

ScoreFileRead refused(const QString& error, int line) {
    ScoreFileRead read;
    read.error = error;
    read.error_line = line;
    return read;
}

QString number(qsizetype n) {
    return QString::number(n);
}

// A text from the file as a message quotes it, cut short so that a damaged
// file cannot flood the message box.
QString quoted(QStringView text) {
    constexpr qsizetype shown = 12;
    if (text.size() <= shown)
        return QStringLiteral("“%1”").arg(text);
    qsizetype cut = shown;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return QStringLiteral("“%1…”").arg(text.left(cut));
}

// The lines of a file one after the other, without their line ends (LF or
// CR LF; lone CRs are made LF before). Neither GB18030 nor UTF-8 uses the
// bytes LF and CR inside a character, so the bytes can be split before
// decoding. A UTF-8 byte-order mark at the start is skipped.
class LineReader {
  public:
    explicit LineReader(const QByteArray& bytes) : LineReader(bytes, text_file_encoding(bytes)) {}
    // With the encoding of the whole file already told, which takes a pass
    // over every byte.
    LineReader(const QByteArray& bytes, const TextFileEncoding& encoding)
        : m_bytes(bytes), m_encoding(encoding), m_pos(m_encoding.bom_size) {}

    const TextFileEncoding& file_encoding() const { return m_encoding; }

    TextEncoding encoding() const { return m_encoding.encoding; }

    // The next line; nullopt after the last one. A file ending in a line end
    // has one more, empty, line.
    std::optional<QByteArrayView> next() {
        if (m_pos > m_bytes.size())
            return std::nullopt;
        qsizetype end = m_bytes.indexOf('\n', m_pos);
        const qsizetype next_pos = end < 0 ? m_bytes.size() + 1 : end + 1;
        if (end < 0)
            end = m_bytes.size();
        QByteArrayView line(m_bytes.constData() + m_pos, end - m_pos);
        if (line.endsWith('\r'))
            line.chop(1);
        m_pos = next_pos;
        return line;
    }

    // Where the next line starts; past the end after the last one.
    qsizetype position() const { return m_pos; }

  private:
    const QByteArray& m_bytes;
    TextFileEncoding m_encoding;
    qsizetype m_pos = 0;
};

std::optional<QString> decode_line(QByteArrayView line, TextEncoding encoding) {
    return decode_text_strict(line, encoding);
}

QString undecodable_line(int line) {
    return QStringLiteral("文件含有无法识别的文字（第%1行）。").arg(line);
}

// The texts before each separator; what follows the last one is not a field.
QList<QStringView> ended_fields(QStringView text, QChar separator) {
    QList<QStringView> fields = text.split(separator);
    fields.removeLast();
    return fields;
}

// The part of the header that holds the full marks: after its first
// full-width colon, or all of it when there is none.
QStringView full_mark_part(QStringView header) {
    const qsizetype colon = header.indexOf(full_width_colon);
    return header.mid(colon < 0 ? 0 : colon + 1);
}

// Checks the header and returns its fields, or the reason it is refused.
std::optional<QString> read_header(QStringView header, int question_count, QStringList& texts) {
    const QStringView fields_text = full_mark_part(header);
    const qsizetype field_count = fields_text.count(u';');
    if (field_count > max_full_marks)
        return QStringLiteral("第1行：满分值有%1个，最多只能有%2个。")
            .arg(number(field_count), number(max_full_marks));
    if (field_count == 0)
        return QStringLiteral("第1行：没有满分值，本课程有%1题。").arg(question_count);
    if (field_count < question_count)
        return QStringLiteral("第1行：本课程有%1题，文件只有%2个满分值。")
            .arg(number(question_count), number(field_count));

    const QList<QStringView> fields = ended_fields(fields_text, u';');
    FullMarkTotal total;
    for (int q = 0; q < question_count; ++q) {
        const QString text = fields[q].toString();
        const QString question = number(q + 1);
        if (!is_full_mark(text)) {
            if (text.trimmed().isEmpty())
                return QStringLiteral("第1行：缺少第%1题的满分值。").arg(question);
            if (!counts_as_numeric(text))
                return QStringLiteral("第1行：第%1题的满分值%2不是数字。")
                    .arg(question, quoted(text));
            return QStringLiteral("第1行：第%1题的满分值%2不对。").arg(question, quoted(text));
        }
        // The same running total as the full-mark confirmation keeps.
        total.add(numeric_value(text));
        if (!total.fits())
            return QStringLiteral("第1行：各题满分值的合计超过了%1。").arg(max_total_full_mark);
    }
    for (const QStringView field : fields)
        texts.append(field.toString());
    return std::nullopt;
}

// Checks one student line and returns its scores, or the reason it is refused.
std::optional<QString> read_student(QStringView line, int line_number, int question_count,
                                    std::vector<double>& scores) {
    const QString at = number(line_number);
    if (line.isEmpty())
        return QStringLiteral("第%1行：空行，没有得分。").arg(at);
    const qsizetype field_count = line.count(u',');
    if (field_count != question_count)
        return QStringLiteral("第%1行：有%2个得分，本课程有%3题。")
            .arg(at, number(field_count), number(question_count));

    scores.reserve(size_t(question_count));
    const QList<QStringView> fields = ended_fields(line, u',');
    for (int q = 0; q < question_count; ++q) {
        const QString text = fields[q].toString();
        const QString question = number(q + 1);
        if (text.trimmed().isEmpty())
            return QStringLiteral("第%1行：缺少第%2题的得分。").arg(at, question);
        // Also refuses numbers beyond the double range, so every score is finite.
        if (!counts_as_numeric(text))
            return QStringLiteral("第%1行：第%2题的得分%3不是数字。")
                .arg(at, question, quoted(text));
        scores.push_back(numeric_value(text));
    }
    return std::nullopt;
}

// The first steps of every reading: the course's counts, an empty file and
// the header. The refusal, or nullopt with the header's fields in texts and
// lines at the first student line.
std::optional<ScoreFileRead> start_reading(const QByteArray& bytes, LineReader& lines,
                                           int question_count, int student_count,
                                           QStringList& texts) {
    if (question_count < 1 || question_count > max_full_marks || student_count < 0)
        return refused(QStringLiteral("课程的题数或人数不对，无法导入。"), 0);
    if (bytes.isEmpty())
        return refused(QStringLiteral("文件是空的，没有满分值。"), 0);
    const std::optional<QString> header = decode_line(*lines.next(), lines.encoding());
    if (!header)
        return refused(undecodable_line(1), 1);
    if (const auto error = read_header(*header, question_count, texts))
        return refused(*error, 1);
    return std::nullopt;
}

qsizetype line_end_count(const char* p, const char* const end) {
    qsizetype count = 0;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) != nullptr) {
        ++count;
        ++p;
    }
    return count;
}

// Where the empty lines at the very end of the file start: every byte from
// there on is a line end (LF, or CR before LF or at the end). A line that
// starts there or later is no student; one that starts before is.
qsizetype empty_end_start(const QByteArray& bytes) {
    qsizetype i = bytes.size();
    while (i > 0) {
        const char c = bytes[i - 1];
        const bool line_end = c == '\n' || (c == '\r' && (i == bytes.size() || bytes[i] == '\n'));
        if (!line_end)
            break;
        --i;
    }
    return i;
}

// The blanks counts_as_numeric skips around a number; a line holds no LF or
// CR.
bool is_number_blank(char c) {
    return c == ' ' || c == '\t';
}

// What QString::trimmed removes from ASCII text.
bool is_ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// An ASCII score as counts_as_numeric and numeric_value judge it, nullopt
// when it is no number. std::from_chars takes the same form, apart from the
// plus sign and the texts "inf" and "nan", and rounds correctly as strtod
// does, so it gives the same double. Whatever it does not take outright
// (those forms, or a value out of range) is left to the numeric rule.
std::optional<double> ascii_score(QByteArrayView field) {
    const char* begin = field.data();
    const char* end = begin + field.size();
    while (begin < end && is_number_blank(*begin))
        ++begin;
    while (end > begin && is_number_blank(end[-1]))
        --end;
    const char* const first_digit = begin < end && *begin == '-' ? begin + 1 : begin;
    if (first_digit < end &&
        (*first_digit == '.' || (*first_digit >= '0' && *first_digit <= '9'))) {
        double v = 0;
        const std::from_chars_result parsed = std::from_chars(begin, end, v);
        if (parsed.ec == std::errc() && parsed.ptr == end)
            return v == 0 ? 0.0 : v; // -0 reads as 0
    }
    const QString text = QString::fromLatin1(QByteArrayView(begin, end - begin));
    if (!counts_as_numeric(text))
        return std::nullopt;
    return numeric_value(text);
}

// One student line of plain ASCII, which both encodings read as Latin-1:
// read_student's checks and messages straight on the bytes.
std::optional<QString> read_ascii_student(QByteArrayView line, qsizetype field_count,
                                          int line_number, int question_count, double* scores) {
    if (line.isEmpty())
        return QStringLiteral("第%1行：空行，没有得分。").arg(line_number);
    if (field_count != question_count)
        return QStringLiteral("第%1行：有%2个得分，本课程有%3题。")
            .arg(number(line_number), number(field_count), number(question_count));
    const char* p = line.data();
    for (int q = 0; q < question_count; ++q) {
        const char* const comma = static_cast<const char*>(
            std::memchr(p, ',', std::size_t(line.data() + line.size() - p)));
        const QByteArrayView field(p, comma - p);
        p = comma + 1;
        if (const std::optional<double> score = ascii_score(field)) {
            scores[q] = *score;
            continue;
        }
        if (std::all_of(field.begin(), field.end(), is_ascii_space))
            return QStringLiteral("第%1行：缺少第%2题的得分。")
                .arg(number(line_number), number(q + 1));
        return QStringLiteral("第%1行：第%2题的得分%3不是数字。")
            .arg(number(line_number), number(q + 1), quoted(QString::fromLatin1(field)));
    }
    return std::nullopt;
}

// One student line's scores into scores[0..question_count-1], or the reason
// it is refused. Lines of other text than ASCII are decoded first.
std::optional<QString> read_student_line(QByteArrayView line, TextEncoding encoding,
                                         int line_number, int question_count, double* scores) {
    // One pass that the compiler can vectorise.
    unsigned char high_bits = 0;
    qsizetype commas = 0;
    for (const char c : line) {
        high_bits |= static_cast<unsigned char>(c);
        commas += c == ',';
    }
    if (high_bits < 0x80)
        return read_ascii_student(line, commas, line_number, question_count, scores);
    const std::optional<QString> text = decode_line(line, encoding);
    if (!text)
        return undecodable_line(line_number);
    std::vector<double> read;
    if (auto error = read_student(*text, line_number, question_count, read))
        return error;
    std::copy(read.begin(), read.end(), scores);
    return std::nullopt;
}

// A run of whole student lines: those that start in [begin, end), of which
// the first `lines` are read into rows first_row + 1 onwards.
struct Chunk {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype lines = 0;     // lines that start in the chunk, then those to read
    qsizetype first_row = 0; // students in the chunks before
    std::optional<QString> error;
    int error_line = 0;
};

// Splits [first, end) at line ends into runs of about chunk_bytes.
std::vector<Chunk> chunks_of(const QByteArray& bytes, qsizetype first, qsizetype end,
                             qsizetype chunk_bytes) {
    const char* const data = bytes.constData();
    std::vector<Chunk> chunks;
    qsizetype begin = first;
    while (begin < end) {
        Chunk chunk;
        chunk.begin = begin;
        chunk.end = end;
        const qsizetype target = begin + std::max<qsizetype>(chunk_bytes, 1) - 1;
        if (target < end) {
            if (const void* found = std::memchr(data + target, '\n', std::size_t(end - target)))
                chunk.end = static_cast<const char*>(found) - data + 1;
        }
        begin = chunk.end;
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// Runs work on every element, on the pool when there is more than one.
template <typename T, typename Work> void for_each_parallel(std::vector<T>& items, Work work) {
    if (items.size() == 1)
        work(items.front());
    else if (items.size() > 1)
        QtConcurrent::blockingMap(items, work);
}

// Reads the chunk's lines into the columns, stopping at the first refused one.
void read_chunk(const QByteArray& bytes, TextEncoding encoding, int question_count,
                const std::vector<double*>& column_data, Chunk& chunk) {
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    std::array<double, max_full_marks> scores{};
    qsizetype pos = chunk.begin;
    for (qsizetype k = 0; k < chunk.lines; ++k) {
        const void* const found = std::memchr(data + pos, '\n', std::size_t(size - pos));
        const qsizetype line_end = found ? static_cast<const char*>(found) - data : size;
        QByteArrayView line(data + pos, line_end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = line_end + 1;
        const std::size_t row = std::size_t(chunk.first_row + k) + 1;
        const int line_number = int(row) + 1; // the header is line 1
        if (auto error =
                read_student_line(line, encoding, line_number, question_count, scores.data())) {
            chunk.error = std::move(error);
            chunk.error_line = line_number;
            return;
        }
        for (int q = 0; q < question_count; ++q)
            column_data[std::size_t(q)][row] = scores[std::size_t(q)];
    }
}

} // namespace

QByteArray score_file_bytes(const QStringList& full_mark_texts,
                            const QList<QStringList>& student_score_texts) {
    QString text = header_prefix();
    for (const QString& full_mark : full_mark_texts)
        text += full_mark + u';';
    text += QStringLiteral("\r\n");

    for (qsizetype k = 0; k < student_score_texts.size(); ++k) {
        for (const QString& score : student_score_texts[k])
            text += score.rightJustified(4, u' ') + u',';
        text += QStringLiteral("  ") + format_number(double(k + 1), QStringLiteral("00")) +
                QStringLiteral("\r\n");
    }
    return encode_gb18030(text);
}

ScoreFileRead parse_score_file(const QByteArray& bytes, int question_count, int student_count) {
    return parse_score_file(bytes, question_count, student_count, ScoreParseOptions());
}

namespace {

// The header's full-mark count (the ";"-ended fields after its first
// full-width colon); nullopt when its first line is not text of the file's
// encoding. bytes have lone CRs made line ends.
std::optional<int> header_full_mark_count(const QByteArray& bytes,
                                          const TextFileEncoding& encoding) {
    LineReader lines(bytes, encoding);
    const std::optional<QString> header = decode_line(*lines.next(), lines.encoding());
    if (!header)
        return std::nullopt;
    return int(std::min<qsizetype>(full_mark_part(*header).count(u';'), INT_MAX));
}

// The reading itself; bytes have lone CRs made line ends and the file's
// encoding is told.
ScoreFileRead parse_prepared(const QByteArray& bytes, const TextFileEncoding& encoding,
                             int question_count, int student_count,
                             const ScoreParseOptions& options) {
    LineReader lines(bytes, encoding);
    QStringList texts;
    if (auto refusal = start_reading(bytes, lines, question_count, student_count, texts))
        return *refusal;

    // Every student line up to student_count is read, or the file is refused.
    const qsizetype first = std::min(lines.position(), bytes.size());
    const qsizetype end = std::max(first, empty_end_start(bytes));
    std::vector<Chunk> chunks = chunks_of(bytes, first, end, options.chunk_bytes);
    const char* const data = bytes.constData();
    for_each_parallel(chunks, [data](Chunk& chunk) {
        chunk.lines = 1 + line_end_count(data + chunk.begin, data + chunk.end - 1);
    });
    qsizetype students = 0;
    for (Chunk& chunk : chunks) {
        chunk.first_row = students;
        chunk.lines = std::min(chunk.lines, qsizetype(student_count) - students);
        students += chunk.lines;
    }

    std::vector<std::vector<double>> columns(static_cast<std::size_t>(question_count));
    // Sized on the pool too: the first touch of their pages is most of the
    // cost for a large class.
    for_each_parallel(columns, [students](std::vector<double>& column) {
        column.resize(std::size_t(students) + 1); // slot 0 unused
    });
    std::vector<double*> column_data;
    for (std::vector<double>& column : columns)
        column_data.push_back(column.data());

    const TextEncoding line_encoding = lines.encoding();
    for_each_parallel(chunks, [&](Chunk& chunk) {
        read_chunk(bytes, line_encoding, question_count, column_data, chunk);
    });
    for (const Chunk& chunk : chunks) {
        if (chunk.error)
            return refused(*chunk.error, chunk.error_line);
    }
    ScoreFileRead read;
    read.ok = true;
    read.data.full_mark_texts = std::move(texts);
    read.data.students = int(students);
    read.data.columns = std::move(columns);
    return read;
}

} // namespace

ScoreFileRead parse_score_file(const QByteArray& file_bytes, int question_count, int student_count,
                               const ScoreParseOptions& options) {
    const QByteArray bytes = with_lone_cr_as_lf(file_bytes);
    return parse_prepared(bytes, text_file_encoding(bytes), question_count, student_count, options);
}

ScoreFileRead parse_score_file_by_header(const QByteArray& file_bytes, int student_count,
                                         const FullMarkCountCheck& refuse_count) {
    const QByteArray bytes = with_lone_cr_as_lf(file_bytes);
    const TextFileEncoding encoding = text_file_encoding(bytes);
    const std::optional<int> count =
        bytes.isEmpty() ? std::nullopt : header_full_mark_count(bytes, encoding);
    if (const std::optional<QString> refusal = refuse_count(count))
        return refused(*refusal, 1);
    // Without a count the file is empty or its header undecodable; the
    // reading refuses it with its own message.
    return parse_prepared(bytes, encoding, count.value_or(1), student_count, ScoreParseOptions());
}

namespace {

// A large file is read in pieces on the pool: for a file in the page cache
// the first touch of the buffer's pages costs more than the copy, and the
// pieces touch theirs side by side. Returns how many bytes from the start
// were read without a gap (fewer than asked when the file shrank meanwhile),
// or -1 on a read error.
qint64 read_in_pieces(int fd, char* buffer, qint64 size) {
    constexpr qint64 piece_size = 4 * 1024 * 1024;
    struct Piece {
        qint64 offset = 0;
        qint64 size = 0;
        qint64 got = 0;
        bool failed = false;
    };
    std::vector<Piece> pieces;
    for (qint64 offset = 0; offset < size; offset += piece_size)
        pieces.push_back({offset, std::min(piece_size, size - offset)});
    for_each_parallel(pieces, [fd, buffer](Piece& piece) {
        while (piece.got < piece.size) {
            const ssize_t got =
                ::pread(fd, buffer + piece.offset + piece.got, std::size_t(piece.size - piece.got),
                        off_t(piece.offset + piece.got));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                piece.failed = true;
            if (got <= 0)
                return;
            piece.got += got;
        }
    });
    qint64 read = 0;
    for (const Piece& piece : pieces) {
        if (piece.failed)
            return -1;
        read += piece.got;
        if (piece.got < piece.size)
            break;
    }
    return read;
}

constexpr qint64 size_worth_reading_in_pieces = 8 * 1024 * 1024;

} // namespace

Result<QByteArray> read_score_file_bytes(const QString& path, qint64 size_limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failure(QStringLiteral("无法打开文件：") + read_failure_reason(path));
    const QString too_large = QStringLiteral("文件太大，不是成绩文件。");
    // The size is only a hint, 0 for devices and pipes; reading stops one
    // byte past the limit whatever it says.
    const qint64 size_hint = file.size();
    if (size_hint > size_limit)
        return failure(too_large);
    QByteArray bytes;
    bytes.reserve(qsizetype(size_hint + 1));
    if (size_hint >= size_worth_reading_in_pieces) {
        bytes.resize(qsizetype(size_hint));
        const qint64 got = read_in_pieces(file.handle(), bytes.data(), size_hint);
        if (got < 0 || !file.seek(got))
            return failure(QStringLiteral("无法打开文件：读取时出错。"));
        bytes.resize(qsizetype(got));
    }
    // the rest, and all of a small file or one whose size is not told
    constexpr qint64 chunk = 1024 * 1024;
    for (;;) {
        const qsizetype have = bytes.size();
        qint64 room = bytes.capacity() - have;
        if (room <= 0)
            room = chunk;
        const qint64 want = std::min({room, chunk, size_limit + 1 - have});
        if (want <= 0)
            break;
        bytes.resize(have + qsizetype(want));
        const qint64 got = file.read(bytes.data() + have, want);
        if (got < 0)
            return failure(QStringLiteral("无法打开文件：读取时出错。"));
        bytes.resize(have + qsizetype(got));
        if (got == 0)
            break;
    }
    if (bytes.size() > size_limit)
        return failure(too_large);
    return success(std::move(bytes));
}

ScoreFileRead read_score_file(const QString& path, int question_count, int student_count) {
    const Result<QByteArray> file = read_score_file_bytes(path, score_file_size_limit);
    if (!file.ok())
        return refused(file.error(), 0);
    return parse_score_file(file.value(), question_count, student_count);
}

Status save_score_file(const QString& path, const QByteArray& bytes) {
    return write_whole_file(path, bytes);
}

} // namespace quorvel
