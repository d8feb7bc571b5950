#!/usr/bin/env bash
# Time and peak memory of plotmira-convert on hostile inputs: a file beyond
# the 256 MiB limit (sparse), a FIFO that no writer opens, an endless device
# (/dev/zero), and -- through bench/wmf-hostile.sh when it is there -- the
# crafted metafiles whose cost once grew without bound. Asserts nothing about
# time; prints one line per case.
#
#   scripts/hostile-input.sh [-B BUILD_DIR]     (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
while getopts "B:" opt; do
  case "$opt" in
    B) build="$(cd "$OPTARG" && pwd)" ;;
    *) sed -n '2,8p' "$0" >&2; exit 2 ;;
  esac
done
convert_bin="$build/app/plotmira-convert"
[[ -x "$convert_bin" ]] || { echo "missing $convert_bin (build plotmira-convert)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time not found (Debian package time)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# measure NAME INPUT: one conversion to PNG, with its time, peak memory and
# the first line it printed.
measure() {
  local name=$1 input=$2 status=0 secs kb
  /usr/bin/time -f '%e %M' -o "$work/time" timeout 300 "$convert_bin" "$input" "$work/out.png" \
    > /dev/null 2> "$work/err" || status=$?
  read -r secs kb < <(tail -1 "$work/time")
  printf '%-28s %8s s %8.1f MB  exit %s: %s\n' "$name" "$secs" \
    "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$status" "$(head -1 "$work/err" | cut -c1-90)"
}

# A placeable-WMF key, then a hole up to one byte past the limit.
printf '\xD7\xCD\xC6\x9A' > "$work/huge.wmf"
truncate -s $((256 * 1024 * 1024 + 1)) "$work/huge.wmf"
measure "257 MiB sparse WMF" "$work/huge.wmf"
mkfifo "$work/fifo"
measure "FIFO without a writer" "$work/fifo"
measure "/dev/zero (endless)" /dev/zero

if [[ -x "$root/bench/wmf-hostile.sh" && -x "$build/bench/wmf_hostile_files" ]]; then
  bash "$root/bench/wmf-hostile.sh" -B "$build"
else
  echo "crafted WMF files: build bench/wmf_hostile_files to include them"
fi
