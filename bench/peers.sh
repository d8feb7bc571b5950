#!/usr/bin/env bash
# Plotmira against its peers on two large generated drawings, in one run, on the same files and
# output sizes, wall time of whole commands:
#
#   WMF (wmf_play_bench --write: 60,000 filled polygons and 2,000 texts, about 3 MB)
#     -> PNG 1024 x 1024: plotmira-convert on one thread (-j 1) and on every core (no -j),
#        wmf2gd and wmf2eps (libwmf-bin; wmf2eps writes EPS, no pixels), and the same cairo
#        calls made directly (wmf_play_bench --direct), the floor of one core.
#   SVG (svg_render_bench --write: 20,000 stroked cubic paths and 20,000 rects, about 3.5 MB)
#     -> PNG 1280 x 1024: plotmira-convert -j 1 and every core, rsvg-convert (librsvg2-bin),
#        resvg (the npm package @resvg/resvg-js, run by node), and the direct cairo calls
#        (svg_render_bench --direct).
#
# Each time is the median (and the best) of RUNS runs after one warm-up run, timed by hyperfine
# when it is installed, else by a shell loop. The peers are for the comparison only: missing
# ones are installed here (apt-get; npm into WORK_DIR, outside the source tree), and a peer that
# cannot be installed or fails is skipped with the reason.
#
#   bench/peers.sh [-B BUILD_DIR] [-w WORK_DIR] [-n RUNS] [-I]
#
#   -B  build folder with plotmira-convert, wmf_play_bench and svg_render_bench
#       (default: build; targets: plotmira-convert wmf_play_bench svg_render_bench)
#   -w  scratch folder for the files, the pictures and resvg-js (default: $TMPDIR/plotmira-peers)
#   -n  runs per command (default 5)
#   -I  install nothing: peers that are not there already are skipped
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
work="${TMPDIR:-/tmp}/plotmira-peers"
runs=5
install=1
usage() { sed -n '19,25p' "$0" >&2; exit 2; }
while getopts "B:w:n:I" opt; do
  case "$opt" in
    B) build="$(cd "$OPTARG" && pwd)" ;;
    w) work="$OPTARG" ;;
    n) runs="$OPTARG" ;;
    I) install=0 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -eq 0 ]] || usage
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "-n wants a number of runs, not '$runs'" >&2; exit 2; }
convert_bin="$build/app/plotmira-convert"
wmf_bench="$build/bench/wmf_play_bench"
svg_bench="$build/bench/svg_render_bench"
for tool in "$convert_bin" "$wmf_bench" "$svg_bench"; do
  [[ -x "$tool" ]] || {
    echo "missing $tool (build targets plotmira-convert wmf_play_bench svg_render_bench)" >&2
    exit 2
  }
done
mkdir -p "$work"
work="$(cd "$work" && pwd)"
case "$work/" in
  "$root"/*) echo "the work folder $work is inside the source tree; pick another with -w" >&2; exit 2 ;;
esac
cores="$(nproc)"

# ---- the peers, installed for the comparison when missing -----------------------------------
declare -A skip_reason=()  # peer name -> why it is not measured
apt_updated=0
apt_install() {  # PACKAGE: installs one Debian package, quietly; fails when it cannot
  local sudo=""
  if [[ "$(id -u)" -ne 0 ]]; then
    command -v sudo > /dev/null || return 1
    sudo="sudo -n"
  fi
  command -v apt-get > /dev/null || return 1
  if ((apt_updated == 0)); then
    $sudo apt-get update -qq > /dev/null 2>&1 || return 1
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$1" \
    > /dev/null 2>&1
}
need_command() {  # COMMAND PACKAGE: the peer COMMAND from the Debian PACKAGE
  command -v "$1" > /dev/null && return 0
  if ((install == 0)); then
    skip_reason[$1]="not installed (Debian package $2; -I installs nothing)"
  elif ! apt_install "$2" || ! command -v "$1" > /dev/null; then
    skip_reason[$1]="could not install the Debian package $2"
  else
    echo "installed $2 for the comparison" >&2
  fi
}
need_command wmf2gd libwmf-bin
need_command wmf2eps libwmf-bin
need_command rsvg-convert librsvg2-bin

resvg_dir="$work/resvg-js"
if ! command -v node > /dev/null; then
  skip_reason[resvg]="node is not installed"
elif [[ ! -d "$resvg_dir/node_modules/@resvg/resvg-js" ]]; then
  if ((install == 0)); then
    skip_reason[resvg]="not installed in $resvg_dir (-I installs nothing)"
  elif ! command -v npm > /dev/null; then
    skip_reason[resvg]="npm is not installed"
  else
    mkdir -p "$resvg_dir"
    if (cd "$resvg_dir" && npm install --silent --no-audit --no-fund --no-save @resvg/resvg-js \
      > /dev/null 2>&1) && [[ -d "$resvg_dir/node_modules/@resvg/resvg-js" ]]; then
      echo "installed @resvg/resvg-js in $resvg_dir for the comparison" >&2
    else
      skip_reason[resvg]="npm could not install @resvg/resvg-js"
    fi
  fi
fi
# resvg's command: the SVG to a PNG scaled to the given width (the height follows).
mkdir -p "$resvg_dir"
cat > "$resvg_dir/render.js" << 'EOF'
const fs = require('fs');
const { Resvg } = require('@resvg/resvg-js');
const [input, output, width] = process.argv.slice(2);
const resvg = new Resvg(fs.readFileSync(input), { fitTo: { mode: 'width', value: Number(width) } });
fs.writeFileSync(output, resvg.render().asPng());
EOF

# ---- timing -----------------------------------------------------------------------------------
timer="a shell loop (bash's time)"
if command -v hyperfine > /dev/null; then timer="hyperfine $(hyperfine --version | cut -d' ' -f2)"; fi

# The size of a PNG file as WxH, read from its header; "-" for anything else.
png_size() {
  local words
  words=$(od -An -tu1 -j16 -N8 "$1" 2> /dev/null | tr -s ' \n' ' ') || true
  if [[ "$(head -c 8 "$1" 2> /dev/null | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]]; then
    awk -v w="$words" 'BEGIN { split(w, b, " ");
      printf "%dx%d", ((b[1] * 256 + b[2]) * 256 + b[3]) * 256 + b[4],
                      ((b[5] * 256 + b[6]) * 256 + b[7]) * 256 + b[8] }'
  else
    echo "-"
  fi
}

# measure KEY OUTPUT COMMAND...: one warm-up run that must write OUTPUT, then RUNS timed runs.
# Sets median[KEY] and best[KEY] (wall) and cpu[KEY] (user + system, the median; hyperfine: the
# mean) in milliseconds, or skip_reason[KEY] when the command fails.
declare -A median=() best=() cpu=() shape=()
measure() {
  local key="$1" output="$2"
  shift 2
  rm -f "$output"
  if ! "$@" > "$work/$key.log" 2>&1 || [[ ! -s "$output" ]]; then
    skip_reason[$key]="failed: $(head -c 300 "$work/$key.log" | tr '\n' ' ')"
    return
  fi
  shape[$key]="$(png_size "$output")"
  if command -v hyperfine > /dev/null; then
    hyperfine --style none --runs "$runs" --export-csv "$work/$key.csv" -- "$(printf '%q ' "$@")" \
      > /dev/null 2>&1 || { skip_reason[$key]="failed under hyperfine"; return; }
    # command,mean,stddev,median,user,system,min,max in seconds; the command may hold commas.
    local last
    last="$(tail -n 1 "$work/$key.csv")"
    median[$key]=$(awk -F, '{ printf "%.0f", $(NF - 4) * 1000 }' <<< "$last")
    best[$key]=$(awk -F, '{ printf "%.0f", $(NF - 1) * 1000 }' <<< "$last")
    cpu[$key]=$(awk -F, '{ printf "%.0f", ($(NF - 3) + $(NF - 2)) * 1000 }' <<< "$last")
    return
  fi
  # bash's time keyword: wall, user and system seconds of each run, one line per run.
  local i TIMEFORMAT="%R %U %S"
  : > "$work/$key.times"
  for ((i = 0; i < runs; ++i)); do
    { time "$@" > /dev/null 2>&1; } 2>> "$work/$key.times" ||
      { skip_reason[$key]="failed on run $((i + 1))"; return; }
  done
  local middle='function middle(v, n) {  # the median of v[1..n], sorted here
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) {
        t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }'
  median[$key]=$(awk "$middle"' { w[NR] = $1 } END { printf "%.0f", middle(w, NR) * 1000 }' \
    "$work/$key.times")
  best[$key]=$(awk 'NR == 1 || $1 < m { m = $1 } END { printf "%.0f", m * 1000 }' "$work/$key.times")
  cpu[$key]=$(awk "$middle"' { c[NR] = $2 + $3 } END { printf "%.0f", middle(c, NR) * 1000 }' \
    "$work/$key.times")
}

# ---- reporting --------------------------------------------------------------------------------
row() {  # KEY LABEL
  if [[ -n "${skip_reason[$1]:-}" ]]; then
    printf '  %-34s skipped: %s\n' "$2" "${skip_reason[$1]}"
  else
    printf '  %-34s %7s ms  (best %5s ms, CPU %5s ms)  %s\n' "$2" "${median[$1]}" "${best[$1]}" \
      "${cpu[$1]}" "${shape[$1]}"
  fi
}
ratio() {  # KEY_A KEY_B LABEL: median[A] / median[B]
  local a="${median[$1]:-}" b="${median[$2]:-}"
  if [[ -z "$a" || -z "$b" || -n "${same_run[$1:$2]:-}" ]]; then
    printf '  %-44s %5s\n' "$3" n/a
  else
    awk -v a="$a" -v b="$b" -v l="$3" 'BEGIN {
      if (b > 0) printf "  %-44s %5.2f\n", l, a / b; else printf "  %-44s %5s\n", l, "n/a" }'
  fi
}

# Does this plotmira-convert take -j (threads) for a single file? Until banded rendering landed it
# refused it; then it draws on one thread anyway, and that one run stands for both rows.
threads_note=""
probe_in="$work/probe.svg"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>\n' > "$probe_in"
single_j=1
"$convert_bin" -j 1 "$probe_in" "$work/probe.png" > /dev/null 2>&1 || single_j=0
if ((single_j == 0)); then
  threads_note="this plotmira-convert refuses -j for a single file: it draws on one thread,"
  threads_note+=" so its one run is reported for both rows"
fi

declare -A same_run=()  # KEY_A:KEY_B -> 1 when both rows are one run: no ratio between them
# ours KIND INPUT OUTPUT_PREFIX SIZE: plotmira-convert on one thread and on every core.
ours() {
  local kind="$1" input="$2" out="$3" size="$4"
  if ((single_j)); then
    measure "$kind-one" "$out-1.png" "$convert_bin" -j 1 -s "$size" "$input" "$out-1.png"
    measure "$kind-all" "$out-all.png" "$convert_bin" -s "$size" "$input" "$out-all.png"
  else
    measure "$kind-one" "$out-1.png" "$convert_bin" -s "$size" "$input" "$out-1.png"
    median[$kind-all]="${median[$kind-one]:-}"
    best[$kind-all]="${best[$kind-one]:-}"
    cpu[$kind-all]="${cpu[$kind-one]:-}"
    shape[$kind-all]="${shape[$kind-one]:-}"
    same_run[$kind-one:$kind-all]=1
    [[ -z "${skip_reason[$kind-one]:-}" ]] || skip_reason[$kind-all]="${skip_reason[$kind-one]}"
  fi
}

# ---- WMF ---------------------------------------------------------------------------------------
wmf="$work/big.wmf"
"$wmf_bench" --write "$wmf"
svg="$work/big.svg"
"$svg_bench" --write "$svg"

echo "Plotmira peers benchmark on $cores cores: wall time, the median of $runs runs after one" \
  "warm-up (the best and the CPU time in brackets), timed by $timer"
echo "plotmira-convert: $convert_bin"
# Other work on the machine shows in the wall times (the CPU times hold better): say how much.
load_before="$(cut -d' ' -f1-3 /proc/loadavg 2> /dev/null || echo unknown)"
echo "load average at the start: $load_before"
[[ -z "$threads_note" ]] || echo "note: $threads_note"
echo

fontmap="$work/Fontmap"
if command -v fc-match > /dev/null; then bash "$root/scripts/libwmf-fontmap.sh" > "$fontmap"; fi
fontmap_opt=()
[[ -s "$fontmap" ]] && fontmap_opt=(--wmf-gs-fontmap="$fontmap")

echo "WMF: $wmf, $(stat -c %s "$wmf") bytes, 60,000 filled polygons and 2,000 texts -> PNG 1024 x 1024"
ours wmf "$wmf" "$work/wmf-ours" 1024x1024
if [[ -z "${skip_reason[wmf2gd]:-}" ]]; then
  measure wmf2gd "$work/wmf-wmf2gd.png" wmf2gd "${fontmap_opt[@]}" --maxwidth=1024 \
    --maxheight=1024 --maxsize -o "$work/wmf-wmf2gd.png" "$wmf"
fi
if [[ -z "${skip_reason[wmf2eps]:-}" ]]; then
  measure wmf2eps "$work/wmf-wmf2eps.eps" wmf2eps "${fontmap_opt[@]}" -o "$work/wmf-wmf2eps.eps" \
    "$wmf"
fi
measure wmf-direct "$work/wmf-direct.png" "$wmf_bench" --direct "$work/wmf-direct.png"

row wmf-one "plotmira-convert -j 1"
row wmf-all "plotmira-convert ($cores cores)"
row wmf2gd "wmf2gd (libwmf)"
row wmf2eps "wmf2eps (libwmf, EPS: no pixels)"
row wmf-direct "direct cairo calls"
ratio wmf-one wmf2gd "ours 1 thread / wmf2gd"
ratio wmf-all wmf2gd "ours $cores cores / wmf2gd"
ratio wmf-one wmf2eps "ours 1 thread / wmf2eps"
ratio wmf-all wmf2eps "ours $cores cores / wmf2eps"
ratio wmf-one wmf-all "ours 1 thread / ours $cores cores"
ratio wmf-one wmf-direct "ours 1 thread / direct cairo"
echo

# ---- SVG ---------------------------------------------------------------------------------------
echo "SVG: $svg, $(stat -c %s "$svg") bytes, 20,000 stroked cubic paths and 20,000 rects -> PNG 1280 x 1024"
ours svg "$svg" "$work/svg-ours" 1280x1024
if [[ -z "${skip_reason[rsvg-convert]:-}" ]]; then
  measure rsvg-convert "$work/svg-rsvg.png" rsvg-convert -w 1280 -h 1024 -o "$work/svg-rsvg.png" "$svg"
fi
if [[ -z "${skip_reason[resvg]:-}" ]]; then
  measure resvg "$work/svg-resvg.png" node "$resvg_dir/render.js" "$svg" \
    "$work/svg-resvg.png" 1280
fi
measure svg-direct "$work/svg-direct.png" "$svg_bench" --direct "$work/svg-direct.png"

row svg-one "plotmira-convert -j 1"
row svg-all "plotmira-convert ($cores cores)"
row rsvg-convert "rsvg-convert (librsvg)"
row resvg "resvg (@resvg/resvg-js on node)"
row svg-direct "direct cairo calls"
ratio svg-one rsvg-convert "ours 1 thread / rsvg-convert"
ratio svg-all rsvg-convert "ours $cores cores / rsvg-convert"
ratio svg-one resvg "ours 1 thread / resvg"
ratio svg-all resvg "ours $cores cores / resvg"
ratio svg-one svg-all "ours 1 thread / ours $cores cores"
ratio svg-one svg-direct "ours 1 thread / direct cairo"
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg 2> /dev/null || echo unknown)"
echo "ratio below 1: the first is faster. Pictures and files in $work"
