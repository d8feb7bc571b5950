#!/usr/bin/env bash
# The tests under AddressSanitizer and UndefinedBehaviorSanitizer, then every
# real WMF file and every file of both SVG folders of the shared corpus to
# every output format, through the converter in that build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPLOTMIRA_SANITIZE=ON -DPLOTMIRA_BENCH=OFF -DPLOTMIRA_GUI=OFF \
  -DPLOTMIRA_WERROR=ON
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$(nproc)"
# Every file of a corpus folder with the given extension through the
# converter in this build, to each of the given formats. Exit status 1 (file
# not drawable) is an answer; a sanitizer report aborts. Leaks are unwound in
# full, so that the suppressions (cairo's own leaks, with their reasons) can
# name cairo's functions.
convert_corpus() {
  local corpus=$1 extension=$2
  shift 2
  if [ ! -d "$corpus" ]; then
    echo "no shared corpus $corpus: skipped"
    return
  fi
  local tmp n=0 rc f format
  tmp=$(mktemp -d)
  while IFS= read -r -d '' f; do
    for format in "$@"; do
      rc=0
      ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 \
        LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-cairo.supp:print_suppressions=0 \
        timeout 120 ./build-asan/app/plotmira-convert -q "$f" "$tmp/out.$format" 2>"$tmp/err" || rc=$?
      if [ "$rc" -gt 1 ]; then
        cat "$tmp/err" >&2
        echo "corpus file failed with status $rc ($format): $f" >&2
        exit 1
      fi
    done
    n=$((n + 1))
  done < <(find "$corpus" -type f -iname "*.$extension" -print0)
  rm -rf "$tmp"
  echo "sanitizer corpus run: $n files of $corpus converted to $* without a fault"
}
convert_corpus ../shared/corpus/wmf wmf pdf svg eps png
# The SVG reference cases and the real icons.
convert_corpus ../shared/corpus/svg svg pdf svg eps png
convert_corpus ../shared/corpus/svg-real svg pdf svg eps png
