#pragma once

#include "common/result.h"

#include <QString>

#include <functional>

namespace quorvel {

// Puts one class's folder of documents in place complete or not at all: the
// files are made in a private folder beside the target by `fill`, which
// gives the reason when any file failed; only when every file is there does
// the folder take the target's name. An older folder of that name is
// replaced as a whole, files of other names in it are kept; a link of that
// name is replaced, not followed; a file of that name is refused.
Status write_class_folder(const QString& target, const std::function<Status(const QString&)>& fill);

} // namespace quorvel
