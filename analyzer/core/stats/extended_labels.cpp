/*
 * Turns discrimination bands and item flags into display text and fixed ASCII keys. Each switch
 * leaves its last enumerator to the return after it, so a value without a case of its own gets
 * that same text: a new flag added to neither flag_key nor flag_hint would pass silently for low
 * discrimination.
 */
#include "analyzer/core/stats/extended_labels.h"

#include <QStringList>

namespace quorvel {

QString band_name(DiscriminationBand band) {
    switch (band) {
    case DiscriminationBand::excellent:
        return QStringLiteral("优秀");
    case DiscriminationBand::good:
        return QStringLiteral("良好");
    case DiscriminationBand::fair:
        return QStringLiteral("尚可");
    case DiscriminationBand::poor:
        break;
    }
    return QStringLiteral("差");
}

std::string_view flag_key(ItemFlag flag) {
    switch (flag) {
    case ItemFlag::negative_item_rest:
        return "negative_item_rest";
    case ItemFlag::alpha_rises_if_deleted:
        return "alpha_rises_if_deleted";
    case ItemFlag::low_discrimination:
        break;
    }
    return "low_discrimination";
}

QString flag_hint(ItemFlag flag) {
    switch (flag) {
    case ItemFlag::negative_item_rest:
        return QStringLiteral("题余相关为负");
    case ItemFlag::alpha_rises_if_deleted:
        return QStringLiteral("删去后信度提高");
    case ItemFlag::low_discrimination:
        break;
    }
    return QStringLiteral("区分度低");
}

// The hints follow the order of the flags given; repeated flags would give repeated hints.
QString hint_text(const std::vector<ItemFlag>& flags) {
    QStringList hints;
    for (ItemFlag flag : flags)
        hints.append(flag_hint(flag));
    return hints.join(QStringLiteral("；"));
}

} // namespace quorvel
