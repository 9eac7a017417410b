#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvel needs to build, run and test.
#   scripts/install-deps.sh            headless office suite (CI, build machines)
#   scripts/install-deps.sh --desktop  the LibreOffice desktop applications, so a
#                                      teacher can open the report and workbooks
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
desktop=0
for argument in "$@"; do
  case "$argument" in
    --desktop) desktop=1 ;;
    *) echo "usage: $0 [--desktop]" >&2; exit 64 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# Writer, Calc and Math: without Math LibreOffice drops the report's formulas.
# The desktop and the -nogui packages exclude each other; a machine that
# already has the desktop suite keeps it.
if [ "$desktop" = 1 ] || dpkg-query -W -f '${Status}' libreoffice-core 2>/dev/null | grep -q 'ok installed'; then
  office="libreoffice-writer libreoffice-calc libreoffice-math"
else
  office="libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-math-nogui"
fi

$SUDO apt-get update -qq
# shellcheck disable=SC2086 # $office is a list of package names
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config clang-format \
  qt6-base-dev qt6-base-dev-tools qt6-pdf-dev qt6-translations-l10n \
  libxlsxwriter-dev libzip-dev libpugixml-dev libfreexl-dev \
  libgl-dev libxkbcommon-dev libcups2-dev \
  xvfb openbox x11-utils fonts-noto-cjk fonts-liberation2 fontconfig poppler-utils \
  cups printer-driver-cups-pdf \
  $office \
  xdg-utils libglib2.0-bin desktop-file-utils locales >/dev/null

# The documents name 宋体, 黑体 and Times New Roman; these aliases give them
# installed faces for every program on the machine, LibreOffice included.
$SUDO install -m 0644 "$here/platform/word/fonts/65-quorvel-document-fonts.conf" \
  /etc/fonts/conf.d/65-quorvel-document-fonts.conf
$SUDO fc-cache >/dev/null
