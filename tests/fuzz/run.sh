#!/usr/bin/env bash
# Builds the fuzz targets with clang (the fuzz preset) and runs all of them at once, each for
# the given number of seconds (20 by default), starting from its committed seeds in
# tests/fuzz/corpus/<target>/. Fails when any of them finds an input that crashes it or breaks
# one of its checks; such an input is kept in build/fuzz/runs/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

runs=build/fuzz/runs
rm -rf "$runs"
targets=()
pids=()
for source in tests/fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  mkdir -p "$runs/$target/corpus"
  # New inputs go into the first corpus folder, so the committed seeds are only read.
  "build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$runs/$target/" "$runs/$target/corpus" "tests/fuzz/corpus/$target" \
    >"$runs/$target/log" 2>&1 &
  targets+=("$target")
  pids+=("$!")
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    echo "fuzz: $target: $(grep -Eo '^Done [0-9]+ runs' "$runs/$target/log" || echo 'done')"
  else
    failed=$((failed + 1))
    echo "fuzz: $target FAILED; the end of $runs/$target/log:" >&2
    tail -n 40 "$runs/$target/log" >&2
  fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
