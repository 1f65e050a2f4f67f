#!/usr/bin/env bash
# What Glimmora costs a user's computer: its own CPU share plus what the sound server spends on
# its record stream (the server's CPU with Glimmora recording minus the same without it), in
# three situations: silence (nothing plays), music with the window hidden in the tray, and
# music with the window shown. Each sound server runs as desktops ship it: PulseAudio with
# module-suspend-on-idle, and PipeWire with wireplumber and pipewire-pulse. Everything runs in a
# network namespace (loopback only), a folder, an Xvfb with trayer and servers of its own; the
# program starts from a fresh folder with the shipped files.
#
#   scripts/measure_cost.sh [BUILD_DIR] [SECONDS]      (as root; defaults: build, 30)
#
# SERVERS picks the servers (default: "pulseaudio pipewire"). The music is a synthesised
# 48000 Hz stereo piece played with a media player's buffer (250 ms) into a 48000 Hz stereo
# float null sink, the default sink, whose monitor the program records. CPU shares are of one
# core; the load average is printed with each server's table, as other work on the machine
# slows everything measured.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
seconds=${2:-30}
servers_wanted=${SERVERS:-pulseaudio pipewire}

if [ "${GLIMMORA_MEASURE_INSIDE:-}" != 1 ]; then
  exec env GLIMMORA_MEASURE_INSIDE=1 SERVERS="$servers_wanted" unshare -n "$0" "$build" "$seconds"
fi
ip link set lo up

pids=()
work=""
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
  if [ -n "$work" ]; then rm -rf "$work"; fi
}
trap stop_all EXIT

# shellcheck source=measure_session.sh
source "$source_dir/scripts/measure_session.sh"

percent() { awk -v t="$1" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * t / 1e9 / s}'; }

# Measures for $seconds: sets server_ns, program_ns and program_wakeups (per second).
measure() {
  local server_before program_before switches_before=0
  server_before=$(cpu "${servers[@]}")
  program_before=0
  if [ -n "${program:-}" ]; then
    program_before=$(cpu "$program")
    switches_before=$(switches "$program")
  fi
  sleep "$seconds"
  server_ns=$(($(cpu "${servers[@]}") - server_before))
  program_ns=0
  program_wakeups=0
  if [ -n "${program:-}" ]; then
    program_ns=$(($(cpu "$program") - program_before))
    program_wakeups=$((($(switches "$program") - switches_before) / seconds))
  fi
}

# A few chords over a beat, sounding through every band the program shows.
start_music() {
  sox -n -r 48000 -c 2 -b 16 -e signed -t raw - synth 3600 sine 110 sine 277 sine 440 sine 1320 sine 5000 \
    remix - tremolo 2 90 vol 0.2 2>/dev/null |
    pacat --raw --rate=48000 --channels=2 --format=s16le --latency-msec=250 2>/dev/null &
  music=$!
  pids+=("$music")
}

# A left click on the program's tray icon shows its window; true once it is viewable.
show_window() {
  local icon x y
  for _ in 1 2 3; do
    icon=$(xwininfo -root -tree | awk '/"glimmora"/ {print $(NF-1), $NF; exit}')
    if [ -n "$icon" ]; then
      read -r size corner <<<"$icon"
      x=$(echo "$corner" | cut -d+ -f2)
      y=$(echo "$corner" | cut -d+ -f3)
      xdotool mousemove $((x + ${size%%x*} / 2)) $((y + 8)) click 1
    fi
    sleep 3
    if xwininfo -name Glimmora 2>/dev/null | grep -q IsViewable; then return 0; fi
  done
  return 1
}

row() { # situation, server baseline ns, server ns, program ns
  local share
  share=$(awk -v a="$3" -v b="$2" 'BEGIN {d = a - b; if (d < 0) d = 0; printf "%.0f", d}')
  printf "%-22s %8s %% %8s %% %8s %%   (program %s wake-ups/s; server alone %s %%)\n" "$1" \
    "$(percent "$4")" "$(percent "$share")" "$(percent $(($4 + share)))" "$5" "$(percent "$2")"
}

for server in $servers_wanted; do
  work=$(mktemp -d)
  program=""
  start_sound_server "$server" "rate=48000 channels=2 format=float32le"
  sleep 3
  measure
  silence_alone=$server_ns
  start_desktop
  start_program
  measure
  silence_server=$server_ns silence_program=$program_ns silence_wakeups=$program_wakeups
  start_music
  sleep 3
  measure
  hidden_server=$server_ns hidden_program=$program_ns hidden_wakeups=$program_wakeups
  shown="music, window shown"
  show_window || shown="music (window did not show)"
  measure
  shown_server=$server_ns shown_program=$program_ns shown_wakeups=$program_wakeups
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=""
  sleep 2
  measure
  music_alone=$server_ns
  echo "$server (load average $(cut -d' ' -f1-3 /proc/loadavg), $seconds s each)"
  printf "%-22s %10s %10s %10s\n" "situation" "program" "server" "sum"
  row "silence" "$silence_alone" "$silence_server" "$silence_program" "$silence_wakeups"
  row "music, window hidden" "$music_alone" "$hidden_server" "$hidden_program" "$hidden_wakeups"
  row "$shown" "$music_alone" "$shown_server" "$shown_program" "$shown_wakeups"
  stop_all
  work=""
done
