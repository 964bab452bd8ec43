#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Usage:
#   tools/run-tests.sh            the normal build (build/), plus the fuzz targets replayed over
#                                 the shared corpus
#   tools/run-tests.sh --sanitize the same tests under AddressSanitizer and UBSan (build-asan/),
#                                 then cadenzo-cli over the shared corpus (tools/corpus-cli.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

build=build
options=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  options+=(-DCADENZO_SANITIZE=ON -DCADENZO_BENCH=OFF)
fi

cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build"

# The readers must also survive every file of the shared corpus under the fuzzing build.
if [ -z "${1:-}" ]; then
  bash tools/fuzz.sh --regression
fi

ctest --test-dir "$build" --output-on-failure -j2

# What `cmake --install` puts in place, in a temporary folder (a second or so).
if [ "$build" = build ]; then
  bash tools/check-install.sh "$build"
fi

if [ "$build" = build-asan ]; then
  bash tools/corpus-cli.sh "$build"
fi
