#!/bin/sh
# Lets the user of the local desktop session open one USB light controller through hidraw,
# without root: writes a udev rule for that vendor and product id only (TAG+="uaccess") as
# 70-glimmora.rules, replacing an earlier one, then has udev apply it.
#
#   sudo scripts/install-udev-rule.sh VID PID
#   sudo scripts/install-udev-rule.sh --keyboard-leds [USER]
#
# The ids as setting.dat holds them: decimal, or hexadecimal after "$" (quote it: '$16C0');
# hexadecimal after "0x" as lsusb shows them (0x16c0) works as well.
# --keyboard-leds lets the members of the group glimmora-leds (made when missing, with USER,
# default the user who ran sudo, added to it) write the Num, Caps and Scroll Lock LEDs of the
# keyboards through the kernel's LED class, and nothing else: the rule 71-glimmora-leds.rules
# gives that group write access to those LEDs' brightness and trigger files (a dark LED loses
# its trigger, which Glimmora writes back when it lets go of the LEDs). Glimmora uses them on
# a Wayland session; log in again for the group to count.
# --rules-dir DIR writes the rule into DIR instead of /etc/udev/rules.d and leaves udev, users
# and groups alone.
set -eu

usage() {
  echo "usage: $0 [--rules-dir DIR] VID PID" >&2
  echo "       $0 [--rules-dir DIR] --keyboard-leds [USER]" >&2
  exit 2
}

rules_dir=/etc/udev/rules.d
system=1
if [ "${1:-}" = "--rules-dir" ]; then
  [ "$#" -ge 2 ] || usage
  rules_dir=$2
  system=0
  shift 2
fi

# Writes `text` as the rule file `name` in rules_dir, replacing an earlier one.
write_rule() {
  mkdir -p -- "$rules_dir"
  rule=$rules_dir/$1
  temporary=$rule.$$
  printf '%s\n' "$2" >"$temporary"
  chmod 644 "$temporary"
  mv -f -- "$temporary" "$rule"
  echo "Wrote $rule"
}

if [ "${1:-}" = "--keyboard-leds" ]; then
  [ "$#" -le 2 ] || usage
  user=${2:-${SUDO_USER:-}}
  group=glimmora-leds
  write_rule 71-glimmora-leds.rules "# Glimmora: the group $group may switch the keyboards' lock-key LEDs (and no other
# LED). Written by install-udev-rule.sh --keyboard-leds.
SUBSYSTEM==\"leds\", KERNEL==\"input*::numlock|input*::capslock|input*::scrolllock\", ACTION==\"add\", RUN+=\"/bin/chgrp $group /sys%p/brightness /sys%p/trigger\", RUN+=\"/bin/chmod g+w /sys%p/brightness /sys%p/trigger\""
  if [ "$system" -eq 1 ]; then
    getent group "$group" >/dev/null || groupadd --system "$group"
    if [ -n "$user" ]; then
      usermod -a -G "$group" "$user"
      echo "Added $user to $group; log in again for it to count."
    fi
    if command -v udevadm >/dev/null 2>&1; then
      udevadm control --reload-rules
      udevadm trigger --subsystem-match=leds --action=add
    fi
  fi
  exit 0
fi

[ "$#" -eq 2 ] || usage

# Prints the id as four lower-case hexadecimal digits, or fails.
hex_id() {
  case "$1" in
    '$'*) digits=${1#?}; base=16 ;;
    0x* | 0X*) digits=${1#??}; base=16 ;;
    *) digits=$1; base=10 ;;
  esac
  case "$digits" in
    '' | *[!0-9A-Fa-f]*) return 1 ;;
  esac
  if [ "$base" -eq 10 ]; then
    case "$digits" in *[!0-9]*) return 1 ;; esac
    # Leading zeros are dropped first so that the shell does not read the number as octal.
    value=$(echo "$digits" | sed 's/^0*//')
    value=${value:-0}
  else
    [ "${#digits}" -le 4 ] || return 1
    value=$((0x$digits))
  fi
  [ "${#value}" -le 5 ] && [ "$value" -le 65535 ] || return 1
  printf '%04x' "$value"
}

vid=$(hex_id "$1") || { echo "$0: vendor id '$1' is not a number from 0 to 65535" >&2; exit 2; }
pid=$(hex_id "$2") || { echo "$0: product id '$2' is not a number from 0 to 65535" >&2; exit 2; }

write_rule 70-glimmora.rules "# Glimmora: the user of the local desktop session may open the USB light controller
# $vid:$pid through hidraw. Written by install-udev-rule.sh; run it again for other ids.
SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"$vid\", ATTRS{idProduct}==\"$pid\", TAG+=\"uaccess\""

if [ "$system" -eq 1 ] && command -v udevadm >/dev/null 2>&1; then
  udevadm control --reload-rules
  udevadm trigger --subsystem-match=hidraw
  echo "Plug the controller in again if it does not open."
fi
