#!/usr/bin/env bash
# Makes the README's pictures of the window in docs/: window-idle.png,
# window-running.png (every result page on), window-complete.png (the completion
# question with pages that could not be read), window-resume.png (the question
# when the chosen file is one of ours), window-dark.png (a dark theme) and
# window-scale2.png (scale factor 2), window-large.png and save-dialog-large.png
# (scale factor 2 and an 18 pt font), window-cooldown.png, window-missing.png and
# window-after.png (a run through a cool-down that ends with pages missing),
# in the Japanese locale on a virtual X server with a real window manager, with a
# run over an in-memory portal.
#
# Needs, besides the build's packages: xvfb and openbox (apt-get install xvfb openbox),
# and Qt's SVG icon engine (libqt6svg6) for the window's icon.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${KELMORA_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target kelmora-screenshots kelmora_postal_db
export LANG=ja_JP.UTF-8 LANGUAGE=ja QT_QPA_PLATFORM=xcb
tool="$BUILD_DIR/bin/kelmora-screenshots"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    openbox & wm=$!
    sleep 1
    status=0
    "$1" "$2" || status=1
    "$1" "$2" dark || status=1
    QT_SCALE_FACTOR=2 "$1" "$2" scale2 || status=1
    QT_SCALE_FACTOR=2 "$1" "$2" large || status=1
    "$1" "$2" cooldown || status=1
    kill $wm
    exit $status
' take "$tool" "$PWD/docs"
