#include "analyzer/core/scorefile/score_file.h"

#include "common/file_failures.h"
#include "common/gbk_codec.h"
#include "common/number_format.h"
#include "common/numeric.h"
#include "common/rounding.h"
#include "common/text_decoding.h"
#include "common/whole_file.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace quorvel {

namespace {

constexpr int max_full_marks = 10;
// total_full_mark is a 16-bit number.
constexpr int max_total_full_mark = 32767;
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
    explicit LineReader(const QByteArray& bytes)
        : m_bytes(bytes), m_encoding(text_file_encoding(bytes)), m_pos(m_encoding.bom_size) {}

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

    // True when every line still to come is empty.
    bool only_empty_lines_follow() const {
        for (qsizetype i = m_pos; i < m_bytes.size(); ++i) {
            const bool line_end =
                m_bytes[i] == '\n' ||
                (m_bytes[i] == '\r' && (i + 1 == m_bytes.size() || m_bytes[i + 1] == '\n'));
            if (!line_end)
                return false;
        }
        return true;
    }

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
    double total = 0;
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
        const double full_mark = numeric_value(text);
        // The same running total as the full-mark confirmation keeps.
        total = round_half_even(total + full_mark);
        if (total > max_total_full_mark)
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

// The general reading of one student line's bytes.
std::optional<QString> read_student_bytes(QByteArrayView bytes, TextEncoding encoding,
                                          int line_number, int question_count,
                                          std::vector<double>& scores) {
    const std::optional<QString> line = decode_line(bytes, encoding);
    if (!line)
        return undecodable_line(line_number);
    return read_student(*line, line_number, question_count, scores);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Up to 15 digits as an integer are below 2^53, and so is every power of ten
// up to 10^15: both exact, so one division gives the correctly rounded value
// of the decimal (Clinger's fast path), as the general reading's conversion.
constexpr int exact_digits = 15;
constexpr std::array<double, exact_digits + 1> powers_of_ten{
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// mantissa / 10^decimals for the short decimals scores mostly are, computed
// once by the same division the reading does and then looked up, as a
// million students' scores repeat a few dozen values.
class ShortDecimals {
  public:
    static constexpr std::uint64_t mantissas = 1024;
    static constexpr qsizetype decimals = 3;

    ShortDecimals() {
        for (qsizetype d = 0; d < decimals; ++d) {
            for (std::uint64_t m = 0; m < mantissas; ++m)
                m_values[std::size_t(d)][m] = double(m) / powers_of_ten[std::size_t(d)];
        }
    }

    bool covers(std::uint64_t mantissa, qsizetype decimal_count) const {
        return mantissa < mantissas && decimal_count < decimals;
    }
    double value(std::uint64_t mantissa, qsizetype decimal_count) const {
        return m_values[std::size_t(decimal_count)][mantissa];
    }

  private:
    std::array<std::array<double, mantissas>, decimals> m_values;
};

// The scores of a student line in the form the writer writes: plain ASCII,
// each of the question_count fields spaces, an optional minus, digits with an
// optional point and digits, spaces, then ","; after the last "," no further
// "," and ASCII only. Such a line is one the general reading accepts, with
// the same correctly rounded numbers. False for every other line, which the
// general reading then judges.
bool read_plain_student(QByteArrayView line, int question_count,
                        const ShortDecimals& short_decimals, double* scores) {
    const char* p = line.data();
    const char* const end = p + line.size();
    for (int q = 0; q < question_count; ++q) {
        while (p < end && *p == ' ')
            ++p;
        const char* const number = p;
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        const char* const digits = p;
        std::uint64_t mantissa = 0;
        while (p < end && is_digit(*p))
            mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
        if (p == digits)
            return false;
        qsizetype digit_count = p - digits;
        qsizetype decimal_count = 0;
        if (p < end && *p == '.') {
            const char* const decimals = ++p;
            while (p < end && is_digit(*p))
                mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
            decimal_count = p - decimals;
            if (decimal_count == 0)
                return false;
            digit_count += decimal_count;
        }
        const char* const number_end = p;
        while (p < end && *p == ' ')
            ++p;
        if (p == end || *p != ',')
            return false;
        ++p;
        double v = 0;
        if (digit_count <= exact_digits) {
            if (mantissa == 0) {
                scores[q] = 0.0; // -0 reads as 0
                continue;
            }
            v = short_decimals.covers(mantissa, decimal_count)
                    ? short_decimals.value(mantissa, decimal_count)
                    : double(mantissa) / powers_of_ten[std::size_t(decimal_count)];
            scores[q] = negative ? -v : v;
            continue;
        }
        // Out of range (beyond the double range, or below its smallest
        // number) is left to the general reading.
        const std::from_chars_result parsed = std::from_chars(number, number_end, v);
        if (parsed.ec != std::errc() || parsed.ptr != number_end)
            return false;
        scores[q] = v == 0 ? 0.0 : v; // -0 reads as 0
    }
    // The student number: ignored, but the line must still decode and hold
    // no further field.
    for (; p < end; ++p) {
        if (*p == ',' || *p == '\0' || (unsigned char)(*p) >= 0x80)
            return false;
    }
    return true;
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

qsizetype line_end_count(const QByteArray& bytes) {
    return line_end_count(bytes.constData(), bytes.constData() + bytes.size());
}

constexpr int max_threads = 8;

int thread_count(const ScoreParseOptions& options) {
    if (options.threads > 0)
        return std::min(options.threads, max_threads);
    return int(std::clamp(std::thread::hardware_concurrency(), 1U, unsigned(max_threads)));
}

// Runs task(0) .. task(count - 1) at once, task(0) on this thread, and
// returns when all are done. A task whose thread cannot be started runs here
// afterwards, as the tasks do not wait for each other. The first exception a
// task throws, by task order, is thrown again here.
template <typename Task> void run_tasks(int count, const Task& task) {
    std::array<std::exception_ptr, max_threads> failures;
    std::array<bool, max_threads> started{};
    const auto guarded = [&](int i) {
        try {
            task(i);
        } catch (...) {
            failures[std::size_t(i)] = std::current_exception();
        }
    };
    std::array<std::thread, max_threads> threads;
    for (int i = 1; i < count; ++i) {
        try {
            threads[std::size_t(i)] = std::thread(guarded, i);
            started[std::size_t(i)] = true;
        } catch (const std::system_error&) {
        }
    }
    guarded(0);
    for (int i = 1; i < count; ++i) {
        if (!started[std::size_t(i)])
            guarded(i);
    }
    for (int i = 1; i < count; ++i) {
        if (started[std::size_t(i)])
            threads[std::size_t(i)].join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

// Where the empty lines at the very end of the file start: every byte from
// there on is a line end (LF, or CR before LF or at the end), as
// LineReader::only_empty_lines_follow judges them. A line that starts there
// or later is no student; one that starts before is.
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

// How many student lines the file holds, up to student_count: the lines
// from first on, without the empty ones at the very end. Every one of them
// must be read, or the file is refused rather than loaded in part.
qsizetype student_lines_held(const QByteArray& bytes, qsizetype first, int student_count) {
    const qsizetype end = empty_end_start(bytes);
    if (first >= end)
        return 0;
    const char* const data = bytes.constData();
    return std::min<qsizetype>(student_count, 1 + line_end_count(data + first, data + end));
}

QString unread_line(int line) {
    return QStringLiteral("第%1行：这一行的成绩没有读出，文件未导入。").arg(line);
}

// One thread's share of the student lines: those that start in
// [begin, end), of which the first `lines` are read into rows first_row + 1
// onwards.
struct Chunk {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype lines = 0;     // lines that start in the chunk, then those to read
    qsizetype first_row = 0; // students in the chunks before
    std::optional<QString> error;
    int error_line = 0;
};

// Reads the chunk's lines into the columns, stopping at the first refused one.
void read_chunk(const QByteArray& bytes, TextEncoding encoding, Chunk& chunk, int question_count,
                const ShortDecimals& short_decimals, double* const* column_data) {
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    std::array<double, max_full_marks> scores{};
    std::vector<double> general;
    qsizetype pos = chunk.begin;
    for (qsizetype k = 0; k < chunk.lines; ++k) {
        const void* const found = std::memchr(data + pos, '\n', std::size_t(size - pos));
        const qsizetype line_end = found ? static_cast<const char*>(found) - data : size;
        QByteArrayView line(data + pos, line_end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = line_end + 1;
        const std::size_t row = std::size_t(chunk.first_row + k) + 1;
        if (!read_plain_student(line, question_count, short_decimals, scores.data())) {
            // The header is line 1.
            const int line_number = int(row) + 1;
            general.clear();
            if (auto error =
                    read_student_bytes(line, encoding, line_number, question_count, general)) {
                chunk.error = std::move(error);
                chunk.error_line = line_number;
                return;
            }
            std::copy(general.begin(), general.end(), scores.begin());
        }
        for (int q = 0; q < question_count; ++q)
            column_data[q][row] = scores[std::size_t(q)];
    }
}

// The student lines from `first` on, shared out among `threads` threads at
// line boundaries: the line ends are counted in parallel first, so that each
// thread knows its rows and writes them straight into the columns.
ScoreColumnsRead read_students_in_parallel(const QByteArray& bytes, TextEncoding encoding,
                                           qsizetype first, int question_count, int student_count,
                                           int threads, QStringList&& texts) {
    ScoreColumnsRead read;
    const char* const data = bytes.constData();
    first = std::min(first, bytes.size()); // past the end when the header is the last line
    const qsizetype end = std::max(first, empty_end_start(bytes));
    const qsizetype length = end - first;

    std::array<Chunk, max_threads> chunks;
    qsizetype begin = first;
    for (int i = 0; i < threads; ++i) {
        Chunk& chunk = chunks[std::size_t(i)];
        chunk.begin = begin;
        chunk.end = end;
        if (i + 1 < threads) {
            const qsizetype target = std::max(begin, first + length / threads * (i + 1));
            if (const void* found = std::memchr(data + target, '\n', std::size_t(end - target)))
                chunk.end = static_cast<const char*>(found) - data + 1;
        }
        begin = chunk.end;
    }
    run_tasks(threads, [&](int i) {
        Chunk& chunk = chunks[std::size_t(i)];
        if (chunk.begin < chunk.end)
            chunk.lines = 1 + line_end_count(data + chunk.begin, data + chunk.end - 1);
    });

    // Only the first student_count lines are read.
    qsizetype students = 0;
    for (int i = 0; i < threads; ++i) {
        Chunk& chunk = chunks[std::size_t(i)];
        chunk.first_row = students;
        chunk.lines = std::min(chunk.lines, qsizetype(student_count) - students);
        students += chunk.lines;
    }

    // Sized one column a thread, so that the first touch of their pages (most
    // of the cost for a large class) is shared out too.
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(question_count));
    const int sizers = std::min(threads, question_count);
    run_tasks(sizers, [&](int i) {
        for (int q = i; q < question_count; q += sizers)
            columns[std::size_t(q)].resize(std::size_t(students) + 1); // slot 0 unused
    });
    std::array<double*, max_full_marks> column_data{};
    for (int q = 0; q < question_count; ++q)
        column_data[std::size_t(q)] = columns[std::size_t(q)].data();

    const ShortDecimals short_decimals;
    run_tasks(threads, [&](int i) {
        read_chunk(bytes, encoding, chunks[std::size_t(i)], question_count, short_decimals,
                   column_data.data());
    });
    for (int i = 0; i < threads; ++i) {
        const Chunk& chunk = chunks[std::size_t(i)];
        if (chunk.error) {
            read.error = *chunk.error;
            read.error_line = chunk.error_line;
            return read;
        }
    }
    read.ok = true;
    read.full_mark_texts = std::move(texts);
    read.students = int(students);
    read.columns = std::move(columns);
    return read;
}

// parse_score_columns on bytes whose line ends are CR LF or LF; held is set
// to the number of student lines the file holds, up to student_count.
ScoreColumnsRead read_score_columns(const QByteArray& bytes, int question_count, int student_count,
                                    const ScoreParseOptions& options, qsizetype& held) {
    ScoreColumnsRead read;
    const auto refuse = [&read](const ScoreFileRead& refusal) {
        read.error = refusal.error;
        read.error_line = refusal.error_line;
        return read;
    };
    LineReader lines(bytes);
    QStringList texts;
    if (auto refusal = start_reading(bytes, lines, question_count, student_count, texts))
        return refuse(*refusal);
    held = student_lines_held(bytes, lines.position(), student_count);
    const int threads = thread_count(options);
    if (threads > 1 && bytes.size() > options.min_parallel_bytes)
        return read_students_in_parallel(bytes, lines.encoding(), lines.position(), question_count,
                                         student_count, threads, std::move(texts));

    // Room for every line, cut to the students read at the end.
    const std::size_t entries =
        std::size_t(std::min<qsizetype>(student_count, line_end_count(bytes) + 1)) + 1;
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(question_count));
    std::array<double*, max_full_marks> column_data{};
    for (int q = 0; q < question_count; ++q) {
        columns[std::size_t(q)].resize(entries); // slot 0 unused
        column_data[std::size_t(q)] = columns[std::size_t(q)].data();
    }
    const ShortDecimals short_decimals;
    std::array<double, max_full_marks> scores{};
    std::vector<double> general;
    std::size_t students = 0;
    for (int k = 0; k < student_count; ++k) {
        const std::optional<QByteArrayView> line = lines.next();
        if (!line || (line->isEmpty() && lines.only_empty_lines_follow()))
            break;
        if (!read_plain_student(*line, question_count, short_decimals, scores.data())) {
            const int line_number = k + 2;
            general.clear();
            if (const auto error = read_student_bytes(*line, lines.encoding(), line_number,
                                                      question_count, general))
                return refuse(refused(*error, line_number));
            std::copy(general.begin(), general.end(), scores.begin());
        }
        ++students;
        for (int q = 0; q < question_count; ++q)
            column_data[std::size_t(q)][students] = scores[std::size_t(q)];
    }
    for (std::vector<double>& column : columns)
        column.resize(students + 1);
    read.ok = true;
    read.full_mark_texts = std::move(texts);
    read.students = int(students);
    read.columns = std::move(columns);
    return read;
}

} // namespace

bool is_full_mark(const QString& text) {
    return counts_as_numeric(text) && numeric_value(text) > 0;
}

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

ScoreFileRead parse_score_file(const QByteArray& file_bytes, int question_count,
                               int student_count) {
    const QByteArray bytes = with_lone_cr_as_lf(file_bytes);
    LineReader lines(bytes);
    ScoreFileRead read;
    if (auto refusal =
            start_reading(bytes, lines, question_count, student_count, read.data.full_mark_texts))
        return *refusal;
    const qsizetype held = student_lines_held(bytes, lines.position(), student_count);

    for (int k = 0; k < student_count; ++k) {
        const std::optional<QByteArrayView> line = lines.next();
        // Empty lines at the very end are no students.
        if (!line || (line->isEmpty() && lines.only_empty_lines_follow()))
            break;
        const int line_number = k + 2;
        std::vector<double> scores;
        if (const auto error =
                read_student_bytes(*line, lines.encoding(), line_number, question_count, scores))
            return refused(*error, line_number);
        read.data.students.push_back(std::move(scores));
    }
    if (qsizetype(read.data.students.size()) < held)
        return refused(unread_line(int(read.data.students.size()) + 2),
                       int(read.data.students.size()) + 2);
    read.ok = true;
    return read;
}

ScoreColumnsRead parse_score_columns(const QByteArray& bytes, int question_count,
                                     int student_count) {
    return parse_score_columns(bytes, question_count, student_count, ScoreParseOptions());
}

ScoreColumnsRead parse_score_columns(const QByteArray& file_bytes, int question_count,
                                     int student_count, const ScoreParseOptions& options) {
    const QByteArray bytes = with_lone_cr_as_lf(file_bytes);
    qsizetype held = 0;
    ScoreColumnsRead read = read_score_columns(bytes, question_count, student_count, options, held);
    if (read.ok && read.students < held) {
        const int line = read.students + 2;
        read = ScoreColumnsRead();
        read.error = unread_line(line);
        read.error_line = line;
    }
    return read;
}

std::optional<int> score_file_full_mark_count(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return std::nullopt;
    const QByteArray text = with_lone_cr_as_lf(bytes);
    LineReader lines(text);
    const std::optional<QString> header = decode_line(*lines.next(), lines.encoding());
    if (!header)
        return std::nullopt;
    return int(std::min<qsizetype>(full_mark_part(*header).count(u';'), INT_MAX));
}

ScoreFileBytes read_score_file_bytes(const QString& path, qint64 size_limit) {
    ScoreFileBytes read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        read.error = QStringLiteral("无法打开文件：") + read_failure_reason(path);
        return read;
    }
    const QString too_large = QStringLiteral("文件太大，不是成绩文件。");
    // The size is only a hint, 0 for devices and pipes; reading stops one
    // byte past the limit whatever it says.
    const qint64 size_hint = file.size();
    if (size_hint > size_limit) {
        read.error = too_large;
        return read;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(size_hint + 1));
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
        if (got < 0) {
            read.error = QStringLiteral("无法打开文件：读取时出错。");
            return read;
        }
        bytes.resize(have + qsizetype(got));
        if (got == 0)
            break;
    }
    if (bytes.size() > size_limit) {
        read.error = too_large;
        return read;
    }
    read.ok = true;
    read.bytes = std::move(bytes);
    return read;
}

ScoreFileRead read_score_file(const QString& path, int question_count, int student_count) {
    const ScoreFileBytes file = read_score_file_bytes(path, score_file_size_limit);
    if (!file.ok)
        return refused(file.error, 0);
    return parse_score_file(file.bytes, question_count, student_count);
}

ScoreFileSaved save_score_file(const QString& path, const QByteArray& bytes) {
    const WholeFileWrite written = write_whole_file(path, bytes);
    return {written.ok, written.reason};
}

} // namespace quorvel
