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

# CPU time of all the threads of the processes so far, in nanoseconds (the scheduler's own count).
cpu() {
  for p in "$@"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null; done | awk '{n += $1} END {printf "%.0f", n}'
}
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n}'
}
# One line per thread: id, name, context switches and CPU time (ns) so far.
threads() {
  for task in /proc/"$1"/task/*; do
    echo "$(awk '/^Name:/ {name = $2} /^Pid:/ {id = $2} /ctxt_switches/ {n += $2} END {print id, name, n}' \
      "$task/status") $(awk '{print $1}' "$task/schedstat")"
  done 2>/dev/null | sort
}
share() { awk -v t="$1" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * t / 1e9 / s}'; }

# Sound server: a null sink whose monitor is the default source.
mkdir -p "$work/pulse" "$work/runtime" "$work/run"
cat >"$work/pulse/startup.pa" <<EOF
load-module module-null-sink sink_name=measure $sink_args
load-module module-native-protocol-unix
load-module module-suspend-on-idle
set-default-sink measure
set-default-source measure.monitor
EOF
export HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse"
export PULSE_STATE_PATH="$work/pulse" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
if [ "${SERVER:-}" = pipewire ]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.1; done
  servers=()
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
  pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=file:"$work/pulse/log" -F "$work/pulse/startup.pa" 2>/dev/null &
  servers=($!)
  pids+=($!)
  for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
  export PULSE_SERVER="unix:$work/pulse/native"
fi
if [ "${TONE:-}" = 1 ]; then
  sox -n -r 48000 -c 2 -b 16 -e signed -t raw - synth $((3 * seconds + 30)) sine 440 vol 0.3 2>/dev/null |
    pacat --raw --rate=48000 --channels=2 --format=s16le &
  pids+=($!)
fi

sleep 2
before=$(cpu "${servers[@]}")
sleep "$seconds"
echo "server CPU without a client: $(share $(($(cpu "${servers[@]}") - before))) %"

# Display and tray host.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 640x480x24 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xwininfo -name panel >/dev/null 2>&1 && break; sleep 0.1; done

# The program from a fresh folder with the shipped files.
cp "$build/run/glimmora" "$build/run/libglimmora-port.so" "$build/run/libglimmora-dmx.so" "$work/run/"
cp "$source_dir"/data/* "$work/run/"
# Without raw port access, as a desktop user runs it: root's port writes would reach the
# parallel port's I/O addresses, which in a virtual machine cost a trap to the host each.
(cd "$work/run" && XDG_RUNTIME_DIR="$work/runtime" exec setpriv --bounding-set -sys_rawio ./glimmora \
  >"$work/program.log" 2>&1) &
program=$!
pids+=("$program")
sleep 5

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
