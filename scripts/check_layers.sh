#!/usr/bin/env bash
# Checks that the source folders include one another one way only: every #include "..." in
# core/ sound/ engine/ settings/ devices/ hotkeys/ ui/ app/ device_libraries/ names its own folder or one the table below
# allows. Prints every include that breaks the order and ends with 1; ends with 0 otherwise.
#   scripts/check_layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The folders each folder may include besides its own. core/ is the widget-free model all
# share; sound/ captures and analyses the sound; the engine computes on both; settings/ (the
# files), devices/ (the hardware) and hotkeys/ (the global keys) are built on the engine's
# types and implement its interfaces; the windows show all of these; app/ puts everything
# together. The libraries the program loads by file name (device_libraries/) stand on their own.
declare -A allowed=(
  [core]=""
  [sound]="core"
  [engine]="core sound"
  [settings]="core sound engine"
  [devices]="core sound engine"
  [hotkeys]="core sound engine"
  [ui]="core sound engine settings devices"
  [app]="core sound engine settings devices hotkeys ui"
  [device_libraries]=""
)
# Folders whose files no source file includes.
declare -A outside=([tests]=1 [bench]=1 [fuzz]=1)

failures=0
while IFS= read -r match; do
  file="${match%%:*}"
  rest="${match#*:}"
  line="${rest%%:*}"
  included="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"${rest#*:}")"
  layer="${file%%/*}"
  target="${included%%/*}"
  reason=""
  if [[ "$included" == *..* ]]; then
    reason="climbs out of its folder"
  elif [ "$included" = "$target" ]; then
    continue  # a file beside the includer
  elif [ -n "${outside[$target]:-}" ]; then
    reason="$target/ is not part of the program"
  elif [ -z "${allowed[$target]+set}" ]; then
    continue  # not one of our folders
  elif [[ "$included" == */platform/* && "$file" != "${included%%/platform/*}"/platform/* && "$layer" != app ]]; then
    # The OS pieces live in their own library, which only the application puts together.
    reason="only $target/platform/ and app/ include $target/platform/"
  elif [ "$target" != "$layer" ] && [[ " ${allowed[$layer]} " != *" $target "* ]]; then
    reason="$layer/ does not include $target/"
  fi
  if [ -n "$reason" ]; then
    echo "$file:$line: includes $included: $reason"
    failures=$((failures + 1))
  fi
done < <(find core sound engine settings devices hotkeys ui app device_libraries -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null |
  sort -z | xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null || true)

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) against the layer order"
  exit 1
fi
echo "Layers: every include follows the order"
