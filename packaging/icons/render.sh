#!/usr/bin/env bash
# Remakes the PNG icons from quorvel.svg (rsvg-convert, Debian's librsvg2-bin). The PNGs are
# committed so a build needs no SVG renderer; run this after editing the SVG and commit both.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" quorvel.svg -o "quorvel-$size.png"
done
