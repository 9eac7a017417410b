#pragma once

#include "platform/sheet/cell_ref.h"
#include "platform/sheet/column_chart.h"
#include "platform/sheet/sheet_value.h"

#include "common/result.h"
#include "common/whole_file.h"

#include <QColor>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// How one cell looks.
struct CellFormat {
    bool as_text = false; // number format "@": what is typed stays text
    std::optional<QColor> font_colour;
    bool operator==(const CellFormat&) const = default;
};

// A workbook built in memory and written as .xlsx by libxlsxwriter. Formulas
// come in row-column notation as the program sends them; each is stored in
// A1 notation with its computed result, so every application shows values
// without recalculating. Output is repeatable byte for byte.
class WorkbookWriter {
  public:
    // Adds a sheet and gives its index. The name must be valid
    // (valid_sheet_name); otherwise the save fails with a message.
    int add_sheet(const QString& name);

    void set_column_width(int sheet, int column, double width);
    void write_text(int sheet, CellRef cell, const QString& text, CellFormat format = {});
    void write_number(int sheet, CellRef cell, double value, CellFormat format = {});
    // A number shown in a number format such as "0.00" or "0.00%"; the cell
    // keeps the value at full precision.
    void write_number(int sheet, CellRef cell, double value, const QString& number_format,
                      CellFormat format = {});
    // A formula such as "=RC[-4]+RC[-3]" as it stands in `cell`. A formula
    // that cannot be translated is remembered as the save's error.
    void write_r1c1_formula(int sheet, CellRef cell, const QString& formula,
                            CellFormat format = {});
    // Paints the font of cells in range whose value equals the formula's
    // value (for example "=\"不及格\"").
    void add_equal_condition(int sheet, CellRange range, const QString& formula,
                             const QColor& font_colour);
    // Prints the sheet on A4 paper, scaled to one page wide.
    void set_a4_one_page_wide(int sheet);
    // Stores each number of the sheet with every digit it needs to read back
    // unchanged, not the 16 significant digits libxlsxwriter keeps.
    void keep_every_digit(int sheet);
    void add_column_chart(int sheet, const ColumnChart& chart);

    // The value a cell has once formulas are computed; empty for a cell never
    // written. Fails for a formula that cannot be computed here.
    std::optional<SheetValue> value(int sheet, CellRef cell, QString* error = nullptr) const;

    // Writes the workbook to path completely or not at all: into a new
    // temporary file beside it, read back whole, then renamed. With
    // Target::keep_existing an existing file (or a link of that name) is never
    // replaced; with Target::replace it is, a link itself and not what it
    // names, while a folder of that name is refused.
    Status save(const QString& path,
                PendingFile::Target target = PendingFile::Target::keep_existing) const;

  private:
    struct Cell {
        enum class Kind { text, number, formula } kind = Kind::text;
        QString text; // the text, or the A1 formula
        double number = 0;
        CellFormat format;
        QString number_format; // empty: the general format
    };
    struct Condition {
        CellRange range;
        QString formula;
        QColor font_colour;
    };
    struct Sheet {
        QString name;
        std::map<int, double> column_widths;
        std::map<CellRef, Cell> cells;
        std::vector<Condition> conditions;
        std::vector<ColumnChart> charts;
        bool a4 = false;
        bool every_digit = false;
    };

    std::optional<SheetValue> computed(const Sheet& sheet, CellRef cell,
                                       std::vector<CellRef>& in_progress, QString& error) const;
    bool write_file(const QString& path, QString& error) const;
    // The zip opens, every XML part parses and every cell written is there.
    bool reads_back_whole(const QString& path) const;
    Sheet* sheet_at(int index);

    std::vector<Sheet> m_sheets;
    QString m_error;
};
