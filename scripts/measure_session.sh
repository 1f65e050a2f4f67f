# Shared by the measuring scripts (sourced, not run): a private sound server, an Xvfb with a tray
# host, and the program started from a fresh folder of the shipped files. The caller sets
# source_dir, build, work (an empty folder) and pids (the processes to stop on exit).

# CPU time of all the threads of the processes, in nanoseconds (the scheduler's own count).
cpu() {
  for p in "$@"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null; done | awk '{n += $1} END {printf "%.0f", n}'
}
# Voluntary and involuntary context switches of all the threads of the processes.
switches() {
  for p in "$@"; do cat /proc/"$p"/task/*/status 2>/dev/null; done | awk '/ctxt_switches/ {n += $2} END {print n}'
}

# Starts the sound server named by $1 (pulseaudio: with module-suspend-on-idle, as desktops ship
# it; pipewire: with wireplumber and pipewire-pulse on a private session bus) with a null sink
# "measure" of the format $2 as the default sink and its monitor as the default source. Sets
# servers to the server's processes.
start_sound_server() {
  mkdir -p "$work/pulse" "$work/runtime" "$work/run"
  export HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse"
  export PULSE_STATE_PATH="$work/pulse" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
  local sink_args=$2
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

# An Xvfb with trayer, once for the whole script.
start_desktop() {
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 640x480x24 3>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
  trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xwininfo -name panel >/dev/null 2>&1 && break; sleep 0.1; done
}

# The program from a fresh folder with the shipped files, in the tray; sets program.
start_program() {
  cp "$build/run/glimmora" "$build/run/libglimmora-port.so" "$build/run/libglimmora-dmx.so" "$work/run/"
  cp "$source_dir"/data/* "$work/run/"
  # Without raw port access, as a desktop user runs it: root's port writes would reach the
  # parallel port's I/O addresses, which in a virtual machine cost a trap to the host each.
  (cd "$work/run" && XDG_RUNTIME_DIR="$work/runtime" exec setpriv --bounding-set -sys_rawio ./glimmora \
    >"$work/program.log" 2>&1) &
  program=$!
  pids+=("$program")
  sleep 5
}
