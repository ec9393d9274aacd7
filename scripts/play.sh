#!/usr/bin/env bash
# Installs what the build needs, builds the release preset and starts the console game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target slammed
exec ./build/release/src/app/slammed "$@"
