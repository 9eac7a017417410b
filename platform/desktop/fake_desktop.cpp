#include "platform/desktop/fake_desktop.h"
