#!/usr/bin/env bash
# The udev rule's install script against stand-ins for the system's commands:
# each case runs it with a PATH that holds only the stand-ins, which log
# their calls, so nothing on this machine is installed or reloaded.
# Usage: udev_install_test.sh PATH/TO/install-udev-rule.sh
set -uo pipefail

script=$(realpath "$1")
rule="$(dirname "$script")/70-nuvdrav-sensorhub.rules"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Stand-ins: `id -u` prints $FAKE_UID, getent ends with $FAKE_GETENT; every
# other command logs its arguments and succeeds. Their variables expand when
# they run, hence the single quotes.
# shellcheck disable=SC2016
make_stubs() {
  local bin=$1 with_udevadm=$2
  mkdir -p "$bin"
  ln -s "$(command -v dirname)" "$bin/dirname"
  printf '#!%s\necho "$FAKE_UID"\n' "$BASH" >"$bin/id"
  printf '#!%s\necho "getent $*" >>"$LOG"\nexit "$FAKE_GETENT"\n' "$BASH" >"$bin/getent"
  local command
  for command in groupadd install udevadm; do
    [[ $command != udevadm || $with_udevadm == yes ]] || continue
    printf '#!%s\necho "%s $*" >>"$LOG"\n' "$BASH" "$command" >"$bin/$command"
  done
  chmod +x "$bin"/*
}

expect() {
  local name=$1 what=$2 expected=$3 actual=$4
  if [[ "$expected" != "$actual" ]]; then
    echo "FAIL $name: $what"
    echo "  expected: ${expected//$'\n'/$'\n'            }"
    echo "  actual:   ${actual//$'\n'/$'\n'            }"
    failures=$((failures + 1))
  fi
}

installed="install -D -m 644 $rule /etc/udev/rules.d/70-nuvdrav-sensorhub.rules"
reload="udevadm control --reload"
trigger="udevadm trigger --action=change --subsystem-match=usb --subsystem-match=hidraw"
group_query="getent group nuvdrav"

# name | uid | getent status | udevadm there | exit status | calls, in order | a word standard error must hold
cases=(
  "a user is refused|1000|0|yes|1||root"
  "root with the group: install, reload, trigger|0|0|yes|0|$group_query;$installed;$reload;$trigger|"
  "root without the group creates it first|0|2|yes|0|$group_query;groupadd --system nuvdrav;$installed;$reload;$trigger|"
  "no udevadm: nothing installed|0|0|no|1||udevadm"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name uid getent_status with_udevadm status calls word <<<"$row"
  folder="$work/${name//[^a-z]/_}"
  make_stubs "$folder/bin" "$with_udevadm"
  : >"$folder/log"
  PATH="$folder/bin" LOG="$folder/log" FAKE_UID=$uid FAKE_GETENT=$getent_status \
    "$BASH" "$script" >"$folder/out" 2>"$folder/err"
  actual_status=$?
  expect "$name" "exit status" "$status" "$actual_status"
  expect "$name" "calls" "${calls//;/$'\n'}" "$(cat "$folder/log")"
  if [[ -n $word ]] && ! grep -qi -- "$word" "$folder/err"; then
    echo "FAIL $name: standard error does not mention '$word': $(cat "$folder/err")"
    failures=$((failures + 1))
  fi
done

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "${#cases[@]} cases of install-udev-rule.sh passed"
