#!/usr/bin/env bash
# Runs a Windows test program under wine: CTest's emulator for the windows preset
# (CMAKE_CROSSCOMPILING_EMULATOR).
set -euo pipefail
# Wine hands a Windows program no variable of the environment whose name begins with
# QT_ (QT_QPA_PLATFORM, QT_SCALE_FACTOR); it hands on WINE<name> as <name>.
for name in $(compgen -e); do
    case "$name" in
    QT_*) export "WINE$name=${!name}" ;;
    esac
done
# A Qt program under wine has no console window, so Qt would send its messages and a
# test's log to the debugger instead of stdout and stderr.
export WINEQT_FORCE_STDERR_LOGGING=1
exec wine "$@"
