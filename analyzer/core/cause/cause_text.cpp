/*
 * Holds the captions of the preset causes and builds the numbered cause text from the ticked
 * boxes. build_cause_text first appends a line for each ticked box, then corrects the result when
 * exactly one was ticked.
 */
#include "analyzer/core/cause/cause_text.h"

namespace quorvel {

QString cause_caption(int box) {
    switch (box) {
    case 0:
        return QStringLiteral("试题偏容易，难度有待提高；");
    case 1:
        return QStringLiteral("试题难易适当，能够反映学生的真实水平；");
    case 2:
        return QStringLiteral("试题偏难，成绩普遍不高；");
    case 3:
        return QStringLiteral("对基础知识掌握较好，但运用能力较差；");
    case 4:
        return QStringLiteral("基础知识薄弱，基本概念或理论理解不透彻；");
    case 5:
        return QStringLiteral("非智力性失分，练习量较小，作业潦草；");
    case 6:
        return QStringLiteral("区分度较大，对同一知识掌握的差别较明显；");
    case 7:
        return QStringLiteral("可信度较高，成绩符合正态分布；");
    case 8:
        return QStringLiteral("标准差合理，反映出整体教学效果较好；");
    default:
        return QString();
    }
}

QString custom_cause_caption() {
    return QStringLiteral("自定义原因（由分析人填写或导入已有分析）");
}

CauseBuild build_cause_text(const QString& existing,
                            const std::array<bool, cause_box_count>& ticked) {
    CauseBuild build;
    build.text = existing;
    int last_ticked = -1;
    for (int box = 0; box < cause_box_count; ++box) {
        if (!ticked[size_t(box)])
            continue;
        ++build.numbered_count;
        last_ticked = box;
        build.text += QString::number(build.numbered_count) + QStringLiteral("、") +
                      cause_caption(box) + QStringLiteral("\r\n");
    }
    // Both single-tick cases discard the line just added together with the existing text.
    if (build.numbered_count == 1 && last_ticked == custom_cause_box) {
        build.numbered_count = 0;
        build.text.clear();
    } else if (build.numbered_count == 1) {
        build.text = cause_caption(last_ticked);
    }
    // Covers the custom box alone, reset to 0 above, and no tick at all.
    build.focus_text = build.numbered_count == 0;
    return build;
}

} // namespace quorvel
