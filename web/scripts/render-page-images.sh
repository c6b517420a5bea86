#!/bin/sh
# Renders the pictures of the splash, home and web-links pages from their SVG sources
# (librsvg). Run by hand after changing a source; the PNGs are committed.
set -e
cd "$(dirname "$0")/../src/assets/images"
rsvg-convert -w 619 -h 480 source/splash-varno.svg -o ../../../public/images/splash-varno.png
rsvg-convert -w 960 -h 640 source/home_illustrator.svg -o home_illustrator.png
mkdir -p links
for name in portal rumah-belajar youtube noravel meeting; do
  rsvg-convert -w 480 -h 300 "source/links/$name.svg" -o "links/$name.png"
done
