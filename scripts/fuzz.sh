#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang-14 with ASan + UBSan) and
# runs each for the given number of seconds, one after the other.
# Usage: scripts/fuzz.sh [seconds per fuzzer, default 25] [fuzzer name ...]
#   e.g. scripts/fuzz.sh 3600 device_answers
# Each fuzzer starts from the seeds in fuzz/corpus/<name>/ plus what earlier
# runs on this machine found (build/fuzz/corpus/<name>/); crash, leak and
# timeout inputs land in build/fuzz/artifacts/<name>/. Exits non-zero when
# any fuzzer found one. NUV_JOBS sets the build parallelism (default 2).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-25}
shift || true
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "fuzz.sh: seconds must be a positive number" >&2; exit 2; }

"$root/scripts/install-deps.sh" native fuzz || exit 1
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "${NUV_JOBS:-2}" || exit 1

names=("$@")
if ((${#names[@]} == 0)); then
  for binary in build/fuzz/fuzz/fuzz_*; do names+=("${binary##*/fuzz_}"); done
fi

failed=()
for name in "${names[@]}"; do
  binary="build/fuzz/fuzz/fuzz_$name"
  [[ -x $binary ]] || { echo "fuzz.sh: no fuzzer named '$name'" >&2; exit 2; }
  found="build/fuzz/corpus/$name"
  artifacts="build/fuzz/artifacts/$name"
  mkdir -p "$found" "$artifacts"
  echo "== fuzz $name: $seconds s"
  log="build/fuzz/$name.log"
  "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$found" "fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if ((status == 0)); then
    echo "== fuzz $name: passed, ${runs:-?} runs, ${coverage:-cov: ?}"
  else
    echo "== fuzz $name: FAILED (exit $status); the input is in $artifacts/, the log in $log:"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -20
    failed+=("$name")
  fi
done

if ((${#failed[@]})); then
  echo "== fuzz failed: ${failed[*]}"
  exit 1
fi
echo "== fuzz passed: ${names[*]}"
