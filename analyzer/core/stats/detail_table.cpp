/*
 * Lays out computed statistics as a table for display: one row per question, plus a short list of
 * figures for the whole paper. Values are only formatted here, not calculated.
 */
#include "analyzer/core/stats/detail_table.h"

#include "analyzer/core/stats/extended_labels.h"
#include "common/number_format.h"

namespace quorvel {

namespace {

// Keeps the unrounded number beside its formatted text; an unset figure gives a default cell, not
// a 0.
DetailCell figure_cell(const std::optional<double>& value) {
    if (!value)
        return {};
    return {format_number(*value, QString::fromLatin1(detail_number_format)), *value};
}

} // namespace

DetailTable detail_table(const ExtendedStatistics& figures) {
    DetailTable table;
    table.headings = {QStringLiteral("题号"),       QStringLiteral("题总相关"),
                      QStringLiteral("题余相关"),   QStringLiteral("删题后信度"),
                      QStringLiteral("区分度等级"), QStringLiteral("提示")};
    // flags decides the number of rows, and the other per-question vectors are indexed by the same
    // k, so each must be at least as long.
    for (std::size_t k = 0; k < figures.flags.size(); ++k) {
        DetailRow row;
        // Questions are shown from 1, so k = 0 becomes "1".
        row.cells[0] = {QString::number(k + 1), double(k + 1)};
        row.cells[1] = figure_cell(figures.item_total_correlation[k]);
        row.cells[2] = figure_cell(figures.item_rest_correlation[k]);
        row.cells[3] = figure_cell(figures.alpha_if_deleted[k]);
        const std::optional<DiscriminationBand>& band = figures.discrimination_band[k];
        row.cells[4].text = band ? band_name(*band) : QString();
        row.cells[5].text = hint_text(figures.flags[k]);
        row.flagged = !figures.flags[k].empty();
        table.rows.push_back(row);
    }
    table.paper = {{{QStringLiteral("信度α"), figure_cell(figures.alpha)},
                    {QStringLiteral("标准差"), figure_cell(figures.sd_total)},
                    {QStringLiteral("标准误"), figure_cell(figures.sem)},
                    {QStringLiteral("偏度"), figure_cell(figures.skewness_g1)},
                    {QStringLiteral("峰度"), figure_cell(figures.kurtosis_g2)}}};
    return table;
}

} // namespace quorvel
