#pragma once

#include <QString>

namespace quorvel_setup {

// The licence agreement shown on the licence page.
QString licence_agreement();

} // namespace quorvel_setup
