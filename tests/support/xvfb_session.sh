# Sourced by the scripts that run the game in a real window: a work directory, an X server of
# their own on a free display (xvfb_screen, 1600x1200x24 unless set), optionally a window
# manager, and cleanup of the game (game_pid), the window manager, the server and the
# directory at exit. The sourcing script defines fail "message" and sets work_name first.

work=$(mktemp -d "/tmp/${work_name}.XXXXXX")
xvfb_pid=
game_pid=
window_manager_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
    [ -n "$window_manager_pid" ] && kill "$window_manager_pid" 2>/dev/null &&
        wait "$window_manager_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb on the first free display and exports DISPLAY for it.
start_xvfb() {
    exec 5>"$work/display"
    Xvfb -displayfd 5 -screen 0 "${xvfb_screen:-1600x1200x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 5>&-
    for ((i = 0; i < 100; i++)); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb gave no display number"
    export DISPLAY=":$(head -n1 "$work/display")"
}

# Starts openbox on the display (full screen needs a window manager) and waits until it has
# taken over the screen.
start_window_manager() {
    openbox --sm-disable --config-file /dev/null >"$work/openbox.log" 2>&1 &
    window_manager_pid=$!
    for ((i = 0; i < 100; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$window_manager_pid" 2>/dev/null || fail "openbox did not start: $(cat "$work/openbox.log")"
        sleep 0.1
    done
    fail "openbox did not take over the screen"
}
