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

# CPU time of all the threads of the processes, in nanoseconds (the scheduler's own count).
cpu() {
  for p in "$@"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null; done | awk '{n += $1} END {printf "%.0f", n}'
}
switches() {
  for p in "$@"; do cat /proc/"$p"/task/*/status 2>/dev/null; done | awk '/ctxt_switches/ {n += $2} END {print n}'
}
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

start_server() {
  mkdir -p "$work/pulse" "$work/runtime" "$work/run"
  export HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse"
  export PULSE_STATE_PATH="$work/pulse" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
  local sink_args="rate=48000 channels=2 format=float32le"
  servers=()
  if [ "$1" = pipewire ]; then
    dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.1; done
    for daemon in pipewire wireplumber pipewire-pulse; do
      "$daemon" >>"$work/pulse/log" 2>&1 &
      servers+=($!)
      pids+=($!)
      for _ in $(seq 100); do [ "$daemon" != pipewire ] || [ -S "$work/pulse/pipewire-0" ] && break; sleep 0.1; done
    done
    for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
    export PULSE_SERVER="unix:$work/pulse/native"
    pactl load-module module-null-sink sink_name=measure $sink_args >/dev/null
    for _ in $(seq 50); do pactl set-default-sink measure 2>/dev/null && break; sleep 0.2; done
    pactl set-default-source measure.monitor
  else
    cat >"$work/pulse/startup.pa" <<EOT
load-module module-null-sink sink_name=measure $sink_args
load-module module-native-protocol-unix
load-module module-suspend-on-idle
set-default-sink measure
set-default-source measure.monitor
EOT
    pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --use-pid-file=no \
      --log-target=file:"$work/pulse/log" -F "$work/pulse/startup.pa" 2>/dev/null &
    servers+=($!)
    pids+=($!)
    for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
    export PULSE_SERVER="unix:$work/pulse/native"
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

start_program() {
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 640x480x24 3>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
  trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xwininfo -name panel >/dev/null 2>&1 && break; sleep 0.1; done
  cp "$build/run/glimmora" "$build/run/libglimmora-port.so" "$build/run/libglimmora-dmx.so" "$work/run/"
  cp "$source_dir"/data/* "$work/run/"
  # Without raw port access, as a desktop user runs it.
  (cd "$work/run" && XDG_RUNTIME_DIR="$work/runtime" exec setpriv --bounding-set -sys_rawio ./glimmora \
    >"$work/program.log" 2>&1) &
  program=$!
  pids+=("$program")
  sleep 5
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
  start_server "$server"
  sleep 3
  measure
  silence_alone=$server_ns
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
