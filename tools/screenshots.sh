#!/usr/bin/env bash
# The README's pictures: runs the README's command (the demo game, then the
# editor on it) under its own Xvfb screen of 1920 x 1080, opens shapes.vga in
# the shape browser and a shape's information window, and saves
#   docs/main-window.png   the main window with the shape browser
#   docs/shape-window.png  the shape-information window
# at their default sizes. Needs a built tree, Xvfb, xdotool, xwd and python3
# (apt-get install xvfb xdotool x11-apps python3).
#   bash tools/screenshots.sh [build-folder] [display]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
display=${2:-:$((100 + RANDOM % 100))}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
sleep 1

# The README's command, in a folder of its own so that no remembered window
# size of an earlier run applies.
cd "$work"
"$build/tools/zorel_gamegen" demo "$build/data" >/dev/null
"$build/zorel_studio" -p -c demo/zorel.cfg >studio.log 2>&1 &
pids+=($!)
main=$(xdotool search --sync --name '^Zorel Studio' | head -1)
sleep 2

# shapes.vga, the patch folder's own, is the first row of the file list.
xdotool mousemove 60 300 click 1
sleep 0.5
xdotool key Home Down
sleep 2
# The tree in the first rows of objects: selected, and its information.
xdotool mousemove 888 185 click --repeat 2 --delay 80 1
shape=$(xdotool search --sync --name '^Shape information' | head -1)
xdotool windowmove "$shape" 1200 0
xdotool mousemove 1919 1079
sleep 2

# One window as a PNG: its pixels through xwd, written by python3.
save() {
  xwd -silent -id "$1" >"$work/window.xwd"
  python3 - "$work/window.xwd" "$2" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
head = struct.unpack('>25I', data[:100])
size, width, height, order, per_line, colours = head[0], head[4], head[5], head[7], head[12], head[19]
start = size + 12 * colours
rows = []
for y in range(height):
    line = data[start + y * per_line:start + y * per_line + 4 * width]
    row = bytearray(b'\0')
    for x in range(width):
        b, g, r = (line[4 * x], line[4 * x + 1], line[4 * x + 2]) if order == 0 else \
                  (line[4 * x + 3], line[4 * x + 2], line[4 * x + 1])
        row += bytes((r, g, b))
    rows.append(bytes(row))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
EOF
}
mkdir -p "$top/docs"
save "$main" "$top/docs/main-window.png"
save "$shape" "$top/docs/shape-window.png"
echo "screenshots: wrote $top/docs/main-window.png and $top/docs/shape-window.png"
