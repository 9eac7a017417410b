#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvel needs to build, run and test.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-dev-tools qt6-pdf-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n \
  libxlsxwriter-dev libzip-dev zipcmp zipmerge ziptool libpugixml-dev \
  libgl-dev libxkbcommon-dev \
  xvfb xauth fonts-noto-cjk poppler-utils \
  libreoffice-writer-nogui libreoffice-calc-nogui \
  xdg-utils >/dev/null
