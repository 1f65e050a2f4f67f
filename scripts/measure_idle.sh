#!/usr/bin/env bash
# Idle cost of Glimmora in the tray: its CPU share and wake-ups, and the sound server's CPU
# share with and without Glimmora's record stream. Everything runs in a folder, a network
# namespace (loopback only), an Xvfb with trayer and a PulseAudio daemon of its own; the
# program starts from a fresh folder with the shipped files (silence, the default effect
# playing, window hidden in the tray).
#
#   scripts/measure_idle.sh [BUILD_DIR] [SECONDS]      (as root; defaults: build, 60)
#
# SERVER=pipewire measures under PipeWire instead (pipewire, wireplumber with a private session
# bus, pipewire-pulse; the server's CPU is theirs summed).
# SINK_ARGS sets the null sink's format (default: a desktop's 48000 Hz stereo float); the
# server suspends an idle sink after 5 s as a desktop's does. TONE=1 plays a tone into the
# sink through both server measurements, for the cost of recording while sound plays.
# Prints one line per figure; CPU shares are of one core, wake-ups are the program's
# voluntary and involuntary context switches per second, summed over its threads.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
seconds=${2:-60}
sink_args=${SINK_ARGS:-rate=48000 channels=2 format=float32le}

if [ "${GLIMMORA_MEASURE_INSIDE:-}" != 1 ]; then
  exec env GLIMMORA_MEASURE_INSIDE=1 SINK_ARGS="$sink_args" TONE="${TONE:-}" SERVER="${SERVER:-}" \
    unshare -n "$0" "$build" "$seconds"
fi
ip link set lo up

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=measure_session.sh
source "$source_dir/scripts/measure_session.sh"

# One line per thread: id, name, context switches and CPU time (ns) so far.
threads() {
  for task in /proc/"$1"/task/*; do
    echo "$(awk '/^Name:/ {name = $2} /^Pid:/ {id = $2} /ctxt_switches/ {n += $2} END {print id, name, n}' \
      "$task/status") $(awk '{print $1}' "$task/schedstat")"
  done 2>/dev/null | sort
}
share() { awk -v t="$1" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * t / 1e9 / s}'; }

# Sound server: a null sink whose monitor is the default source.
start_sound_server "${SERVER:-pulseaudio}" "$sink_args"
if [ "${TONE:-}" = 1 ]; then
  sox -n -r 48000 -c 2 -b 16 -e signed -t raw - synth $((3 * seconds + 30)) sine 440 vol 0.3 2>/dev/null |
    pacat --raw --rate=48000 --channels=2 --format=s16le &
  pids+=($!)
fi

sleep 2
before=$(cpu "${servers[@]}")
sleep "$seconds"
echo "server CPU without a client: $(share $(($(cpu "${servers[@]}") - before))) %"

start_desktop
start_program

program_before=$(cpu "$program")
switches_before=$(switches "$program")
threads "$program" >"$work/threads.before"
server_before=$(cpu "${servers[@]}")
sleep "$seconds"
echo "program CPU in the tray: $(share $(($(cpu "$program") - program_before))) %"
echo "program wake-ups: $(( ($(switches "$program") - switches_before) / seconds )) /s"
threads "$program" | join -o 1.1,1.2,1.3,2.3,1.4,2.4 "$work/threads.before" - |
  awk -v s="$seconds" '{printf "  thread %s %s: %d wake-ups/s, %.2f %% CPU\n", $1, $2, ($4 - $3) / s, 100 * ($6 - $5) / 1e9 / s}'

echo "server CPU while capturing: $(share $(($(cpu "${servers[@]}") - server_before))) %"
