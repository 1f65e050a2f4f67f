#!/bin/bash
# Fetches the recordings of the real-music beat benchmark (tracks.txt) and their reference
# beats into a cache folder, by default ${XDG_CACHE_HOME:-~/.cache}/glimmora/real_music
# (GLIMMORA_REAL_MUSIC overrides it); the benchmarks read the same variable. Nothing lands in
# the source tree. Per recording, 45 s from 20 s in:
#   audio/NAME.s16   22050 Hz mono signed 16-bit, what the capture hands the beat tracker;
#   audio/NAME.f32   44100 Hz mono float, what the offline reference tracker reads;
#   reference/NAME.txt  the reference (reference.js).
# The packages are fetched with apt-get download and unpacked with dpkg-deb; modules (.it,
# .xm) are rendered with openmpt123, speech is spoken by espeak-ng. Reruns only do what is
# missing. Installs its tools when they are missing (root).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${GLIMMORA_REAL_MUSIC:-${XDG_CACHE_HOME:-$HOME/.cache}/glimmora/real_music}
readonly start_seconds=20 length_seconds=45
mkdir -p "$cache/debs" "$cache/audio" "$cache/reference"

need=()
command -v sox >/dev/null || need+=(sox)
sox -h 2>/dev/null | grep -q vorbis || need+=(libsox-fmt-all)
command -v openmpt123 >/dev/null || need+=(openmpt123)
command -v espeak-ng >/dev/null || need+=(espeak-ng)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if ((${#need[@]})); then apt-get install -y "${need[@]}"; fi
if [ ! -d "$cache/node/node_modules/essentia.js" ]; then
  npm install --prefix "$cache/node" --no-audit --no-fund essentia.js@0.1.3
fi

# Writes the source recording of one track, whole, to $2 (a wav file).
source_recording() {
  local source=$1 file=$2 out=$3
  if [ "$source" = espeak-ng ]; then
    espeak-ng -s 130 -w "$out" -f "$here/$file"
    return
  fi
  local deb
  deb=$(ls "$cache/debs/${source}_"*.deb 2>/dev/null | head -n 1 || true)
  if [ -z "$deb" ]; then
    (cd "$cache/debs" && apt-get download "$source")
    deb=$(ls "$cache/debs/${source}_"*.deb | head -n 1)
  fi
  local work
  work=$(mktemp -d)
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work" "./$file"
  case "$file" in
    *.it | *.xm | *.mod | *.s3m)
      openmpt123 --quiet --render --samplerate 44100 --channels 2 "$work/$file"
      sox "$work/$file.wav" "$out"
      ;;
    *) sox "$work/$file" "$out" ;;
  esac
  rm -rf "$work"
}

grep -v '^#' "$here/tracks.txt" | while IFS='|' read -r name kind source file; do
  [ -n "$name" ] || continue
  if [ ! -s "$cache/audio/$name.s16" ] || [ ! -s "$cache/audio/$name.f32" ]; then
    echo "fetching $name ($source: $file)"
    whole=$(mktemp --suffix=.wav)
    source_recording "$source" "$file" "$whole"
    seconds=$(soxi -D "$whole")
    if awk -v s="$seconds" -v need=$((start_seconds + length_seconds)) 'BEGIN { exit !(s < need) }'; then
      echo "$name: only $seconds s long" >&2
      rm -f "$whole"
      exit 1
    fi
    sox "$whole" -r 22050 -c 1 -b 16 -e signed-integer -t raw "$cache/audio/$name.s16" trim $start_seconds $length_seconds
    sox "$whole" -r 44100 -c 1 -t f32 "$cache/audio/$name.f32" trim $start_seconds $length_seconds
    rm -f "$whole"
  fi
  if [ ! -s "$cache/reference/$name.txt" ]; then
    echo "reference beats of $name"
    NODE_PATH="$cache/node/node_modules" node "$here/reference.js" "$cache/audio/$name.f32" "$cache/reference/$name.txt"
  fi
done
echo "recordings and references in $cache"
