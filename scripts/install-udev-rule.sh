#!/bin/sh
# Lets the user of the local desktop session open one USB light controller through hidraw,
# without root: writes a udev rule for that vendor and product id only (TAG+="uaccess") as
# 70-glimmora.rules, replacing an earlier one, then has udev apply it.
#
#   sudo scripts/install-udev-rule.sh VID PID
#
# The ids as setting.dat holds them: decimal, or hexadecimal after "$" (quote it: '$16C0');
# hexadecimal after "0x" as lsusb shows them (0x16c0) works as well.
# --rules-dir DIR writes the rule into DIR instead of /etc/udev/rules.d and leaves udev alone.
set -eu

usage() {
  echo "usage: $0 [--rules-dir DIR] VID PID" >&2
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

mkdir -p -- "$rules_dir"
rule=$rules_dir/70-glimmora.rules
temporary=$rule.$$
cat >"$temporary" <<RULE
# Glimmora: the user of the local desktop session may open the USB light controller
# $vid:$pid through hidraw. Written by install-udev-rule.sh; run it again for other ids.
SUBSYSTEM=="hidraw", ATTRS{idVendor}=="$vid", ATTRS{idProduct}=="$pid", TAG+="uaccess"
RULE
chmod 644 "$temporary"
mv -f -- "$temporary" "$rule"
echo "Wrote $rule"

if [ "$system" -eq 1 ] && command -v udevadm >/dev/null 2>&1; then
  udevadm control --reload-rules
  udevadm trigger --subsystem-match=hidraw
  echo "Plug the controller in again if it does not open."
fi
