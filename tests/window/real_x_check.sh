#!/usr/bin/env bash
# Runs the real-X check on a virtual 1280x800 screen with the openbox window
# manager, at scale factor 2, in the Japanese locale. Exit 77 (skipped) only
# when there is no Xvfb; without openbox it runs with no window manager. Like the
# other window tests it gets a session bus of its own: without one, Qt's attempt
# to reach the bus leaves libdbus's error state behind, which LeakSanitizer reports.
set -u
check=$1
bus_config=${2:+--config-file=$2}
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit 77; }
export LANG=ja_JP.UTF-8 LANGUAGE=ja QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2
unset QT_QPA_PLATFORMTHEME
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    if command -v openbox >/dev/null 2>&1; then openbox & wm=$!; sleep 1; fi
    if command -v dbus-run-session >/dev/null 2>&1; then dbus-run-session $2 -- "$1"; else "$1"; fi
    status=$?
    [ -n "${wm:-}" ] && kill "$wm"
    exit $status
' check "$check" "$bus_config"
