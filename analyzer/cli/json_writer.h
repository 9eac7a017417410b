#pragma once

#include <QStringView>

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel {

// A JSON text written straight to a stream through a buffer, for outputs too
// large to build in memory first. Commas come by themselves; the members of
// the outermost object stand one to a line. Doubles and floats are written as
// the shortest decimal that reads back as the same double or float; a number
// that is not finite, having no JSON form, is written as null.
//
// Kept instead of QJsonDocument for the floats: QJsonValue holds only
// doubles, so a float rank or median would come out as the double's text
// ("0.10000000149011612" for 0.1f), not the float's shortest one. It would
// also build a million students' values in memory before writing.
class JsonWriter {
  public:
    explicit JsonWriter(std::FILE* out);
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The name of the next member of the current object: plain ASCII, no
    // quotes or backslashes.
    void key(std::string_view name);

    void number(double v);
    void number_single(float v);
    // Whole arrays of numbers, as number and number_single would write their
    // elements; a value that recurs is converted once.
    void numbers(const double* first, const double* last);
    void numbers_single(const float* first, const float* last);
    void integer(long long v);
    void string(QStringView text);
    void null();
    void boolean(bool v);
    // A figure that may be unset: null when it is.
    void number_or_null(const std::optional<double>& v);
    void numbers_or_null(const std::vector<std::optional<double>>& values);

    // Writes out what is buffered; false when any write failed.
    bool finish();

  private:
    template <typename T> void put_numbers(const T* first, const T* last);
    void before_value();
    void put_string(QStringView text);
    void put(std::string_view text);
    void put(char c);
    void flush();

    std::FILE* m_out;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    // Per open container: true until its first element is written.
    std::vector<bool> m_empty;
    bool m_after_key = false;
    bool m_failed = false;
};

// Named members holding figures that may be unset.
inline void write_optional(JsonWriter& json, std::string_view name,
                           const std::optional<double>& v) {
    json.key(name);
    json.number_or_null(v);
}

inline void write_optionals(JsonWriter& json, std::string_view name,
                            const std::vector<std::optional<double>>& values) {
    json.key(name);
    json.numbers_or_null(values);
}

} // namespace quorvel
