#pragma once

#include <QString>

// The licence agreement shown on the licence page.
QString licence_agreement();
