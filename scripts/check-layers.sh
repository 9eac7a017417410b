#!/usr/bin/env bash
# Fails when a file of the analysis core (analyzer/core) reaches the windows:
# an include of analyzer/ui, analyzer/cli, the installer, the widget helpers,
# the Qt implementations of the dialogs and the desktop, or any Qt Widgets
# header. Also fails on an include loop among the analyzer's folders, and
# when a window includes the controller or another window. Include paths are
# written from the repository root, so the compiler alone cannot tell.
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

# No include loop among the analyzer's folders: each folder counts apart from
# its subfolders, and a file directly in analyzer/ counts alone. tsort names
# the folders of a loop.
edges=$(grep -rnoE --include='*.h' --include='*.cpp' '^#include "analyzer/[^"]+"' analyzer |
    awk -F'"' '
        function node(path) {
            if (path ~ /^analyzer\/[^\/]+$/) return path
            sub(/\/[^\/]+$/, "", path)
            return path
        }
        { split($1, at, ":"); from = node(at[1]); to = node($2)
          if (from != to) print from, to }' | sort -u)
if [ -n "$edges" ] && ! printf '%s\n' "$edges" | tsort >/dev/null 2>"$patterns"; then
    cat "$patterns" >&2
    echo "check-layers: the analyzer's folders include each other in a loop" >&2
    exit 1
fi

# A window asks the controller through signals: no form folder includes the
# controller or another folder's window.
for folder in analyzer/ui/entry analyzer/ui/results analyzer/ui/startup; do
    if grep -rnE --include='*.h' --include='*.cpp' \
        '^#include "analyzer/ui/(controller/|[^/"]+/form[0-9]\.h")' "$folder" |
        grep -v "#include \"$folder/"; then
        echo "check-layers: $folder must not include the controller or another window" >&2
        exit 1
    fi
done
