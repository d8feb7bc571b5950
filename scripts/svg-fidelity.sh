#!/usr/bin/env bash
# Renders every real SVG icon of the corpus at 128 x 128 with plotmira-convert and with
# rsvg-convert (Debian's librsvg2-bin, installed here when missing: a comparison only, never a
# dependency), both on white, and reports per file the share of all pixels and of ink (non-white)
# pixels that agree (bench/wmf_compare.cpp: tolerance per channel, a pixel may be one off).
# A file agrees when 95 % of its ink pixels agree; a warning on standard error is counted apart.
# Side-by-side pictures (rsvg-convert | ours | differences) go into the work folder.
#
#   scripts/svg-fidelity.sh [-B BUILD_DIR] [-w WORK_DIR] [-s SIZE] [-t TOLERANCE] [FILE...]
#
# BUILD_DIR must hold app/plotmira-convert and bench/wmf_compare (default: build). Without FILEs
# the corpus folder ../shared/corpus/svg-real/icons is used.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
work=""
size=128
tol=48
bar=95
while getopts "B:w:s:t:" opt; do
  case "$opt" in
    B) build="$(cd "$OPTARG" && pwd)" ;;
    w) work="$OPTARG" ;;
    s) size="$OPTARG" ;;
    t) tol="$OPTARG" ;;
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
work="${work:-$build/svg-fidelity}"
convert_bin="$build/app/plotmira-convert"
compare_bin="$build/bench/wmf_compare"
for tool in "$convert_bin" "$compare_bin"; do
  [[ -x "$tool" ]] || { echo "missing $tool (build targets plotmira-convert wmf_compare)" >&2; exit 2; }
done
if ! command -v rsvg-convert >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends librsvg2-bin >/dev/null
fi

if [[ $# -eq 0 ]]; then
  corpus="$root/../shared/corpus/svg-real/icons"
  [[ -d "$corpus" ]] || { echo "corpus folder $corpus not found" >&2; exit 2; }
  set -- "$corpus"/*.svg
fi
mkdir -p "$work"
results="$work/results.tsv"
printf 'file\tall\tink\tnote\n' > "$results"
total=0
passed=0
warned=0
failed_names=()
for svg in "$@"; do
  name="$(basename "${svg%.*}")"
  ref="$work/$name.rsvg.png"
  ours="$work/$name.ours.png"
  side="$work/$name.side.png"
  note=""
  rm -f "$ref" "$ours"
  if ! timeout 60 rsvg-convert -w "$size" -h "$size" -b white -o "$ref" "$svg" 2> /dev/null; then
    printf '%s\t\t\t%s\n' "$name" "rsvg-convert failed" >> "$results"
    continue
  fi
  if ! timeout 60 "$convert_bin" -s "${size}x${size}" -b white "$svg" "$ours" 2> "$work/$name.stderr"; then
    note="plotmira-convert failed: $(head -c 120 "$work/$name.stderr" | tr '\n' ' ')"
  elif [[ -s "$work/$name.stderr" ]]; then
    note="warning: $(head -c 120 "$work/$name.stderr" | tr '\n' ' ')"
    warned=$((warned + 1))
  fi
  line="$("$compare_bin" "$ref" "$ours" "$side" "$tol")"
  all="$(sed -n 's/.*all=\([^ ]*\).*/\1/p' <<< "$line")"
  ink="$(sed -n 's/.*ink=\([^ ]*\).*/\1/p' <<< "$line")"
  total=$((total + 1))
  if awk -v a="$ink" -v b="$bar" 'BEGIN { exit !(a >= b) }'; then
    passed=$((passed + 1))
  else
    failed_names+=("$name ($ink %)")
  fi
  printf '%s\t%s\t%s\t%s\n' "$name" "$all" "$ink" "$note" >> "$results"
  [[ -z "$note" ]] || printf '%-50s %7s %7s  %s\n' "$name" "$all" "$ink" "$note"
done
echo
for f in "${failed_names[@]}"; do echo "below the bar: $f"; done
awk -F'\t' 'NR > 1 && $2 != "" { a += $2; i += $3; n++ }
  END { if (n) printf "mean agreement: %.2f %% of all pixels, %.2f %% of ink pixels\n", a / n, i / n }' \
  "$results"
echo "$passed of $total files agree on >= $bar % of their ink pixels at ${size} x ${size}"
echo "$warned files drew with a warning"
echo "side-by-side pictures (rsvg-convert | ours | differences) and results.tsv in $work"
