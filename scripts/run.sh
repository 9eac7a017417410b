#!/usr/bin/env bash
# Installs what Quorvel needs, builds it, lays out an installation folder,
# records that folder for the program and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"

build="$here/build-release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target Quorvel quorvel-cli quorvel_documents

folder="${QUORVEL_INSTALL_FOLDER:-${XDG_DATA_HOME:-$HOME/.local/share}/Quorvel}"
mkdir -p "$folder"
install -m 0755 "$build/app/Quorvel" "$folder/Quorvel"
install -m 0644 "$build/app/Quorvel表.docx" "$build/app/使用说明.docx" "$folder/"
"$build/app/quorvel-cli" register-folder "$folder" >/dev/null
echo "Quorvel installed in $folder"
cd "$folder"
exec "$folder/Quorvel" "$@"
