#!/usr/bin/env bash
# The ordinary release build (-O3) with the tests, warnings as errors, and
# its tests run: g++ at -O3 warns where -O2 does not, so CI builds it once.
# COMPILER=clang builds it with clang 14 instead.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-release
compilers=()
if [ "${COMPILER:-gcc}" = clang ]; then
  build=build-release-clang
  compilers=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLOTMIRA_TESTS=ON -DPLOTMIRA_BENCH=ON \
  -DPLOTMIRA_GUI=ON -DPLOTMIRA_WERROR=ON "${compilers[@]}"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)"
