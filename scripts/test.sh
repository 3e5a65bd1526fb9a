#!/usr/bin/env bash
# Builds and runs every test: native debug, native under AddressSanitizer +
# UndefinedBehaviorSanitizer, the Windows cross build under Wine, and each
# libFuzzer target for a short time (scripts/fuzz.sh runs them longer).
# The debug and windows stages then pack their build into a release archive
# and check what it holds (scripts/check-archives.sh).
# Installs what is missing (as root). Re-runnable; exits non-zero on any failure.
# Usage: scripts/test.sh [debug] [asan] [windows] [fuzz]   (default: all four)
# NUV_FUZZ_SECONDS sets the time of each fuzzer in the fuzz stage (default 5).
# NUV_JOBS sets the build and test parallelism (default 2).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
stages=("$@")
((${#stages[@]})) || stages=(debug asan windows fuzz)
jobs=${NUV_JOBS:-2}

groups=(native)
for stage in "${stages[@]}"; do
  case $stage in
    debug|asan) ;;
    windows) groups+=(windows) ;;
    fuzz) groups+=(fuzz) ;;
    *) echo "test.sh: unknown stage '$stage' (debug, asan, windows, fuzz)" >&2; exit 2 ;;
  esac
done
"$root/scripts/install-deps.sh" "${groups[@]}" || exit 1

# A Wine prefix of its own inside the build folder; its first start takes a while.
prepare_wine() {
  export WINEDEBUG=-all
  export WINEPREFIX="$root/build/windows/wineprefix"
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "== creating the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i && wineserver -w
  fi
}

# The release archive of a stage's build, packed from what the stage built
# (the Linux one from the debug build: a release build would cost minutes
# for the same files) and checked.
pack_stage() {
  local package folder extension
  case $1 in
    debug) package=linux-debug folder=build/debug extension=tar.gz ;;
    windows) package=windows folder=build/windows extension=zip ;;
    *) return 0 ;;
  esac
  echo "== $1: release archive"
  rm -f "$folder"/NUVDravFlasher-*."$extension"
  cpack --preset "$package" >/dev/null &&
    "$root/scripts/check-archives.sh" "$folder"/NUVDravFlasher-*."$extension"
}

run_stage() {
  local preset=$1
  if [[ $preset == fuzz ]]; then
    "$root/scripts/fuzz.sh" "${NUV_FUZZ_SECONDS:-5}"
    return
  fi
  echo "== $preset: configure, build, test"
  cmake --preset "$preset" &&
    cmake --build --preset "$preset" -j "$jobs" &&
    { [[ $preset != windows ]] || prepare_wine; } &&
    ctest --preset "$preset" -j "$jobs" &&
    pack_stage "$preset"
}

failed=()
for stage in "${stages[@]}"; do
  start=$SECONDS
  if run_stage "$stage"; then
    echo "== $stage: passed in $((SECONDS - start)) s"
  else
    echo "== $stage: FAILED after $((SECONDS - start)) s"
    failed+=("$stage")
  fi
done

if ((${#failed[@]})); then
  echo "== failed: ${failed[*]}"
  exit 1
fi
echo "== all passed: ${stages[*]}"
