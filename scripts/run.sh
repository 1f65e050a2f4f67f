#!/usr/bin/env bash
# Installs what is missing, builds Glimmora and starts it through the build's launcher, with
# the user's folder ${XDG_DATA_HOME:-~/.local/share}/glimmora as its working directory (the
# same folder an installed Glimmora uses; shipped files missing there are added, none is
# ever replaced).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target glimmora
exec build/bin/glimmora
