#!/usr/bin/env bash
# The tests under AddressSanitizer and UndefinedBehaviorSanitizer, then every
# real WMF file and every file of both SVG folders of the shared corpus through
# the converter in that build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPLOTMIRA_SANITIZE=ON -DPLOTMIRA_BENCH=OFF -DPLOTMIRA_GUI=OFF \
  -DPLOTMIRA_WERROR=ON
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$(nproc)"
# Every file of a corpus folder with the given extension through the
# converter in this build. Exit status 1 (file not drawable) is an answer; a
# sanitizer report aborts.
convert_corpus() {
  local corpus=$1 extension=$2
  if [ ! -d "$corpus" ]; then
    echo "no shared corpus $corpus: skipped"
    return
  fi
  local tmp n=0 rc f
  tmp=$(mktemp -d)
  while IFS= read -r -d '' f; do
    rc=0
    timeout 60 ./build-asan/app/plotmira-convert -q "$f" "$tmp/out.png" 2>/dev/null || rc=$?
    if [ "$rc" -gt 1 ]; then
      echo "corpus file failed with status $rc: $f" >&2
      exit 1
    fi
    n=$((n + 1))
  done < <(find "$corpus" -type f -iname "*.$extension" -print0)
  rm -rf "$tmp"
  echo "sanitizer corpus run: $n files of $corpus converted without a fault"
}
convert_corpus ../shared/corpus/wmf wmf
# The SVG reference cases and the real icons.
convert_corpus ../shared/corpus/svg svg
convert_corpus ../shared/corpus/svg-real svg
