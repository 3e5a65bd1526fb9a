#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang-14 with ASan + UBSan) and
# runs each for the given number of seconds, as many at once as NUV_JOBS.
# Usage: scripts/fuzz.sh [seconds per fuzzer, default 25] [fuzzer name ...]
#   e.g. scripts/fuzz.sh 3600 device_answers
# Each fuzzer starts from the seeds in fuzz/corpus/<name>/ plus what earlier
# runs on this machine found (build/fuzz/corpus/<name>/); crash, leak and
# timeout inputs land in build/fuzz/artifacts/<name>/. Exits non-zero when
# any fuzzer found one. NUV_JOBS sets the build parallelism and the number of
# fuzzers run at once (default 2).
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

for name in "${names[@]}"; do
  [[ -x build/fuzz/fuzz/fuzz_$name ]] || { echo "fuzz.sh: no fuzzer named '$name'" >&2; exit 2; }
done

# One fuzzer; its verdict goes to build/fuzz/<name>.status, its report to standard output.
fuzz_one() {
  local name=$1 binary="build/fuzz/fuzz/fuzz_$1" found="build/fuzz/corpus/$1" artifacts="build/fuzz/artifacts/$1"
  local log="build/fuzz/$1.log" status runs coverage
  mkdir -p "$found" "$artifacts"
  "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$found" "fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  echo "$status" >"build/fuzz/$name.status"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if ((status == 0)); then
    echo "== fuzz $name: passed in $seconds s, ${runs:-?} runs, ${coverage:-cov: ?}"
  else
    echo "== fuzz $name: FAILED (exit $status); the input is in $artifacts/, the log in $log:"
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -20
  fi
}

# As many fuzzers at once as there are jobs: each is one process on one core.
parallel=${NUV_JOBS:-2}
rm -f build/fuzz/*.status
for name in "${names[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n; done
  fuzz_one "$name" &
done
wait

failed=()
for name in "${names[@]}"; do
  [[ $(cat "build/fuzz/$name.status" 2>/dev/null) == 0 ]] || failed+=("$name")
done

if ((${#failed[@]})); then
  echo "== fuzz failed: ${failed[*]}"
  exit 1
fi
echo "== fuzz passed: ${names[*]}"
