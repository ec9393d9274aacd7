#!/usr/bin/env bash
# Installs what the build needs, builds the release preset and starts the game: in a window when
# a display is there, else in the console.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "slammed: a display is set; opening the window (slammed-desktop)"
  cmake --build --preset release --target slammed-desktop
  exec ./build/release/src/desktop/slammed-desktop "$@"
fi
echo "slammed: no display (DISPLAY and WAYLAND_DISPLAY unset); playing in the console (slammed)"
cmake --build --preset release --target slammed
exec ./build/release/src/app/slammed "$@"
