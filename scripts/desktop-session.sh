# Sourced by .ci/run: gives the tests a real X11 desktop (Xvfb with the
# openbox window manager) and a decimal-comma locale, and stops the desktop
# when the sourcing shell exits. Focus after a modal box, hover painting and
# the clipboard behave only there, so the tests that need them must not skip.
#   source scripts/desktop-session.sh

desktop_session_packages() {
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        xvfb xauth openbox x11-utils locales desktop-file-utils >/dev/null
    # The numeric-value test reads numbers under a locale with a decimal comma.
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen ||
            echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
        $sudo locale-gen >/dev/null
    fi
}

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

desktop_session_stop() {
    if [ -n "${desktop_session_wm:-}" ]; then kill "$desktop_session_wm" 2>/dev/null || true; fi
    if [ -n "${desktop_session_xvfb:-}" ]; then kill "$desktop_session_xvfb" 2>/dev/null || true; fi
    wait 2>/dev/null || true
}

if [ "${QUORVEL_DESKTOP_NO_INSTALL:-}" != 1 ]; then desktop_session_packages; fi
trap desktop_session_stop EXIT
desktop_session_start
