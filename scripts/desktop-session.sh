# Sourced by .ci/run and scripts/with-desktop.sh: gives the tests a real X11
# desktop (Xvfb with the openbox window manager) and demands it and the
# decimal-comma locale of them. Focus after a modal box, hover painting and
# the clipboard behave only there, so the tests that need them must not skip.
# The packages come from scripts/install-deps.sh. The sourcing script calls
# desktop_session_stop from its own exit trap.
#   source scripts/desktop-session.sh

# Starts Xvfb on a display it picks itself and openbox on it; exports DISPLAY.
desktop_session_start() {
    local number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    desktop_session_xvfb=$!
    local waited=0
    while [ ! -s "$number_file" ] && [ $waited -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if [ ! -s "$number_file" ]; then
        echo "desktop-session: Xvfb did not start" >&2
        rm -f "$number_file"
        return 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
    rm -f "$number_file"
    openbox --sm-disable >/dev/null 2>&1 &
    desktop_session_wm=$!
    # The window manager is ready once it announces itself on the root window.
    waited=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        if [ $waited -ge 100 ]; then
            echo "desktop-session: openbox did not start on $DISPLAY" >&2
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export QUORVEL_REQUIRE_DESKTOP=1
    export QUORVEL_REQUIRE_DECIMAL_COMMA_LOCALE=1
    echo "desktop-session: Xvfb and openbox on $DISPLAY"
}

# Stops only the two processes started here; other services of the caller
# (CUPS in CI) are the caller's.
desktop_session_stop() {
    local pid
    for pid in ${desktop_session_wm:-} ${desktop_session_xvfb:-}; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

desktop_session_start
