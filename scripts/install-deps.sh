#!/usr/bin/env bash
# Installs the Debian packages Glimmora needs to build, run and test, but only those missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev libqt6svg6
  # Qt's own dialogs in the language chosen
  qt6-translations-l10n
  libpulse-dev libfftw3-dev libhidapi-dev libola-dev libaubio-dev
  libx11-dev libxtst-dev libxi-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool trayer x11-utils imagemagick
  pulseaudio pulseaudio-utils sox
  # a Wayland session of the tests' own, its session bus and the stand-in portal
  weston qt6-wayland dbus python3-dbus python3-gi
  # the sound tests also run under PipeWire
  pipewire wireplumber pipewire-pulse
  ola iproute2 util-linux
  # installing and packaging
  file dpkg-dev desktop-file-utils appstream
  # fuzzing (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
