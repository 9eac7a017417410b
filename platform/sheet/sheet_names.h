#pragma once

#include <QString>

// Why the spreadsheet would refuse a sheet name; empty when it is valid: not
// empty, at most 31 characters, none of : \ / ? * [ ], no apostrophe at
// either end, no control character.
QString sheet_name_problem(const QString& name);

// A valid sheet name close to the wish: the refused characters become "_"
// and a name too long is cut to 31 characters, keeping `suffix` (which is
// appended to `name`) whole. An empty result becomes "Sheet1".
QString valid_sheet_name(const QString& name, const QString& suffix = {});

// "stem.xlsx" in folder when no file of that name exists, else the first
// free "stem (2).xlsx", "stem (3).xlsx", ... so that no workbook we did not
// write is ever replaced.
QString free_workbook_path(const QString& folder, const QString& stem);
