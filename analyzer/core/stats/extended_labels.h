#pragma once

#include "analyzer/core/stats/extended_statistics.h"

#include <QString>

#include <string_view>
#include <vector>

namespace quorvel {

// "优秀", "良好", "尚可" or "差".
QString band_name(DiscriminationBand band);

// The flag as the command line's JSON names it ("negative_item_rest").
std::string_view flag_key(ItemFlag flag);

// The flag as the detail window's 提示 says it ("题余相关为负").
QString flag_hint(ItemFlag flag);

// A question's flags in one 提示 text, joined by "；"; empty when none.
QString hint_text(const std::vector<ItemFlag>& flags);

} // namespace quorvel
