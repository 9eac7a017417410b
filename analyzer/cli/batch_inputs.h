#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace quorvel {

// The names of the summaries in the output folder: no class folder takes
// them, and a folder of inputs that holds an earlier summary passes over it.
inline constexpr QStringView grade_summary_workbook_name = u"年级汇总.xlsx";
inline constexpr QStringView grade_summary_json_name = u"年级汇总.json";

// One class of a batch: where its scores are and the name it goes by, which
// is also the name of its folder.
struct BatchClass {
    QString path;
    QString sheet; // the workbook's sheet holding the class; empty for the whole file
    QString name;
    QString note;    // e.g. that the name was changed to stay apart from another class
    QString refusal; // why the class cannot be read, known already when listed
};

// The files of a folder a batch takes: score files and grade sheets, by
// their endings, but not an earlier grade summary.
bool is_batch_input_file(const QString& file_name);

// The inputs as classes in the order given, a folder's files (not those of
// its subfolders) in file-name order. A workbook of several sheets gives one
// class per sheet, named by the sheet; any other file one class named by
// its stem. A file named on the command line is taken whatever its ending;
// one that is missing or unreadable stays a class and is refused. Fails for
// a folder holding no input file.
Result<std::vector<BatchClass>> list_batch_classes(const QStringList& inputs);

// The class name a file or sheet gives, cleaned as a course name is for a
// file name; never empty.
QString class_name_for_file(const QString& raw_name);

// Makes the names distinct and apart from the given reserved names: a name
// met again becomes "一班 (2)", "一班 (3)", ..., with a note saying so.
void make_class_names_distinct(std::vector<BatchClass>& classes, const QStringList& reserved);

} // namespace quorvel
