#pragma once

#include "platform/sheet/cell_ref.h"
#include "platform/sheet/sheet_value.h"
#include "platform/zip/zip_package.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// One cell of a saved sheet: its value and, for a formula, the formula text.
struct SavedCell {
    SheetValue value;
    QString formula;
};

// The chart settings a user may change in a spreadsheet application and
// that the chart picture follows.
struct SavedChart {
    QString title;              // empty: no title shown
    std::optional<QColor> fill; // series fill; nullopt when none is stored
    int gap_width = 150;        // the format's default when not stored
    bool value_labels = false;
    QString part_name; // e.g. "xl/charts/chart1.xml"
};

// A saved .xlsx workbook read back: sheet names, cell values, column widths
// and the first column or bar chart of a sheet, found through the package's
// relationships so that workbooks saved by other applications read too.
class WorkbookReader {
  public:
    bool open(const QString& path);
    QString error_string() const { return m_error; }

    QStringList sheet_names() const;
    // The first XML part of the package that does not parse (a file cut
    // short, say); empty when every one does.
    QString unreadable_part() const;
    // Cells of the named sheet; nullopt (and error_string()) when it has none
    // or cannot be read.
    std::optional<std::map<CellRef, SavedCell>> cells(const QString& sheet);
    // Width stored for a column (0-based), in the format's column-width units.
    std::optional<double> column_width(const QString& sheet, int column);
    std::optional<SavedChart> chart(const QString& sheet);

    // The package part of the named sheet ("xl/worksheets/sheet1.xml").
    QString sheet_part_name(const QString& sheet) const;
    QByteArray part(const QString& name) const { return m_package.part(name); }

  private:
    QString target_of(const QString& part, const QString& relationship_id) const;
    QString first_target_of_type(const QString& part, const QString& type_suffix) const;
    bool load_shared_strings();

    ZipPackage m_package;
    std::vector<std::pair<QString, QString>> m_sheets; // name, part
    std::vector<QString> m_shared_strings;
    QString m_error;
};
