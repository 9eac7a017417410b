#!/usr/bin/env bash
# Fails when a file of the analysis core (analyzer/core) reaches the windows:
# an include of analyzer/ui, analyzer/cli, the installer, the widget helpers,
# the Qt implementations of the dialogs and the desktop, or any Qt Widgets
# header. Include paths are written from the repository root, so the compiler
# alone cannot tell.
#   scripts/check-layers.sh [QT_WIDGETS_INCLUDE_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
widgets_dir=${1:-/usr/include/x86_64-linux-gnu/qt6/QtWidgets}
if [ ! -d "$widgets_dir" ]; then
    echo "check-layers: no Qt Widgets headers in $widgets_dir" >&2
    exit 1
fi
patterns=$(mktemp)
trap 'rm -f "$patterns"' EXIT
{
    printf '%s\n' '#include "analyzer/ui/' '#include "analyzer/cli/' '#include "installer/' \
        '#include "platform/widgets/' '#include "platform/dialogs/qt_' '#include "platform/desktop/qt_' \
        '#include <QtWidgets'
    find "$widgets_dir" -maxdepth 1 -name 'Q*' ! -name '*.h' -printf '#include <%f>\n'
} >"$patterns"
if grep -rnF --include='*.h' --include='*.cpp' -f "$patterns" analyzer/core; then
    echo "check-layers: analyzer/core must not include a window or Qt Widgets header" >&2
    exit 1
fi
