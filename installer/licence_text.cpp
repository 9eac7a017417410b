/*
 * Holds the licence wording as plain text; its line breaks are the only layout, since the licence
 * page shows it with setPlainText.
 */
#include "installer/licence_text.h"

namespace quorvel_setup {

QString licence_agreement() {
    return QStringLiteral(
        "【Quorvel试卷分析系统 软件许可协议】\n"
        "\n"
        "◆ 本软件免费提供给澄湖师范学院的教师个人使用，仅限于非商业用途。\n"
        "\n"
        "◆ 未经许可，不得复制、传播、反向工程或仿制本软件，也不得以其他不正常的方式使用本软件。\n"
        "\n"
        "◆ 本软件的所有者保留对以上条款的解释权。\n"
        "\n"
        "◆ 如果您不同意以上任何一条，请立即停止使用本软件。\n"
        "\n"
        "联系方式：quorvel@chenghu-edu.example");
}

} // namespace quorvel_setup
