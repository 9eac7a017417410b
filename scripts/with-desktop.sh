#!/usr/bin/env bash
# Runs a command on a private X11 desktop (Xvfb and openbox on a free
# display), then stops the desktop. The desktop tests need one:
#   scripts/with-desktop.sh ctest --test-dir build -L desktop --output-on-failure
# Needs the packages xvfb, openbox and x11-utils (scripts/install-deps.sh).
set -euo pipefail
if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 64
fi
trap 'desktop_session_stop' EXIT
# shellcheck source=desktop-session.sh
source "$(dirname "$0")/desktop-session.sh"
"$@"
