/*
 * Turns the paths given to a batch into a flat list of classes. list_batch_classes walks the
 * inputs and expands folders through folder_input_files; add_classes_of_file then adds one class
 * per file or per sheet. A grade sheet whose sheets cannot be listed stays in the list with a
 * refusal, while an empty folder fails the whole call. Names can still clash after listing, so
 * make_class_names_distinct has to run on the finished list.
 */
#include "analyzer/cli/batch_inputs.h"

#include "analyzer/core/office/report_file_name.h"
#include "analyzer/core/sheets/grade_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

const QStringList input_endings = {QStringLiteral("txt"), QStringLiteral("xlsx"),
                                   QStringLiteral("xls"), QStringLiteral("csv"),
                                   QStringLiteral("tsv")};

BatchClass class_of_file(const QString& path) {
    BatchClass c;
    c.path = path;
    // completeBaseName() cuts off only the last ending: "a.b.xlsx" gives "a.b".
    c.name = class_name_for_file(QFileInfo(path).completeBaseName());
    return c;
}

// A workbook of several sheets is a class per sheet; one of a single sheet
// (and a csv) is a class named by the file.
void add_classes_of_file(const QString& path, std::vector<BatchClass>& classes) {
    BatchClass c = class_of_file(path);
    // A missing file also passes here, without a refusal; the reason turns up when the class is
    // read.
    if (!is_grade_sheet_path(path) || !QFileInfo(path).isFile()) {
        classes.push_back(c);
        return;
    }
    const Result<QStringList> sheets = grade_sheet_names(path);
    if (!sheets.ok() || sheets.value().isEmpty()) {
        c.refusal =
            sheets.ok() ? QStringLiteral("成绩表“%1”中没有工作表。").arg(path) : sheets.error();
        classes.push_back(c);
        return;
    }
    if (sheets.value().size() == 1) {
        c.sheet = sheets.value().front();
        classes.push_back(c);
        return;
    }
    for (const QString& sheet : sheets.value()) {
        // The sheet keeps its raw name, by which it is found in the workbook; only the class name
        // is cleaned.
        c.sheet = sheet;
        c.name = class_name_for_file(sheet);
        classes.push_back(c);
    }
}

// A folder's input files, ordered by their names' characters, so that the
// order is the same in every locale.
QStringList folder_input_files(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& name) { return !is_batch_input_file(name); }),
                names.end());
    // Character order puts "10.txt" before "2.txt", as '1' sorts before '2'.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    QStringList paths;
    for (const QString& name : names)
        paths << QDir(folder).filePath(name);
    return paths;
}

} // namespace

bool is_batch_input_file(const QString& file_name) {
    // The endings are listed in lower case, so "A.XLSX" matches too. The JSON summary needs no
    // test of its own, as its ending is not in the list.
    return input_endings.contains(QFileInfo(file_name).suffix().toLower()) &&
           file_name != grade_summary_workbook_name;
}

QString class_name_for_file(const QString& raw_name) {
    const QString name = report_file_name(raw_name.trimmed(), u"");
    return name.isEmpty() ? QStringLiteral("_") : name;
}

Result<std::vector<BatchClass>> list_batch_classes(const QStringList& inputs) {
    std::vector<BatchClass> classes;
    for (const QString& input : inputs) {
        if (!QFileInfo(input).isDir()) {
            add_classes_of_file(input, classes);
            continue;
        }
        const QStringList files = folder_input_files(input);
        if (files.isEmpty())
            return failure(QStringLiteral("文件夹“%1”中没有成绩文件或成绩表").arg(input));
        for (const QString& file : files)
            add_classes_of_file(file, classes);
    }
    return success(std::move(classes));
}

void make_class_names_distinct(std::vector<BatchClass>& classes, const QStringList& reserved) {
    QSet<QString> taken(reserved.begin(), reserved.end());
    for (BatchClass& c : classes) {
        if (!taken.contains(c.name)) {
            taken.insert(c.name);
            continue;
        }
        const QString original = c.name;
        QString unique;
        // Counting starts at 2 for each clash and passes over names already taken, so a third "一班"
        // skips " (2)" and gets " (3)". The isEmpty() test makes the body run at least once.
        for (int n = 2; unique.isEmpty() || taken.contains(unique); ++n)
            unique = report_file_name(original, QStringLiteral(" (%1)").arg(n));
        c.name = unique;
        taken.insert(unique);
        const QString note = QStringLiteral("班级名称“%1”重复，改名为“%2”").arg(original, unique);
        c.note = c.note.isEmpty() ? note : c.note + QStringLiteral("；") + note;
    }
}

} // namespace quorvel
