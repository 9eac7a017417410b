#!/usr/bin/env bash
# Installs what Quorvel needs, builds it and its installer, installs it with
# QuorvelSetup (which also records the folder for the program) and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# The desktop LibreOffice applications, so the report and workbooks open in them.
bash "$here/scripts/install-deps.sh" --desktop

build="$here/build-release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target QuorvelSetup quorvel-cli

folder="${QUORVEL_INSTALL_FOLDER:-${XDG_DATA_HOME:-$HOME/.local/share}/Quorvel}"
# The installer makes the installation folder itself, not its parents.
mkdir -p "$(dirname "$folder")"
"$build/app/QuorvelSetup" --install "$folder" >/dev/null
echo "Quorvel installed in $folder"
cd "$folder"
exec "$folder/Quorvel" "$@"
