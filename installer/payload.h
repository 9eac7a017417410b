#pragma once

#include "installer/install_step.h"

namespace quorvel_setup {

// The files QuorvelSetup carries as resources, in the order they are
// written: the program, the report template and the user manual.
QList<PayloadFile> embedded_payload();

} // namespace quorvel_setup
