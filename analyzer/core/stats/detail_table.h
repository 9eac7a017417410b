#pragma once

#include "analyzer/core/stats/extended_statistics.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace quorvel {

// One cell of the detail table: the text shown ("0.000", empty when unset)
// and, for a figure, its value.
struct DetailCell {
    QString text;
    std::optional<double> number;
};

// One question: 题号, 题总相关, 题余相关, 删题后信度, 区分度等级, 提示.
struct DetailRow {
    std::array<DetailCell, 6> cells;
    bool flagged = false; // shown in red
};

struct DetailFigure {
    QString caption;
    DetailCell value;
};

// What the detail window shows and its workbook holds, in their order.
struct DetailTable {
    std::array<QString, 6> headings;
    std::vector<DetailRow> rows;
    // 信度α, 标准差, 标准误, 偏度, 峰度.
    std::array<DetailFigure, 5> paper;
};

// The number format of every figure in the table.
inline constexpr const char* detail_number_format = "0.000";

DetailTable detail_table(const ExtendedStatistics& figures);

} // namespace quorvel
