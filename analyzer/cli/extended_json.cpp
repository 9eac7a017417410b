/*
 * Writes the extended statistics as one named member, through the streaming JsonWriter. The caller
 * must have an object open, since the first call writes a key into it, and must close that object
 * itself.
 */
#include "analyzer/cli/extended_json.h"

#include "analyzer/cli/json_writer.h"
#include "analyzer/core/stats/extended_labels.h"

#include <QString>

#include <string_view>

namespace quorvel {

void write_extended_json(JsonWriter& json, const ExtendedStatistics& figures) {
    json.key("extended");
    json.begin_object();
    write_optionals(json, "item_total_correlation", figures.item_total_correlation);
    write_optionals(json, "item_rest_correlation", figures.item_rest_correlation);
    write_optional(json, "alpha", figures.alpha);
    write_optionals(json, "alpha_if_deleted", figures.alpha_if_deleted);
    write_optional(json, "sd_total", figures.sd_total);
    write_optional(json, "sem", figures.sem);
    write_optional(json, "skewness_g1", figures.skewness_g1);
    write_optional(json, "kurtosis_g2", figures.kurtosis_g2);
    json.key("discrimination_band");
    json.begin_array();
    // An unset band still writes a null, so that entry i of this array belongs to the same
    // question as entry i of the other arrays.
    for (const std::optional<DiscriminationBand>& band : figures.discrimination_band) {
        if (band)
            json.string(band_name(*band));
        else
            json.null();
    }
    json.end_array();
    json.key("flags");
    json.begin_array();
    for (const std::vector<ItemFlag>& flags : figures.flags) {
        json.begin_array();
        for (ItemFlag flag : flags) {
            // A string_view need not end in a zero byte, so its length is passed along with its
            // data.
            const std::string_view key = flag_key(flag);
            json.string(QString::fromLatin1(key.data(), qsizetype(key.size())));
        }
        json.end_array();
    }
    json.end_array();
    json.end_object();
}

} // namespace quorvel
