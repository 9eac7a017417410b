/*
 * Lists the files carried as Qt resources; they are written in this order, and only the program is
 * marked executable.
 */
#include "installer/payload.h"

namespace quorvel_setup {

QList<PayloadFile> embedded_payload() {
    return {
        {program_file_name, QStringLiteral(":/payload/Quorvel"), true},
        {QStringLiteral("Quorvel表.docx"), QStringLiteral(":/payload/Quorvel表.docx"), false},
        {QStringLiteral("使用说明.docx"), QStringLiteral(":/payload/使用说明.docx"), false},
    };
}

} // namespace quorvel_setup
