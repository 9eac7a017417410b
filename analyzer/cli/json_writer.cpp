/*
 * Streams JSON through a fixed buffer, keeping just enough state to place commas and line breaks.
 * Values and keys pass through before_value, which consults a stack with one entry per open
 * container; the elements of put_numbers are the exception and place their own commas. The caller
 * must match each begin with its end and give a key before each member. Write errors are
 * remembered rather than reported at once, so finish must be called last, both to empty the buffer
 * and to learn the outcome.
 */
#include "analyzer/cli/json_writer.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quorvel {

namespace {

constexpr std::size_t buffer_size = 1 << 20;

// Room for the longest shortest form of a double, "-2.2250738585072014e-308".
constexpr std::size_t max_number_size = 32;

// The texts of recently written numbers, by their bits: a class's totals and
// ranks take a few hundred values, each converted once instead of once per
// student.
template <typename T> class NumberTexts {
  public:
    // The text of a finite v.
    std::string_view text(T v) {
        // Cleared first because a float fills just four of the eight bytes, and leftover bits
        // would spoil the comparison.
        std::uint64_t key = 0;
        std::memcpy(&key, &v, sizeof v);
        // The multiplication spreads the bits and the shift keeps the top 12, giving a slot from 0
        // to 4095. Two values that share a slot simply overwrite each other, which costs a new
        // conversion but not a wrong text.
        Entry& entry = m_entries[std::size_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - slot_bits))];
        // The size test is needed for 0.0: its bits are all zero and would match the key of an
        // unused entry. Since bits are compared, -0.0 keeps a text of its own.
        if (entry.size == 0 || entry.key != key) {
            const std::to_chars_result written =
                std::to_chars(entry.text, entry.text + sizeof entry.text, v);
            entry.key = key;
            entry.size = std::uint8_t(written.ptr - entry.text);
        }
        return std::string_view(entry.text, entry.size);
    }

  private:
    static constexpr int slot_bits = 12;
    struct Entry {
        std::uint64_t key = 0;
        std::uint8_t size = 0; // 0: never written
        char text[max_number_size];
    };
    std::vector<Entry> m_entries = std::vector<Entry>(std::size_t(1) << slot_bits);
};

} // namespace

JsonWriter::JsonWriter(std::FILE* out) : m_out(out), m_buffer(buffer_size) {}

void JsonWriter::begin_object() {
    // Runs before the push, so the comma and line break are decided by the enclosing container,
    // not by the new one.
    before_value();
    put('{');
    m_empty.push_back(true);
}

void JsonWriter::end_object() {
    const bool empty = m_empty.back();
    m_empty.pop_back();
    // The closing brace of the outermost object gets its own line unless the object is empty: "{}"
    // stays together.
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
    // Depth 1 is the outermost object, where a space follows the colon; nested objects are written
    // compactly.
    put(m_empty.size() == 1 ? std::string_view("\": ") : std::string_view("\":"));
    m_after_key = true;
}

void JsonWriter::number(double v) {
    // null() calls before_value itself, so this test comes first; the other order would write the
    // separator twice.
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

void JsonWriter::numbers(const double* first, const double* last) {
    put_numbers(first, last);
}

void JsonWriter::numbers_single(const float* first, const float* last) {
    put_numbers(first, last);
}

template <typename T> void JsonWriter::put_numbers(const T* first, const T* last) {
    begin_array();
    NumberTexts<T> texts;
    for (const T* v = first; v != last; ++v) {
        // Reserves room for one comma and the longest number, so the copies below need no checks
        // of their own.
        if (m_buffer.size() - m_used < max_number_size + 1)
            flush();
        if (v != first)
            m_buffer[m_used++] = ',';
        // The view points into the cache and may be overwritten by the next lookup, so it is
        // copied out at once.
        const std::string_view text = std::isfinite(*v) ? texts.text(*v) : "null";
        std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
        m_used += text.size();
    }
    if (first != last)
        m_empty.back() = false;
    end_array();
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

void JsonWriter::number_or_null(const std::optional<double>& v) {
    if (v)
        number(*v);
    else
        null();
}

void JsonWriter::numbers_or_null(const std::vector<std::optional<double>>& values) {
    begin_array();
    for (const std::optional<double>& v : values)
        number_or_null(v);
    end_array();
}

void JsonWriter::boolean(bool v) {
    before_value();
    put(v ? std::string_view("true") : std::string_view("false"));
}

bool JsonWriter::finish() {
    flush();
    // Flushes the stream as well, since fwrite may succeed while the data still waits in the C
    // library's buffer.
    if (std::fflush(m_out) != 0 || std::ferror(m_out))
        m_failed = true;
    return !m_failed;
}

// The comma, and for the outermost object the line break, before an element.
void JsonWriter::before_value() {
    // The separator already went out before the key, so the value after it gets none, and the flag
    // is used up.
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
        // Flushing first keeps the output in order; a text larger than the whole buffer then goes
        // straight to the stream.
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
    // Reset even after a failed write, so that later puts still find room; the failure stays
    // recorded in m_failed.
    m_used = 0;
}

} // namespace quorvel
