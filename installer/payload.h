#pragma once

#include "installer/install_step.h"

// The files QuorvelSetup carries as resources, in the order they are
// written: the program, the report template and the user manual.
QList<PayloadFile> embedded_payload();
