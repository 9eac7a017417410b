/*
 * Renders a grade summary as JSON in memory, then writes those bytes to a file in one go. The
 * class rows and the grade's row share write_row, so they have the same members. Failure while
 * rendering is reported as an empty array, which write_grade_summary_json turns into an error
 * before it touches the path.
 */
#include "analyzer/cli/grade_summary_json.h"

#include "analyzer/cli/json_writer.h"
#include "common/whole_file.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quorvel {

namespace {

void write_row(JsonWriter& json, const SummaryRow& row) {
    json.begin_object();
    json.key("name");
    json.string(row.name);
    json.key("note");
    json.string(row.note);
    json.key("refused");
    json.boolean(row.refused);
    // The count is a plain number that cannot be unset, so the refused flag decides whether it is
    // written as null; the other figures carry their own absence.
    json.key("student_count");
    if (row.refused)
        json.null();
    else
        json.integer(row.students);
    write_optional(json, "mean_total", row.mean_total);
    write_optional(json, "sd_total", row.standard_deviation);
    write_optional(json, "median", row.median);
    write_optional(json, "max_total", row.max_total);
    write_optional(json, "min_total", row.min_total);
    write_optional(json, "pass_rate", row.pass_rate);
    write_optional(json, "excellent_rate", row.excellent_rate);
    json.key("fail_count");
    if (row.fail_count)
        json.integer(*row.fail_count);
    else
        json.null();
    write_optional(json, "reliability", row.reliability);
    write_optional(json, "paper_difficulty", row.paper_difficulty);
    write_optional(json, "paper_discrimination", row.paper_discrimination);
    write_optional(json, "sem", row.sem);
    write_optional(json, "skewness_g1", row.skewness_g1);
    write_optional(json, "kurtosis_g2", row.kurtosis_g2);
    write_optionals(json, "difficulty", row.difficulty);
    write_optionals(json, "discrimination", row.discrimination);
    json.key("flagged");
    json.begin_array();
    for (bool flagged : row.flagged)
        json.boolean(flagged);
    json.end_array();
    json.end_object();
}

} // namespace

QByteArray grade_summary_json(const GradeSummary& summary) {
    // The writer streams; a memory stream collects its text.
    char* text = nullptr;
    std::size_t size = 0;
    // The stream allocates and grows the text itself; the pointer and size are dependable only
    // after a flush or close, and the text must be released with free.
    std::FILE* stream = open_memstream(&text, &size);
    if (!stream)
        return {};
    bool ok;
    {
        JsonWriter json(stream);
        json.begin_object();
        json.key("classes");
        json.begin_array();
        for (const SummaryRow& row : summary.classes)
            write_row(json, row);
        json.end_array();
        json.key("grade");
        if (summary.grade)
            write_row(json, *summary.grade);
        else
            json.null();
        json.end_object();
        // Must come before the stream is closed, because the writer still holds text in its own
        // buffer.
        ok = json.finish();
    }
    // fclose stands first in the condition so that the stream is closed even when writing failed;
    // the other order would skip it.
    ok = std::fclose(stream) == 0 && ok;
    // QByteArray copies the text here, which is why it can be freed on the next line.
    QByteArray bytes = ok ? QByteArray(text, qsizetype(size)) : QByteArray();
    std::free(text);
    return bytes;
}

Status write_grade_summary_json(const GradeSummary& summary, const QString& path) {
    const QByteArray bytes = grade_summary_json(summary);
    // A finished summary holds at least its braces and keys, so no bytes can only mean that
    // rendering failed.
    if (bytes.isEmpty())
        return failure(QStringLiteral("内存不足，无法写出汇总。"));
    return write_whole_file(path, bytes);
}

} // namespace quorvel
