#!/usr/bin/env bash
# The Windows program on screen: runs NUVDravFlasher.exe under Wine on a
# virtual X display (Xvfb), drives it from outside as an operator would
# (xdotool), looks at it from another process (window_probe.exe) and checks
# screenshots (ImageMagick) against what the window model says must be seen.
# The run folders and screenshots of the last run stay in BUILD/screen/.
# Usage: screen_test.sh BUILD [CASE ...]   (the Windows build folder; default: every case)
set -uo pipefail

build=$(cd "$1" && pwd)
cases=("${@:2}")
wanted() { ((${#cases[@]} == 0)) || [[ " ${cases[*]} " == *" $1 "* ]]; }
out="$build/screen"
rm -rf "$out"
mkdir -p "$out"
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
probe_exe="$build/tests/window_probe.exe"
fixture_exe="$build/tests/screen_fixture.exe"

# A display of our own, closed when the script ends however it ends.
exec 5> "$out/display.txt"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
xvfb=$!
programs=()
cleanup() {
  for pid in "${programs[@]}"; do kill "$pid" 2> /dev/null; done
  kill "$xvfb" 2> /dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do [[ -s $out/display.txt ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$out/display.txt")"
# Wine draws the title bar itself, so screenshots show the caption and its icons.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1

passed=0 failed=0 waiting=0
pass() { echo "  ok: $1"; passed=$((passed + 1)); }
fail() { echo "  FAILED: $1"; failed=$((failed + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
waiting() { echo "  WAITING: $1"; waiting=$((waiting + 1)); }

probe() { wine "$probe_exe" "$@" 2> /dev/null | tr -d '\r'; }

# start CASE [SECTION.KEY=VALUE ...] -- [program arguments ...]
# With hub_description set, the simulated hub it describes is hub.ini.
start() {
  local name=$1; shift
  local settings=()
  while (($#)) && [[ $1 != -- ]]; do settings+=("$1"); shift; done
  shift
  run="$out/$name"
  mkdir -p "$run"
  cp "$build/NUVDravFlasher.exe" "$run/"
  wine "$fixture_exe" "$run" "${settings[@]}" || { fail "$name: fixture"; return 1; }
  [[ -z ${hub_description:-} ]] || printf '%s' "$hub_description" > "$run/hub.ini"
  (cd "$run" && exec wine NUVDravFlasher.exe "$@" > stdout.txt 2> stderr.txt; echo $? > exit-code.txt) &
  program=$!
  programs+=("$program")
  echo "== $name"
  if [[ " $* " == *" /S "* ]]; then
    probe hidden 30000 > /dev/null || fail "$name: a hidden window is there, not on screen"
  else
    probe wait 30000 > /dev/null
    sleep 1   # its first paint
  fi
}

stop() { kill "$program" 2> /dev/null; wait "$program" 2> /dev/null; }

# ended SECONDS: the program ends by itself within SECONDS; its exit code goes to $run/exit-code.txt.
ended() {
  local i
  for i in $(seq "$1"); do kill -0 "$program" 2> /dev/null || break; sleep 1; done
  kill -0 "$program" 2> /dev/null && return 1
  wait "$program"
  echo $? > "$run/exit-code.txt"
}
exit_code_is() { [[ $(cat "$run/exit-code.txt" 2> /dev/null) == "$1" ]]; }
query_end_is() { [[ $(probe query-end) == "$1" ]]; }

# shot NAME: the window (with its title bar) as it is now, into $run/NAME.png.
shot() {
  local X Y WIDTH HEIGHT
  read -r X Y WIDTH HEIGHT <<< "$(probe frame)"
  import -window root "$run/screen.png"
  convert "$run/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$run/$1.png"
  rm -f "$run/screen.png"
  if [[ ${origin_of:-} != "$run $X $Y" ]]; then   # the client area inside the shot, asked once per place
    read -r client_x client_y <<< "$(probe origin)"
    client_x=$((client_x - X)) client_y=$((client_y - Y)) origin_of="$run $X $Y"
  fi
}

# count NAME COLOUR LEFT TOP WIDTH HEIGHT: pixels of exactly COLOUR in a client-area box of the shot.
count() {
  convert "$run/$1.png" -crop "$5x$6+$((client_x + $3))+$((client_y + $4))" +repage \
    -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}
has_colour() { (($(count "$@") >= 20)); }

client_is() { [[ $(probe client) == "$1 $2" ]]; }
closebox_is() { [[ $(probe closebox) == "$1" ]]; }
answers_quickly() { local ms; ms=$(probe answer 5000) && ((ms < 1000)); }
window_stays() { ! probe gone 1500 > /dev/null; }
window_goes() { probe gone 10000 > /dev/null; }
memo_has() { probe memo | grep -q -- "$1"; }
wait_memo() { local i; for i in $(seq "$2"); do memo_has "$1" && return 0; sleep 1; done; return 1; }
# A run has ended when the title bar has its close box back.
wait_end() { local i; for i in $(seq "$1"); do closebox_is 1 && return 0; sleep 1; done; return 1; }

cream='rgb(255,248,225)'      # the step pictures' background
sky='srgb(166,202,240)' panel_cream='srgb(255,251,240)'
green='srgb(0,128,0)' red='srgb(255,0,0)'
simulated_hub=$'[SIMULATION]\nLATENCY=2\n[DEVICE1]\nFAMILY=DEFAULT\nFLASHFILE=hub.img\nFLASHENTRYDELAY=300\nRETURNDELAY=300\n'

# The compact layout as the window opens; with no device attached the
# automatic update gives up and the alarm panel blinks.
wanted no-device && start no-device MESSAGE.ENABLE=0 OPTION.MAXSTATECUNT=3 CLOSEAPP.FAIL=0 -- &&
  {
    shot compact
    check "compact layout: client area 520 x 221" client_is 520 221
    check "no close box while the program starts" closebox_is 0
    check "step picture 1 in the left column" has_colour compact "$cream" 8 32 166 111
    check "the window answers within a second" answers_quickly
    probe close
    check "the title bar's close is refused without the close box" window_stays
    if wait_memo "Can not Find Device" 20; then
      sleep 1
      for i in 1 2 3 4 5 6; do shot "alarm-$i"; sleep 0.3; done
      check "the device-not-found message is red" has_colour alarm-1 "$red" 192 32 321 64
      blinking() { local both=0 i
        for i in 1 2 3 4 5 6; do has_colour "alarm-$i" "$sky" 8 96 505 10 && both=$((both | 1))
          has_colour "alarm-$i" "$panel_cream" 8 96 505 10 && both=$((both | 2)); done; ((both == 3)); }
      check "the alarm panel blinks sky blue and cream" blinking
      check "the close box is back at the end" closebox_is 1
      probe close
      check "the title bar's close then ends the program" window_goes
    else
      waiting "the start-up sequencer and the update machine (no run ended: the window stays compact)"
    fi
    stop
  }

# A whole update on the simulated hub in real time: the progress bar moves,
# the window answers during the waits, the result is green, and the title
# bar's close box, given back at the end, ends the program.
wanted update && hub_description=$simulated_hub start update MESSAGE.ENABLE=0 CLOSEAPP.PASS=0 DELAY.MSEC=400 -- --simulate=hub.ini &&
  {
    positions=() slow=0
    started() { local i; for i in $(seq 30); do (($(probe progress) > 0)) && return 0; sleep 1; done; return 1; }
    started &&
    for _ in $(seq 200); do
      p=$(probe progress) || break
      ((p > 0 && p < 100)) && positions+=("$p")
      ((p >= 30 && p <= 70)) && [[ ! -f $run/mid-update.png ]] && shot mid-update
      answers_quickly || slow=$((slow + 1))
      closebox_is 1 && break
      sleep 0.3
    done
    if ((${#positions[@]})); then
      moving() { (($(printf '%s\n' "${positions[@]}" | sort -un | wc -l) >= 3)); }
      check "the progress bar moves during programming (${positions[*]})" moving
      check "the window answers within a second throughout the update" test "$slow" -eq 0
      if wait_end 60; then
        shot result
        check "the success message is green" has_colour result "$green" 192 32 321 120
        check "the close box is back at the end" closebox_is 1
        probe close
        check "the title bar's close then ends the program" window_goes
      else
        fail "the update ended with success"
      fi
    else
      waiting "the start-up sequencer and the update machine (no update started)"
    fi
    stop
  }

# The Update-button way: the wide layout; a click without CTRL does nothing,
# CTRL held with a click starts the update; at the end "Close" closes.
# The device is looked for at start-up only for the version comparison.
wanted update-button && hub_description=$simulated_hub start update-button MESSAGE.ENABLE=1 \
  OPTION.PELMORA_UPDATEBUTTON=1 CHECKVERSION.PROJECTNAME1=ABC CLOSEAPP.PASS=0 DELAY.MSEC=400 -- --simulate=hub.ini &&
  {
    sleep 2
    if read -r x y <<< "$(probe centre BUTTON Update)" && [[ -n $x ]] && client_is 834 221; then
      shot wide
      pass "wide layout: client area 834 x 221 with the Update button"
      xdotool mousemove "$x" "$y" click 1
      sleep 2
      check "a click without CTRL starts nothing" test "$(probe progress)" -eq 0
      xdotool mousemove "$x" "$y" keydown ctrl click 1 keyup ctrl
      started() { local i; for i in $(seq 20); do (($(probe progress) > 0)) && return 0; sleep 0.5; done; return 1; }
      check "CTRL held with a click starts the update" started
      sleep 1
      shot updating
      if wait_end 90; then
        shot finished
        read -r cx cy <<< "$(probe centre BUTTON Close)"
        xdotool mousemove "$cx" "$cy" click 1
        check "\"Close\" ends the program" window_goes
        check "closing wrote the trace file" test -s "$run/Mesaage.log"
      else
        fail "the update started with the button ended with success"
      fi
    else
      shot start
      waiting "the start-up sequencer (no wide layout with the Update button)"
    fi
    stop
  }

# A malformed number in DRAV.ini: the framework's error display is a message
# box owned by the window; after OK the window goes on answering.
wanted bad-setting && start bad-setting MESSAGE.ENABLE=0 OPTION.MAXSTATECUNT=abc -- &&
  {
    box_shown() { local i; for i in $(seq 20); do probe errorbox > "$run/error-box.txt" && return 0; sleep 0.5; done; return 1; }
    check "the error is shown in a message box" box_shown
    import -window root "$run/error-box.png"
    check "the box is owned by the window and names the value ($(cat "$run/error-box.txt"))" \
      grep -q "^owned .*abc" "$run/error-box.txt"
    probe dismiss
    check "after OK the window answers within a second" answers_quickly
    stop
  }

# The Windows view's own tests of the system's messages need a display.
if wanted view-messages; then
  echo "== view-messages"
  run="$out/view-messages"
  mkdir -p "$run"
  wine "$build/tests/nuv_tests.exe" --gtest_filter='Win32WindowViewTest.*' > "$run/gtest.txt" 2>&1
  passed_all() { grep -q "PASSED" "$run/gtest.txt" && ! grep -q -e "SKIPPED" -e "FAILED" "$run/gtest.txt"; }
  check "the view answers the close, the session's query and its end (gtest.txt)" passed_all
fi

# Under "/S" the window is never shown, yet the system's close and session
# end reach it. taskkill without /F (WM_CLOSE) while the program waits for a
# device ends the run with 40, "ended before a result", after its close
# handler; so does the end of the session.
wanted hidden-close && start hidden-close MESSAGE.ENABLE=1 -- /S &&
  {
    sleep 3
    check "the session may end while no procedure runs" query_end_is 1
    wine taskkill /IM NUVDravFlasher.exe > "$run/taskkill.txt" 2>&1
    check "taskkill without /F ends the run" ended 20
    check "with 40: ended before a result ($(cat "$run/exit-code.txt" 2> /dev/null))" exit_code_is 40
    check "its close handler saved the trace" test -s "$run/Mesaage.log"
    stop
  }
wanted hidden-session-end && start hidden-session-end MESSAGE.ENABLE=1 -- /S &&
  {
    sleep 3
    probe end-session
    check "the end of the session ends the run" ended 20
    check "with 40: ended before a result ($(cat "$run/exit-code.txt" 2> /dev/null))" exit_code_is 40
    check "its close handler saved the trace" test -s "$run/Mesaage.log"
    stop
  }

# During an update the session's end is refused and a close waits: the
# update completes and the run ends with 0.
wanted hidden-update && hub_description=$simulated_hub start hidden-update MESSAGE.ENABLE=0 DELAY.MSEC=400 -- \
  /S --simulate=hub.ini &&
  {
    refused() { local i; for i in $(seq 120); do query_end_is 0 && return 0; sleep 0.25; done; return 1; }
    if refused; then
      pass "the session's end is refused during the update"
      wine taskkill /IM NUVDravFlasher.exe > "$run/taskkill.txt" 2>&1
      check "a close during the update waits for its end" ended 90
      check "the update completes with 0 ($(cat "$run/exit-code.txt" 2> /dev/null))" exit_code_is 0
      check "its result log says Success" grep -q Success "$run"/NUVDRAVlog*.txt
    else
      waiting "the update procedure (the session's end was never refused)"
    fi
    stop
  }

# On a monitor of 144 dots per inch the layout is half as large again.
if wanted high-dpi; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f > /dev/null 2>&1
  start high-dpi MESSAGE.ENABLE=0 -- &&
    {
      shot high-dpi
      check "at 144 dots per inch the client area is 780 x 332" client_is 780 332
      stop
    }
  wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f > /dev/null 2>&1
fi

echo "== screen tests: $passed passed, $failed failed, $waiting waiting (screenshots in $out)"
# A step still waiting at its deadline saw nothing it could check: that is a failure too.
((failed == 0 && waiting == 0))
