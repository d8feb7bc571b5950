#!/usr/bin/env bash
# Prints a ghostscript-style Fontmap that gives libwmf's tools (wmf2gd, wmf2eps) for each of the
# 35 standard PostScript font names they look up the font file fontconfig picks for that name
# and style, which is what cairo draws with, so that glyphs differ as little as possible.
#   scripts/libwmf-fontmap.sh [SYMBOL_FONT] > Fontmap; wmf2gd --wmf-gs-fontmap=Fontmap ...
# SYMBOL_FONT is a font file in the Symbol encoding (for example StandardSymbolsPS.t1 of the
# fonts-urw-base35 package); without it "Symbol" gets the sans-serif face, a Latin font, and
# libwmf then draws Symbol-font text as Latin letters.
set -euo pipefail
file_for() { fc-match -f '%{file}' "$1"; }
symbol="${1:-$(file_for sans-serif)}"
# PostScript family, the name fontconfig is asked for; faces regular, italic, bold, bold italic.
while read -r family query r i b bi; do
  r="${r#-}"; echo "/$family${r:+-$r} ($(file_for "$query")) ;"
  echo "/$family$i ($(file_for "$query:italic")) ;"
  echo "/$family$b ($(file_for "$query:bold")) ;"
  echo "/$family$bi ($(file_for "$query:bold:italic")) ;"
done <<'TABLE'
Times Times -Roman -Italic -Bold -BoldItalic
Helvetica Helvetica - -Oblique -Bold -BoldOblique
Helvetica-Narrow Helvetica:width=75 - -Oblique -Bold -BoldOblique
Courier Courier - -Oblique -Bold -BoldOblique
AvantGarde AvantGarde -Book -BookOblique -Demi -DemiOblique
Bookman Bookman -Light -LightItalic -Demi -DemiItalic
NewCenturySchlbk NewCenturySchlbk -Roman -Italic -Bold -BoldItalic
Palatino Palatino -Roman -Italic -Bold -BoldItalic
TABLE
echo "/Symbol ($symbol) ;"
echo "/ZapfDingbats ($(file_for sans-serif)) ;"
echo "/ZapfChancery-MediumItalic ($(file_for serif:italic)) ;"
