#!/usr/bin/env bash
# The generated SVG of svg_render_bench (20,000 stroked cubic paths and 20,000
# rects) converted to a 1280 x 1024 PNG by plotmira-convert, rsvg-convert
# (Debian's librsvg2-bin) and resvg (the npm package @resvg/resvg-js), in one
# run, each the mean wall time of RUNS conversions. The peers are installed
# here when missing, for the comparison only: rsvg-convert with apt-get,
# resvg-js with npm into the work folder.
#
#   bench/svg-vs-peers.sh [-B BUILD_DIR] [-w WORK_DIR] [-n RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
work=""
runs=5
while getopts "B:w:n:" opt; do
  case "$opt" in
    B) build="$(cd "$OPTARG" && pwd)" ;;
    w) work="$OPTARG" ;;
    n) runs="$OPTARG" ;;
    *) sed -n '2,9p' "$0" >&2; exit 2 ;;
  esac
done
work="${work:-$build/svg-vs-peers}"
convert_bin="$build/app/plotmira-convert"
bench_bin="$build/bench/svg_render_bench"
for tool in "$convert_bin" "$bench_bin"; do
  [[ -x "$tool" ]] || { echo "missing $tool (build targets plotmira-convert svg_render_bench)" >&2; exit 2; }
done
mkdir -p "$work"
if ! command -v rsvg-convert >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends librsvg2-bin >/dev/null
fi
if [[ ! -d "$work/node_modules/@resvg/resvg-js" ]]; then
  (cd "$work" && npm install --silent --no-save @resvg/resvg-js >/dev/null)
fi
cat > "$work/resvg.js" <<'EOF'
const fs = require('fs');
const { Resvg } = require('@resvg/resvg-js');
const [input, output] = process.argv.slice(2);
const svg = fs.readFileSync(input);
const resvg = new Resvg(svg, { fitTo: { mode: 'width', value: 1280 } });
fs.writeFileSync(output, resvg.render().asPng());
EOF

svg="$work/generated.svg"
"$bench_bin" --write "$svg"
echo "input: $(du -h "$svg" | cut -f1) of SVG, output 1280 x 1024 PNG, mean of $runs runs"

# Prints the mean wall time in milliseconds of running "$@" RUNS times.
mean_ms() {
  local total=0 start end
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    total=$((total + (end - start) / 1000000))
  done
  echo $((total / runs))
}

ours=$(mean_ms "$convert_bin" -s 1280x1024 "$svg" "$work/ours.png")
rsvg=$(mean_ms rsvg-convert -w 1280 -h 1024 -o "$work/rsvg.png" "$svg")
resvg=$(cd "$work" && mean_ms node resvg.js "$svg" "$work/resvg.png")
printf '%-28s %8s ms\n' "plotmira-convert" "$ours" "rsvg-convert" "$rsvg" "resvg-js (node)" "$resvg"
awk -v o="$ours" -v r="$rsvg" -v s="$resvg" \
  'BEGIN { printf "ratio ours / rsvg-convert: %.2f, ours / resvg-js: %.2f\n", o / r, o / s }'
echo "pictures in $work (ours.png, rsvg.png, resvg.png)"
