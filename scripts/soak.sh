#!/usr/bin/env bash
# A long session of the real program, as at a party: music with gaps, hotkeys, the window,
# languages, effect files, the USB controller unplugged and plugged, olad and the sound server
# restarted, the default sink switched; RSS, descriptors, threads and CPU sampled each minute;
# the lamps checked to follow the music again after every fault, and every device off and every
# preference file whole at Exit (scripts/soak.py).
#   scripts/soak.sh [MINUTES] [--crash-drill N] [--faults KINDS] [--no-hotkeys] [--figures FILE]
#   (60 minutes by default; scripts/soak.py --help lists every option)
# Needs root: everything runs in a private network namespace with only loopback, olad as the
# user nobody. Uses the build in build/ (GLIMMORA_BUILD_DIR), building what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" != 0 ]; then
  echo "soak: needs root (a private network namespace; olad runs as nobody)" >&2
  exit 2
fi
if [ -z "${GLIMMORA_SOAK_IN_NAMESPACE:-}" ]; then
  exec env GLIMMORA_SOAK_IN_NAMESPACE=1 unshare -n -- "$0" "$@"
fi
ip link set lo up

build_dir="${GLIMMORA_BUILD_DIR:-build}"
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMORA_WERROR=ON >/dev/null
fi
cmake --build "$build_dir" --target glimmora glimmora_port glimmora_dmx recording_port stand_in_hid >/dev/null
exec python3 scripts/soak.py --build "$build_dir" "$@"
