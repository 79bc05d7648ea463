#!/usr/bin/env bash
# Hardening: every fuzzer for a bounded time, starting from its committed
# corpus (copied, so the run never changes the repository), then memcheck
# over the reference host, then Save under SIGKILL. Any finding fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${VEK_FUZZ_SECONDS:-60}
jobs=$(nproc)
fuzzers=(mapFuzzer blockOutlineFuzzer paramFileFuzzer setOptionFuzzer formatValueFuzzer lifecycleFuzzer)

echo "-- fuzz preset"
cmake --preset fuzz
cmake --build --preset fuzz -j"$jobs"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The fuzzers run side by side, each on its own time budget.
pids=()
for fuzzer in "${fuzzers[@]}"; do
  work="$scratch/$fuzzer"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -R "fuzz/corpus/$fuzzer/." "$work/corpus/"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build/fuzz/bin/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
      >"$work/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!fuzzers[@]}"; do
  fuzzer=${fuzzers[$i]}
  work="$scratch/$fuzzer"
  status=0
  wait "${pids[$i]}" || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/log" | tail -1)
  echo "$fuzzer: exit $status, ${execs:-?} runs, ${cov:-no coverage line}"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    failed=1
    tail -n 80 "$work/log"
    for artifact in "$work/artifacts"/*; do
      [ -e "$artifact" ] || continue
      echo "-- $fuzzer finding $(basename "$artifact"), base64:"
      base64 -w 0 "$artifact"
      echo
    done
  fi
done
[ "$failed" -eq 0 ] || { echo "fuzzing found faults"; exit 1; }

# The reference host under memcheck, from the default preset's build, in a
# scratch folder so that nothing it writes lands in the repository.
root=$PWD
host=$root/build/default/bin/vekhost
map=$root/examples/showroom.map
params=$root/examples/showroom.params
if [ -x "$host" ] && [ -f "$map" ]; then
  memcheck=(valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect
            --track-fds=no --trace-children=no)
  run=("$host" run "$map" --frames 3 --autosave "$scratch/omni2.txt" --save --backup)
  [ -f "$params" ] && run+=(--params "$params")
  echo "-- memcheck: vekhost run examples/showroom.map"
  (cd "$scratch" && "${memcheck[@]}" "${run[@]}")
  echo "-- memcheck: vekhost validate --in-process"
  (cd "$scratch" && "${memcheck[@]}" "$host" validate --in-process)
else
  echo "-- memcheck: build/default/bin/vekhost or examples/showroom.map is missing" >&2
  exit 1
fi
# Save killed at random moments and two savers of one file: a bounded,
# seeded run (VEK_SAVE_KILLS kills per case, 200 by default).
echo "-- save-kill-test"
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target saveKillDriver
tools/save-kill-test.sh "${VEK_SAVE_KILLS:-200}" "${VEK_SAVE_KILL_SEED:-1}" default
echo "hardening: fuzzers, memcheck and the save kill test clean"
