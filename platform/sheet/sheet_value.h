#pragma once

#include <QString>

// The value of a cell or of a formula: empty, a number, a text, a truth value
// or a spreadsheet error such as "#VALUE!".
struct SheetValue {
    enum class Kind { empty, number, text, boolean, error };
    Kind kind = Kind::empty;
    double number = 0; // number, or 1/0 for a truth value
    QString text;      // text, or the error's name

    static SheetValue of(double v) { return {Kind::number, v, {}}; }
    static SheetValue of(const QString& t) { return {Kind::text, 0, t}; }
    static SheetValue of_bool(bool b) { return {Kind::boolean, b ? 1.0 : 0.0, {}}; }
    static SheetValue error(const QString& name) { return {Kind::error, 0, name}; }

    bool is_number() const { return kind == Kind::number; }
    bool is_text() const { return kind == Kind::text; }
    bool operator==(const SheetValue&) const = default;
};
