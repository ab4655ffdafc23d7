#!/usr/bin/env bash
# Builds the suite twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds. Each step prints
# how long it took, so that a slow CI run shows where its time went.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

timed() {
  local what=$1; shift
  local start=$SECONDS
  "$@"
  echo "test.sh: $what took $((SECONDS - start)) s"
}

run_build() {
  local dir=$1; shift
  timed "configuring $dir" cmake -S . -B "$dir" -G Ninja "$@"
  timed "building $dir" cmake --build "$dir" -j "$jobs"
  # The full screenshot set (label "screenshots") is for people to look at; one small
  # scene of it runs here as tarvik_screenshots_smoke.
  timed "testing $dir" ctest --test-dir "$dir" -j "$jobs" --output-on-failure -LE screenshots
}

run_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_BENCHMARKS=OFF
