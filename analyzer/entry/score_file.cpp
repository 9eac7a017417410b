#include "analyzer/entry/score_file.h"

#include "common/gbk_codec.h"
#include "common/number_format.h"
#include "common/numeric.h"
#include "common/rounding.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringView>

#include <optional>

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
// CR LF). GB18030 never uses the bytes LF and CR inside a character, so the
// bytes can be split before decoding.
class LineReader {
  public:
    explicit LineReader(const QByteArray& bytes) : m_bytes(bytes) {}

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
    qsizetype m_pos = 0;
};

std::optional<QString> decode_line(QByteArrayView line) {
    return decode_gb18030_strict(QByteArray::fromRawData(line.data(), line.size()));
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

// Checks the header and returns its fields, or the reason it is refused.
std::optional<QString> read_header(QStringView header, int question_count, QStringList& texts) {
    const qsizetype colon = header.indexOf(full_width_colon);
    const QStringView fields_text = header.mid(colon < 0 ? 0 : colon + 1);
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
        if (text.trimmed().isEmpty())
            return QStringLiteral("第1行：缺少第%1题的满分值。").arg(question);
        if (!counts_as_numeric(text))
            return QStringLiteral("第1行：第%1题的满分值%2不是数字。").arg(question, quoted(text));
        const double full_mark = numeric_value(text);
        if (full_mark <= 0)
            return QStringLiteral("第1行：第%1题的满分值%2不对。").arg(question, quoted(text));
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

// Why the file cannot be opened for reading.
QString open_failure_reason(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("文件不存在。");
    if (info.isDir())
        return QStringLiteral("这是一个文件夹。");
    if (!info.isReadable())
        return QStringLiteral("没有读取该文件的权限。");
    return QStringLiteral("读取时出错。");
}

// Why a save failed, found from the folder and the disk since the save file
// reports its errors only in English.
QString save_failure_reason(const QString& path, qint64 size) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("文件夹不存在。");
    if (target.isDir())
        return QStringLiteral("已有同名的文件夹。");
    if (!folder.isWritable())
        return QStringLiteral("没有写入该文件夹的权限。");
    if (target.exists() && !target.isWritable())
        return QStringLiteral("文件是只读的。");
    const QStorageInfo storage(folder.absoluteFilePath());
    constexpr qint64 margin = 64 * 1024; // a file takes whole blocks
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < size + margin)
        return QStringLiteral("磁盘空间不足。");
    return QStringLiteral("写入文件时出错。");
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
    if (question_count < 1 || question_count > max_full_marks || student_count < 0)
        return refused(QStringLiteral("课程的题数或人数不对，无法导入。"), 0);
    if (bytes.isEmpty())
        return refused(QStringLiteral("文件是空的，没有满分值。"), 0);

    LineReader lines(bytes);
    const std::optional<QString> header = decode_line(*lines.next());
    if (!header)
        return refused(undecodable_line(1), 1);

    ScoreFileRead read;
    if (const auto error = read_header(*header, question_count, read.data.full_mark_texts))
        return refused(*error, 1);

    for (int k = 0; k < student_count; ++k) {
        const std::optional<QByteArrayView> line_bytes = lines.next();
        // Empty lines at the very end are no students.
        if (!line_bytes || (line_bytes->isEmpty() && lines.only_empty_lines_follow()))
            break;
        const int line_number = k + 2;
        const std::optional<QString> line = decode_line(*line_bytes);
        if (!line)
            return refused(undecodable_line(line_number), line_number);
        std::vector<double> scores;
        if (const auto error = read_student(*line, line_number, question_count, scores))
            return refused(*error, line_number);
        read.data.students.push_back(std::move(scores));
    }
    read.ok = true;
    return read;
}

ScoreFileRead read_score_file(const QString& path, int question_count, int student_count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("无法打开文件：") + open_failure_reason(path), 0);
    // Read one byte past the limit rather than trust the size, which is 0
    // for devices and pipes.
    const QByteArray bytes = file.read(score_file_size_limit + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(QStringLiteral("无法打开文件：读取时出错。"), 0);
    if (bytes.size() > score_file_size_limit)
        return refused(QStringLiteral("文件太大，不是成绩文件。"), 0);
    return parse_score_file(bytes, question_count, student_count);
}

ScoreFileSaved save_score_file(const QString& path, const QByteArray& bytes) {
    ScoreFileSaved saved;
    if (path.isEmpty()) {
        saved.error = QStringLiteral("没有文件名。");
        return saved;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        if (file.write(bytes) != bytes.size())
            file.cancelWriting();
        saved.ok = file.commit();
    }
    if (!saved.ok)
        saved.error = save_failure_reason(path, bytes.size());
    return saved;
}
