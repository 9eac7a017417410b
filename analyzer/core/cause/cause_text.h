#pragma once

#include <QString>

#include <array>

namespace quorvel {

// The causes of the cause panel, by box number: boxes 0 to 8 are the preset
// causes, box 9 the custom one, which the teacher writes or imports.
inline constexpr int cause_box_count = 10;
inline constexpr int custom_cause_box = 9;

// The caption of a preset cause (boxes 0 to 8); the custom box 9 and any
// other number give an empty text, which is what box 9 adds to a line.
QString cause_caption(int box);

// The caption beside the custom box.
QString custom_cause_caption();

// The boxes in the order they stand on the panel from top to bottom.
inline constexpr std::array<int, cause_box_count> cause_screen_order = {0, 1, 2, 3, 8,
                                                                        4, 5, 6, 7, 9};

// What a build of the cause text gives.
struct CauseBuild {
    QString text;
    // Running number of the ticked causes after the build: 0 when the custom
    // box alone or nothing was ticked.
    int numbered_count = 0;
    // True when the teacher is to write the text: the cursor goes into it.
    bool focus_text = false;
};

// Turns the ticked boxes into the cause text. Each ticked box, 0 to 9 in
// that order, appends "<n>、<caption>" and CR LF behind the existing text
// (the custom box adds "<n>、" alone, for the teacher to fill in). A single
// ticked preset cause replaces the whole text by its caption alone; the
// custom box ticked alone empties the text for the teacher to write; with
// nothing ticked the text stays as it was.
CauseBuild build_cause_text(const QString& existing,
                            const std::array<bool, cause_box_count>& ticked);

} // namespace quorvel
