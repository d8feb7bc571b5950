#!/usr/bin/env bash
# End-to-end check of the viewer under a virtual X server: started on a
# drawing, its window must show the drawing's pixels; Ctrl+Q must end it with
# return code 0, and so must SIGTERM. The bundled WMF and DR2D samples, where
# present, must fill the view. The drawing re-fits when the window is
# resized and keeps its proportions; at 400 % its edges are sharp; Page Down
# goes to the next file; a file that changes on disk is reloaded; saving
# never replaces a file on two presses of Return; the open dialog remembers
# the last folder and file without an error; transparent parts show a
# checkerboard whatever the theme; quitting during a long render, or while
# a FIFO is being opened, takes under a second.
# Exit 77 means skipped.
# Usage: e2e_viewer.sh PLOTMIRA SOURCE_DIR WORK_DIR
set -uo pipefail

plotmira=$(realpath "$1")
source_dir=$2
work=$(realpath -m "$3")

if [[ "${PLOTMIRA_E2E_INSIDE_X:-}" != 1 ]]; then
  for tool in xvfb-run xdotool import convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  mkdir -p "$work"
  PLOTMIRA_E2E_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$0" "$plotmira" "$source_dir" "$work"
fi

export GDK_BACKEND=x11 GSK_RENDERER=cairo NO_AT_BRIDGE=1 GTK_A11Y=none
export GSETTINGS_BACKEND=memory DBUS_SESSION_BUS_ADDRESS=disabled:
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# A placeable WMF, 1000 x 1000 units: a rectangle filled with rgb(220, 30, 30)
# over the middle 80 % of each axis, outlined in dark blue. The pen and brush
# are selected after they are made, so that players with and without an
# object table draw the same.
fixture=$work/fixture.wmf
{
  printf '\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00\xe8\x03\xe8\x03\xa0\x05\x00\x00\x00\x00\xb1\x52'
  printf '\x01\x00\x09\x00\x00\x03\x2f\x00\x00\x00\x02\x00\x08\x00\x00\x00\x00\x00'
  printf '\x05\x00\x00\x00\x0c\x02\xe8\x03\xe8\x03'                  # SETWINDOWEXT 1000 x 1000
  printf '\x08\x00\x00\x00\xfa\x02\x00\x00\x0a\x00\x00\x00\x20\x20\x80\x00'  # CREATEPENINDIRECT
  printf '\x04\x00\x00\x00\x2d\x01\x00\x00'                          # SELECTOBJECT 0
  printf '\x07\x00\x00\x00\xfc\x02\x00\x00\xdc\x1e\x1e\x00\x00\x00'  # CREATEBRUSHINDIRECT
  printf '\x04\x00\x00\x00\x2d\x01\x01\x00'                          # SELECTOBJECT 1
  printf '\x07\x00\x00\x00\x1b\x04\x84\x03\x84\x03\x64\x00\x64\x00'  # RECTANGLE 100..900
  printf '\x03\x00\x00\x00\x00\x00'                                  # EOF
} >"$fixture"

# The same with a filled green circle (ELLIPSE 100..900) instead.
circle=$work/circle.wmf
{
  head -c 22 "$fixture"
  printf '\x01\x00\x09\x00\x00\x03\x2f\x00\x00\x00\x02\x00\x08\x00\x00\x00\x00\x00'
  printf '\x05\x00\x00\x00\x0c\x02\xe8\x03\xe8\x03'
  printf '\x08\x00\x00\x00\xfa\x02\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00'  # null pen
  printf '\x04\x00\x00\x00\x2d\x01\x00\x00'
  printf '\x07\x00\x00\x00\xfc\x02\x00\x00\x1e\xa0\x3c\x00\x00\x00'  # rgb(30, 160, 60)
  printf '\x04\x00\x00\x00\x2d\x01\x01\x00'
  printf '\x07\x00\x00\x00\x18\x04\x84\x03\x84\x03\x64\x00\x64\x00'  # ELLIPSE
  printf '\x03\x00\x00\x00\x00\x00'
} >"$circle"

# A drawing that takes seconds to render: the fixture's pen and brush, then
# 2^17 copies of one 24-point star (POLYGON), no end record.
big=$work/big.wmf
star=$work/star.rec
printf "$(awk 'BEGIN {
  pi = 3.14159265358979
  printf "\\x34\\x00\\x00\\x00\\x24\\x03\\x18\\x00"
  for (k = 0; k < 24; k++) {
    r = (k % 2) ? 180 : 400
    x = int(500 + r * cos(k * pi / 12)); y = int(500 + r * sin(k * pi / 12))
    printf "\\x%02x\\x%02x\\x%02x\\x%02x", x % 256, int(x / 256), y % 256, int(y / 256)
  }
}')" >"$star"
for _ in $(seq 17); do cat "$star" "$star" >"$star.2" && mv "$star.2" "$star"; done
{ head -c $((22 + 18 + 10 + 16 + 8 + 14 + 8)) "$fixture"; cat "$star"; } >"$big"
rm -f "$star"

pid=
start_viewer() {
  "$plotmira" "$@" >"$work/viewer.log" 2>&1 &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name 'Plotmira$' | head -n 1)
  [[ -n "$window" ]] || fail "no window titled Plotmira appeared"
}

# Waits for the viewer to end; sets rc to its return code.
rc=
wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "the viewer did not end"
  fi
  wait "$pid"
  rc=$?
}

# Number of pixels of the window's picture within 10 % of the fill colour.
red_pixels() {
  convert "$1" -alpha off -fuzz 10% -fill black +opaque 'rgb(220,30,30)' \
    -fill white -opaque 'rgb(220,30,30)' -colorspace Gray -format '%[fx:round(mean*w*h)]' info:
}

# Pixels of the picture within 10 % of a colour.
colour_pixels() {
  convert "$1" -alpha off -fuzz 10% -fill black +opaque "$2" \
    -fill white -opaque "$2" -colorspace Gray -format '%[fx:round(mean*w*h)]' info:
}

# The box of the pixels within 10 % of a colour: "width height x y".
ink_box() {
  convert "$1" -alpha off -fuzz 10% -fill black +opaque "$2" -fill white -opaque "$2" \
    -trim -format '%w %h %X %Y' info: | tr -d '+'
}

# Screenshots until the command given succeeds on one (at most 15 s).
shot_until() {
  local shot=$1
  shift
  for _ in $(seq 75); do
    import -window "$window" "$shot" 2>/dev/null && "$@" "$shot" && return 0
    sleep 0.2
  done
  return 1
}

key() {
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers "$@"
}

# Windows the viewer has on the screen (its main window, dialogs).
viewer_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

# Ends the viewer with Ctrl+Q and checks it ends with return code 0 within a
# second; $1 says when.
quit_within_a_second() {
  key ctrl+q
  local start end
  start=$(date +%s%N)
  wait_exit
  end=$(date +%s%N)
  [[ "$rc" == 0 ]] || fail "$1: return code $rc"
  local ms=$(((end - start) / 1000000))
  ((ms < 1000)) || fail "$1: the viewer took $ms ms to quit"
  echo "$1: quit in $ms ms"
}

"$plotmira" --version | grep -q '^Plotmira 1\.35' || fail "--version does not name 1.35"

# 1. An empty view (no argument): nothing to save or print, so "Save as
# PNG..." and Ctrl+P open no dialog; it ends cleanly on SIGTERM.
start_viewer
sleep 1
empty=$work/empty.png
import -window "$window" "$empty" || fail "no screenshot of the empty view"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH - 80)) $((Y + HEIGHT - 39)) click 1
key ctrl+p
sleep 1.5
(($(viewer_windows) == 1)) || fail "with nothing shown, saving or printing opened a dialog"
kill -TERM "$pid"
wait_exit
[[ "$rc" == 0 ]] || fail "SIGTERM: return code $rc"

# 2. The drawing named on the command line is shown once the window is up.
start_viewer "$fixture"
shot=$work/viewer.png
count=0
for _ in $(seq 150); do
  import -window "$window" "$shot" 2>/dev/null && count=$(red_pixels "$shot")
  # The view is 640 x 480 by default; the square drawing is fitted to
  # 480 x 480, its fill to 384 x 384 less the outline.
  ((count > 120000)) && break
  sleep 0.2
done
((count > 120000)) || fail "the view shows $count pixels of the drawing (log: $(cat "$work/viewer.log"))"
echo "the view shows $count pixels of the drawing"

# 3. Ctrl+Q quits with return code 0.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+q
wait_exit
[[ "$rc" == 0 ]] || fail "Ctrl+Q: return code $rc"

# 4. The bundled samples that are drawn fill the view: most of its pixels
# differ from the empty view's.
for sample in "$source_dir"/samples/sample.wmf "$source_dir"/samples/sample.dr2d; do
  [[ -f "$sample" ]] || continue
  start_viewer "$sample"
  shot=$work/$(basename "$sample").png
  changed=0
  for _ in $(seq 150); do
    if import -window "$window" "$shot" 2>/dev/null; then
      changed=$(compare -metric AE -fuzz 5% "$empty" "$shot" null: 2>&1 | awk '{ printf "%d", $1 }')
    fi
    ((changed > 100000)) && break
    sleep 0.2
  done
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers ctrl+q
  wait_exit
  ((changed > 100000)) || fail "$(basename "$sample"): only $changed pixels differ from the empty view"
  [[ "$rc" == 0 ]] || fail "$(basename "$sample"): return code $rc"
  echo "$(basename "$sample"): $changed pixels differ from the empty view"
done

# 5. Resized, the drawing re-fits; in a wide window a circle stays round.
start_viewer "$fixture"
has_red() { (($(colour_pixels "$1" 'rgb(220,30,30)') > 1000)); }
shot_until "$work/small.png" has_red || fail "the fixture is not shown"
read -r small_w _ <<<"$(ink_box "$work/small.png" 'rgb(220,30,30)')"
xdotool windowsize --sync "$window" 1100 900
grown() { read -r w h _ <<<"$(ink_box "$1" 'rgb(220,30,30)')" && ((w > small_w + 100 && w - h < 4 && h - w < 4)); }
shot_until "$work/large.png" grown || fail "the drawing did not re-fit ($(ink_box "$work/large.png" 'rgb(220,30,30)'), was $small_w wide)"
echo "re-fitted: $small_w -> $(ink_box "$work/large.png" 'rgb(220,30,30)')"

# 6. Ctrl+1 then five steps in: 400 % of the document's own size (1000
# units at 1440 per inch: 66.7 pixels; the fill is 80 % of it). Once the
# render lands, its edges are sharp: along a row through the middle, hardly
# a pixel lies between the fill, the outline and the background.
xdotool windowsize --sync "$window" 700 600
key ctrl+1
for _ in 1 2 3 4 5; do key ctrl+equal; done
sharp() {
  local w h x y
  read -r w h x y <<<"$(ink_box "$1" 'rgb(220,30,30)')"
  ((w > 200 && w < 226)) || return 1
  local between
  between=$(convert "$1" -crop "$((w + 30))x1+$((x - 15))+$((y + h / 2))" -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 {
      r = $3; g = $4; b = $5; near = 0
      split("220 30 30 32 32 128 255 255 255 219 219 219", c, " ")
      for (i = 1; i < 13; i += 3) {
        d = (r - c[i]) ^ 2 + (g - c[i + 1]) ^ 2 + (b - c[i + 2]) ^ 2
        if (d < 1600) near = 1
      }
      if (!near) n++
    } END { print n + 0 }')
  echo "400 %: fill $w x $h, $between pixels between colours" >"$work/sharp.txt"
  ((between <= 6))
}
shot_until "$work/zoom400.png" sharp || fail "not sharp at 400 %: $(cat "$work/sharp.txt" 2>/dev/null)"
cat "$work/sharp.txt"
quit_within_a_second "zoomed"

# 7. Circle in a wide window: its ink box is square.
start_viewer "$circle"
xdotool windowsize --sync "$window" 1200 400
round() { read -r w h _ <<<"$(ink_box "$1" 'rgb(30,160,60)')" && ((w > 150 && w - h < 3 && h - w < 3)); }
shot_until "$work/round.png" round || fail "the circle is not round: $(ink_box "$work/round.png" 'rgb(30,160,60)')"
echo "circle in a wide window: $(ink_box "$work/round.png" 'rgb(30,160,60)')"
quit_within_a_second "circle"

# 8. Two files on the line: Page Down goes to the second.
start_viewer "$fixture" "$circle"
shot_until "$work/first.png" has_red || fail "the first file is not shown"
key Next
has_green() { (($(colour_pixels "$1" 'rgb(30,160,60)') > 1000)); }
shot_until "$work/second.png" has_green || fail "Page Down did not show the next file"
xdotool getwindowname "$window" | grep -q '^circle.wmf' || fail "title: $(xdotool getwindowname "$window")"
echo "Page Down: $(xdotool getwindowname "$window")"
quit_within_a_second "next file"

# 9. The shown file changes on disk: it is reloaded.
cp "$fixture" "$work/changing.wmf"
start_viewer "$work/changing.wmf"
shot_until "$work/before.png" has_red || fail "the file to change is not shown"
cat "$circle" >"$work/changing.wmf"
shot_until "$work/after.png" has_green || fail "the changed file was not reloaded"
echo "reloaded after a change"
quit_within_a_second "reloaded"

# 11. Saving never loses the drawing: "Save as PNG..." proposes van.png, and
# two presses of Return over an existing van.png leave it as it was (the
# replace question defaults to Cancel).
# A folder of its own each run: a van.pdf left by an earlier run would turn
# the "Save as PDF..." below into a replace question.
rm -rf "$work/save"
mkdir -p "$work/save"
cp "$fixture" "$work/save/van.wmf"
cp "$circle" "$work/save/van.png"
cd "$work/save" || fail "no folder to save in"
start_viewer "$work/save/van.wmf"
cd - >/dev/null || exit 1
shot_until "$work/save.png" has_red || fail "the drawing to save is not shown"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH - 80)) $((Y + HEIGHT - 39)) click 1
sleep 1.5
xdotool key Return
sleep 1.5
xdotool key Return
sleep 1.5
cmp -s "$circle" "$work/save/van.png" || fail "two presses of Return replaced van.png"
cmp -s "$fixture" "$work/save/van.wmf" || fail "the drawing itself was changed"
xdotool key Escape
echo "two presses of Return replace nothing"
# "Save as PDF..." proposes van.pdf, which is new: Return writes it.
xdotool mousemove $((X + 80)) $((Y + HEIGHT - 39)) click 1
sleep 1.5
xdotool key Return
for _ in $(seq 50); do
  [[ "$(head -c 5 "$work/save/van.pdf" 2>/dev/null)" == %PDF- ]] && break
  sleep 0.2
done
[[ "$(head -c 5 "$work/save/van.pdf" 2>/dev/null)" == %PDF- ]] || fail "Save as PDF wrote no van.pdf"
cmp -s "$fixture" "$work/save/van.wmf" || fail "saving as PDF changed the drawing"
echo "Save as PDF wrote van.pdf"
quit_within_a_second "saving"

# 12. The open dialog remembers the last folder and file: after b.wmf was
# opened with it (and Page Up has shown a.wmf), it opens again on b.wmf's
# folder with b.wmf selected, so Return opens b.wmf, and it shows no error
# beside it (no other window of the viewer).
rm -rf "$work/open"
mkdir -p "$work/open"
cp "$fixture" "$work/open/a.wmf"
cp "$circle" "$work/open/b.wmf"
cp "$fixture" "$work/open/c.wmf"
open_dialog() {
  key ctrl+o
  timeout 15 xdotool search --sync --onlyvisible --name '^Open vectorgraphic' >/dev/null ||
    fail "$1: no open dialog"
  sleep 1.5  # an error about the folder would be up by now
  (($(viewer_windows) == 2)) || fail "$1: $(viewer_windows) windows of the viewer, not 2"
}
title_is() { [[ "$(xdotool getwindowname "$window")" == "$1 – Plotmira" ]]; }
wait_title() {
  for _ in $(seq 75); do
    title_is "$1" && return 0
    sleep 0.2
  done
  fail "$2: the title is \"$(xdotool getwindowname "$window")\", not $1"
}
start_viewer "$work/open/a.wmf"
wait_title a.wmf "started"
open_dialog "first open"
xdotool key ctrl+l
sleep 0.5
xdotool type "$work/open/b.wmf"
xdotool key Return
wait_title b.wmf "opened in the dialog"
key Prior
wait_title a.wmf "Page Up"
open_dialog "second open"
xdotool key Return
wait_title b.wmf "the second open dialog"
echo "the open dialog remembers b.wmf, without an error"
quit_within_a_second "opening again"

# 13. On a dark theme the drawing's transparent parts still show the light
# checkerboard (white and light grey squares), not the theme's background:
# here the margin around the fixture's rectangle, about 80,000 pixels.
export GTK_THEME=Adwaita:dark
start_viewer "$fixture"
unset GTK_THEME
shot_until "$work/dark.png" has_red || fail "the fixture is not shown on a dark theme"
light=$(colour_pixels "$work/dark.png" 'rgb(219,219,219)')
white=$(colour_pixels "$work/dark.png" 'rgb(255,255,255)')
((light > 20000 && white > 20000)) ||
  fail "dark theme: $light light grey and $white white pixels around the drawing"
echo "dark theme: $light light grey and $white white checkerboard pixels"
quit_within_a_second "dark theme"

# 10. Quitting during a long render, and while a FIFO is being opened.
start_viewer "$big"
sleep 1.5
quit_within_a_second "during a long render"
mkfifo "$work/pipe.wmf"
start_viewer "$work/pipe.wmf"
sleep 1
quit_within_a_second "opening a FIFO"
rm -f "$work/pipe.wmf"

echo "PASS"
