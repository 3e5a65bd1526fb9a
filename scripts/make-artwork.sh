#!/usr/bin/env bash
# Draws the window's pictures and the program icon with ImageMagick into
# resources/artwork/. The results are kept in the repository, so a build does
# not need ImageMagick; run this again only to change the artwork.
# Usage: scripts/make-artwork.sh   (needs the Debian packages imagemagick and fonts-dejavu-core)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/resources/artwork"
mkdir -p "$out"
sans=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
cream='rgb(255,248,225)'
grey='rgb(150,150,150)'
blue='rgb(0,90,200)'
red='rgb(210,20,20)'

# bmp's last argument is the file; the drawing commands come before it.
bmp() {
  local file=${!#}
  convert "${@:1:$#-1}" -type TrueColor -compress none "BMP3:$out/$file"
}

# The three steps, the current one in black bold with a marker.
steps() {   # width height current file
  local width=$1 height=$2 current=$3 file=$4 args=() y=22 n=1
  for step in "Launch update mode" "Start updating" "Completed"; do
    if ((n == current)); then
      args+=(-fill black -font "$bold" -pointsize 11 -draw "circle 14,$((y - 5)) 19,$((y - 5))" -draw "text 28,$y '$step'")
    else
      args+=(-fill "$grey" -font "$sans" -pointsize 12 -draw "circle 14,$((y - 5)) 17,$((y - 5))" -draw "text 28,$y '$step'")
    fi
    y=$((y + height / 3 - 2)); n=$((n + 1))
  done
  bmp -size "${width}x${height}" "xc:$cream" -stroke none -pointsize 12 "${args[@]}" \
    -fill none -stroke "$grey" -draw "line 14,$((22 + 2)) 14,$((22 + 2 * (height / 3 - 2) - 12))" "$file"
}
steps 166 111 1 image2.bmp
steps 166 105 2 image3.bmp
steps 175 113 3 image4.bmp

# A hand pointing down at (x, y): palm, thumb and one finger.
hand() {
  local x=$1 y=$2
  draw+=(-fill 'rgb(250,214,180)' -stroke 'rgb(120,80,50)' -strokewidth 1.5
    -draw "roundrectangle $((x - 6)),$((y - 34)) $((x + 6)),$y 5,5"
    -draw "roundrectangle $((x - 14)),$((y - 58)) $((x + 18)),$((y - 28)) 9,9"
    -draw "ellipse $((x - 15)),$((y - 36)) 5,9 0,360")
}

# CTRL key cap, a plus sign and the round blue Update button, each tapped.
draw=(-size 297x145 xc:white -stroke none
  -fill 'rgb(40,40,40)' -draw 'roundrectangle 18,62 108,122 10,10'
  -fill 'rgb(80,80,80)' -draw 'roundrectangle 24,64 102,112 8,8'
  -fill white -font "$bold" -pointsize 22 -draw "text 34,97 'CTRL'"
  -fill black -pointsize 30 -draw "text 124,102 '+'"
  -fill "$blue" -draw 'circle 199,92 199,60'
  -fill white -pointsize 13 -draw "text 175,97 'Update'")
hand 63 62
hand 199 60
bmp "${draw[@]}" image5.bmp

# The warning, white on blue and on red.
warning() {   # colour file
  bmp -size 305x129 "xc:$1" -fill white -font "$bold" -pointsize 17 -gravity center \
    -draw "text 0,-24 'Do not shake the Tablet PC'" -draw "text 0,0 'in updating.'" \
    -draw "text 0,24 'Do not remove the device.'" "$2"
}
warning "$blue" image6.bmp
warning "$red" image7.bmp

# A tablet over its keyboard dock at x, lifted by some pixels.
tablet() {
  local x=$1 lift=$2
  draw+=(-stroke black -strokewidth 1.5
    -fill 'rgb(60,60,60)' -draw "roundrectangle $((x + 10)),110 $((x + 120)),126 4,4"
    -fill 'rgb(120,120,120)' -draw "rectangle $((x + 20)),113 $((x + 110)),120"
    -fill 'rgb(30,30,30)' -draw "roundrectangle $((x + 18)),$((40 - lift)) $((x + 112)),$((108 - lift)) 6,6"
    -stroke none -fill 'rgb(120,190,255)' -draw "rectangle $((x + 24)),$((46 - lift)) $((x + 106)),$((102 - lift))")
}

# The tablet lifted off its dock, an arrow, and the tablet set back onto it.
draw=(-size 305x153 xc:white)
tablet 0 28
tablet 175 0
draw+=(-stroke none -fill "$red" -draw 'polygon 138,70 158,70 158,60 174,78 158,96 158,86 138,86'
  -font "$bold" -pointsize 13 -draw "text 14,146 'Lift the tablet off'" -draw "text 180,146 'and set it back'")
bmp "${draw[@]}" image8.bmp

# The logo (kept as JPEG, decoded by the system's imaging component).
convert -size 144x72 "xc:$blue" -fill white -font "$bold" -pointsize 30 -gravity center \
  -draw "text 0,-6 'NUV'" -pointsize 11 -font "$sans" -draw "text 0,22 'sensor hub flasher'" \
  -quality 90 "$out/image1.jpg"

# The program icon: a chip with a downward arrow, in the sizes Windows picks from.
convert -size 256x256 xc:none -fill 'rgb(40,40,40)' -draw 'roundrectangle 40,40 216,216 18,18' \
  -stroke 'rgb(40,40,40)' -strokewidth 14 \
  -draw 'line 20,80 236,80' -draw 'line 20,128 236,128' -draw 'line 20,176 236,176' \
  -draw 'line 80,20 80,236' -draw 'line 128,20 128,236' -draw 'line 176,20 176,236' \
  -stroke none -fill 'rgb(40,40,40)' -draw 'roundrectangle 48,48 208,208 14,14' \
  -fill "$blue" -draw 'polygon 104,64 152,64 152,128 184,128 128,192 72,128 104,128' \
  -define icon:auto-resize=48,32,16 "$out/program.ico"
echo "artwork written to $out"
