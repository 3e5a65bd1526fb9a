#!/usr/bin/env bash
# Installs the udev rule beside this script, so that NUVDravFlasher reaches
# the sensor hub without root: creates the group nuvdrav that the rule names
# when the system lacks it, copies the rule to /etc/udev/rules.d, reloads the
# rules and replays the events of the USB and hidraw devices present, so a
# hub that is plugged in already gets the rule too. Re-runnable.
# Usage (as root): udev/install-udev-rule.sh
set -euo pipefail

rule_name=70-nuvdrav-sensorhub.rules
rules_folder=/etc/udev/rules.d
group=nuvdrav
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
  echo "install-udev-rule: $*" >&2
  exit 1
}

[[ $(id -u) -eq 0 ]] ||
  fail "root rights are needed to write $rules_folder and reload udev; run it as root: sudo $0"
[[ -f "$here/$rule_name" ]] || fail "$rule_name is not beside this script in $here"
command -v udevadm >/dev/null || fail "udevadm not found: is udev installed?"

if ! getent group "$group" >/dev/null; then
  groupadd --system "$group"
  echo "install-udev-rule: created the system group $group"
fi
install -D -m 644 "$here/$rule_name" "$rules_folder/$rule_name"
udevadm control --reload
udevadm trigger --action=change --subsystem-match=usb --subsystem-match=hidraw
echo "install-udev-rule: installed $rules_folder/$rule_name and applied it to the devices present"
echo "Headless or SSH use, or REMOVERESCAN=1, also needs the group: usermod -aG $group USER (then log in again)"
