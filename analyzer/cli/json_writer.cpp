#include "analyzer/cli/json_writer.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t buffer_size = 1 << 16;

} // namespace

JsonWriter::JsonWriter(std::FILE* out) : m_out(out), m_buffer(buffer_size) {}

void JsonWriter::begin_object() {
    before_value();
    put('{');
    m_empty.push_back(true);
}

void JsonWriter::end_object() {
    const bool empty = m_empty.back();
    m_empty.pop_back();
    if (m_empty.empty() && !empty)
        put('\n');
    put('}');
    if (m_empty.empty())
        put('\n');
}

void JsonWriter::begin_array() {
    before_value();
    put('[');
    m_empty.push_back(true);
}

void JsonWriter::end_array() {
    m_empty.pop_back();
    put(']');
}

void JsonWriter::key(std::string_view name) {
    before_value();
    put('"');
    put(name);
    put(m_empty.size() == 1 ? std::string_view("\": ") : std::string_view("\":"));
    m_after_key = true;
}

void JsonWriter::number(double v) {
    if (!std::isfinite(v)) {
        null();
        return;
    }
    before_value();
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, v);
    put(std::string_view(text, std::size_t(written.ptr - text)));
}

void JsonWriter::number_single(float v) {
    if (!std::isfinite(v)) {
        null();
        return;
    }
    before_value();
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, v);
    put(std::string_view(text, std::size_t(written.ptr - text)));
}

void JsonWriter::integer(long long v) {
    before_value();
    char text[24];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, v);
    put(std::string_view(text, std::size_t(written.ptr - text)));
}

void JsonWriter::string(QStringView text) {
    before_value();
    put_string(text);
}

void JsonWriter::put_string(QStringView text) {
    put('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            put("\\\"");
            break;
        case '\\':
            put("\\\\");
            break;
        case '\n':
            put("\\n");
            break;
        case '\r':
            put("\\r");
            break;
        case '\t':
            put("\\t");
            break;
        case '\b':
            put("\\b");
            break;
        case '\f':
            put("\\f");
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char hex[] = "0123456789abcdef";
                const char escaped[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF]};
                put(std::string_view(escaped, sizeof escaped));
            } else {
                put(c);
            }
        }
    }
    put('"');
}

void JsonWriter::null() {
    before_value();
    put("null");
}

bool JsonWriter::finish() {
    flush();
    if (std::fflush(m_out) != 0 || std::ferror(m_out))
        m_failed = true;
    return !m_failed;
}

// The comma, and for the outermost object the line break, before an element.
void JsonWriter::before_value() {
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    if (m_empty.empty())
        return;
    if (!m_empty.back())
        put(',');
    if (m_empty.size() == 1)
        put("\n  ");
    m_empty.back() = false;
}

void JsonWriter::put(std::string_view text) {
    if (m_buffer.size() - m_used < text.size()) {
        flush();
        if (text.size() > m_buffer.size()) {
            if (std::fwrite(text.data(), 1, text.size(), m_out) != text.size())
                m_failed = true;
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
    m_used += text.size();
}

void JsonWriter::put(char c) {
    if (m_used == m_buffer.size())
        flush();
    m_buffer[m_used++] = c;
}

void JsonWriter::flush() {
    if (m_used > 0 && std::fwrite(m_buffer.data(), 1, m_used, m_out) != m_used)
        m_failed = true;
    m_used = 0;
}
