#!/usr/bin/env bash
# Makes docs/window-idle.png, docs/window-running.png and docs/window-complete.png:
# the window on a virtual X server, with a run over an in-memory portal.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${KELMORA_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target kelmora-screenshots kelmora_postal_db
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 640x480x24" \
    "$BUILD_DIR/bin/kelmora-screenshots" "$PWD/docs"
