#!/usr/bin/env bash
# Time, peak memory and output size of plotmira-convert on crafted metafiles
# whose cost once grew without bound: one pattern brush filled 200 times, a
# monochrome pattern filled in 200 colours, 200 STRETCHDIB records of one
# bitmap, dotted lines across a 1 x 1 window, dotted ellipses far beyond the
# page, a region of 16,000 rectangles framed 100 times. Asserts nothing;
# prints a table.
#
#   bench/wmf-hostile.sh [-B BUILD_DIR] [-f "pdf svg eps png"] [-m MEMORY_LIMIT_KB]
#
# BUILD_DIR holds app/plotmira-convert and bench/wmf_hostile_files (default: build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
formats="pdf svg eps png"
limit=""
while getopts "B:f:m:" opt; do
  case "$opt" in
    B) build="$(cd "$OPTARG" && pwd)" ;;
    f) formats="$OPTARG" ;;
    m) limit="$OPTARG" ;;
    *) sed -n '2,11p' "$0" >&2; exit 2 ;;
  esac
done
convert_bin="$build/app/plotmira-convert"
files_bin="$build/bench/wmf_hostile_files"
for tool in "$convert_bin" "$files_bin"; do
  [[ -x "$tool" ]] || { echo "missing $tool (build plotmira-convert wmf_hostile_files)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time not found (Debian package time)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$files_bin" "$work" > /dev/null
printf '%-22s %7s %6s %9s %9s %10s  %s\n' file bytes format seconds "peak MB" "out bytes" status
for wmf in "$work"/*.wmf; do
  for fmt in $formats; do
    out="$work/out.$fmt"
    status=0
    /usr/bin/time -f '%e %M' -o "$work/time" \
      bash -c "${limit:+ulimit -v $limit; }exec timeout 300 \"\$0\" \"\$1\" \"\$2\"" \
      "$convert_bin" "$wmf" "$out" > /dev/null 2> "$work/err" || status=$?
    read -r secs kb < <(tail -1 "$work/time")
    printf '%-22s %7s %6s %9s %9.1f %10s  %s\n' "$(basename "$wmf")" "$(stat -c %s "$wmf")" "$fmt" \
      "$secs" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$(stat -c %s "$out" 2>/dev/null || echo -)" \
      "exit $status$( [[ -s "$work/err" ]] && echo ": $(head -c 80 "$work/err" | tr '\n' ' ')")"
    rm -f "$out"
  done
done
