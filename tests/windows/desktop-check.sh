#!/usr/bin/env bash
# The desktop check of the Windows zip: unpacked into a fresh folder with a fresh wine
# prefix, quintaro.exe is started on a private X server, a player is added, a whole turn
# is played from the keyboard with xdotool, and a screenshot is taken at the end
# (build/windows/desktop-check.png) for a person to look at. It checks what it can read
# from outside: the data folder made at the first start with the player in its roster,
# the main window's size (the Linux build's), one game per data folder (a second start
# ends with 0 and leaves one window) and --version's exit code.
#
#   tests/windows/desktop-check.sh ZIP [SCREENSHOT]
set -euo pipefail

zip=$(realpath "$1")
shot=${2:-$(dirname "$zip")/desktop-check.png}
work=$(mktemp -d "${TMPDIR:-/tmp}/quintaro-desktop.XXXXXX")
xvfb_pid=
wm_pid=
cleanup() {
    WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "desktop check: $*" >&2
    [ -f "$work/last.png" ] && cp "$work/last.png" "$shot"
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local limit=$1
    shift
    local until=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $until ] || return 1
        sleep 0.2
    done
}

(cd "$work" && unzip -q "$zip")
game=$(ls -d "$work"/quintaro-*-windows-x86_64)
[ -f "$game/quintaro.exe" ] || fail "no quintaro.exe in the zip"

# A private X server on a free display.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 display <&3 || fail "Xvfb did not start"
export DISPLAY=":$display"
# A window manager gives the windows their frames and the keyboard's focus, as a desktop
# does.
openbox >/dev/null 2>&1 &
wm_pid=$!
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
wineserver -w

appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Quintaro"
[ ! -e "$appdata" ] || fail "the fresh prefix already has $appdata"

wine "$game/quintaro.exe" --version >/dev/null 2>&1 &
version_pid=$!
wait_for 30 xdotool search --onlyvisible --name '^Quintaro$' || fail "--version shows no box"
sleep 0.5
xdotool key Return
wait "$version_pid" || fail "--version ended with $?"

(cd "$work" && wine "$game/quintaro.exe" >"$work/game.log" 2>&1) &
game_pid=$!
wait_for 60 xdotool search --onlyvisible --name '^Quintaro$' || fail "no window named Quintaro"
main=$(xdotool search --onlyvisible --name '^Quintaro$' | head -n 1)
[ -f "$appdata/PlayRec.inf" ] || fail "no roster in $appdata"
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window: ${WIDTH}x${HEIGHT}"
# The Linux build's width: the dice panel, the card and their margins.
[ "$WIDTH" = 384 ] || fail "the main window is $WIDTH pixels wide, not the Linux build's 384"
xdotool windowactivate --sync "$main"

snap() { import -window root "$work/last.png"; }
press() {
    xdotool key --delay 80 "$@"
    sleep 0.3
}

# Clicks at x y in a window's own coordinates.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.4
}
# The places are the Linux build's (tests/common/ControlTable.h), below a menu bar.
# The window is the menu bar over the Linux build's 478 pixels of dice and card.
bar=$((HEIGHT - 478))
[ "$bar" -gt 0 ] || fail "the main window is ${HEIGHT} pixels high, less than its controls"

# File, New Game: the Players dialog.
click "$main" 16 $((bar / 2))
click "$main" 40 $((bar + 12))
wait_for 20 xdotool search --onlyvisible --name '^Players$' || { snap; fail "no Players dialog"; }
players=$(xdotool search --onlyvisible --name '^Players$' | head -n 1)
# The name box, "Add Name To List", the name in the list, "Done".
click "$players" 90 19
xdotool type --delay 60 Anna
click "$players" 64 42
wait_for 10 grep -q Anna "$appdata/PlayRec.inf" || { snap; fail "Anna is not in the roster"; }
click "$players" 60 82
click "$players" 88 351
wait_for 20 sh -c "! xdotool search --onlyvisible --name '^Players\$'" || { snap; fail "the dialog stays open"; }

# The turn: Roll 1, PickUp, Roll 2, PickUp, Roll 3 on the Roll button, then the grid's
# first row of the card (below the name row), Enter.
for _ in 1 2 3 4 5; do
    click "$main" 96 $((bar + 8 + 417))
done
click "$main" 280 $((bar + 8 + 36))
xdotool key Return
sleep 2.5
# The game's error box has the game's title: one window of that title is the game alone.
[ "$(xdotool search --onlyvisible --name '^Quintaro$' | wc -l)" = 1 ] ||
    { snap; fail "a box is open after the turn"; }
snap
cp "$work/last.png" "$shot"
# A second start in the same data folder brings the first to the front and ends with 0.
wine "$game/quintaro.exe" >/dev/null 2>&1 || fail "the second start ended with $?"
[ "$(xdotool search --onlyvisible --name '^Quintaro$' | wc -l)" = 1 ] ||
    fail "a second game window is open"

kill "$game_pid" 2>/dev/null || true
WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true

# Without face1.bmp anywhere: the runtime error box, and exit code 217.
mv "$game/face1.bmp" "$work/face1.bmp"
set +e
wine "$game/quintaro.exe" >/dev/null 2>&1 &
broken_pid=$!
wait_for 60 xdotool search --onlyvisible --name '^Error$' || fail "no runtime error box"
xdotool key Return
wait "$broken_pid"
code=$?
set -e
[ "$code" = 217 ] || fail "a start without faces ended with $code, not 217"
mv "$work/face1.bmp" "$game/face1.bmp"

# A file where the data folder belongs: a box that names it, and exit code 1.
rm -rf "$appdata"
echo in-the-way >"$appdata"
set +e
wine "$game/quintaro.exe" >/dev/null 2>&1 &
blocked_pid=$!
wait_for 60 xdotool search --onlyvisible --name '^Quintaro$' || fail "no box for the data folder"
xdotool key Return
wait "$blocked_pid"
code=$?
set -e
[ "$code" = 1 ] || fail "a start without its data folder ended with $code, not 1"
echo "desktop check: passed; screenshot in $shot"
