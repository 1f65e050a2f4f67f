#!/usr/bin/env bash
# Builds the fuzz targets in fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, then runs each for a bounded time from its committed seed corpus.
#   scripts/fuzz.sh          60 seconds each
#   scripts/fuzz.sh 600      ten minutes each
# Inputs that reach new code are kept in build-fuzz/corpus/<name>; the seeds stay as they are.
# A fault stops the run with a non-zero exit and leaves the input as crash-*/leak-*/timeout-*.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

seconds="${1:-60}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DGLIMMORA_FUZZ=ON -DGLIMMORA_SANITIZE=address,undefined -DBUILD_TESTING=OFF -DGLIMMORA_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzzers
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for source in fuzz/*/*_fuzzer.cpp; do
  name="$(basename "$(dirname "$source")")"
  fuzzer="build-fuzz/fuzz/$(basename "$source" .cpp)"
  mkdir -p "build-fuzz/corpus/$name" "build-fuzz/artifacts/$name"
  echo "== $name: $seconds s"
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$name/" "build-fuzz/corpus/$name" "fuzz/$name/corpus"
done
