# shellcheck shell=bash
# The services the Windows tests run against: sourced by tools/test, not run by itself.
#
# Every start_* function registers the function that stops what it started, by the ids it
# started; stop_services runs those in reverse order (tools/test calls it from its EXIT
# trap). A further service is one more start_/stop_ pair that appends to LUMISECT_STOPS.
#
# Needs LUMISECT_WINEPREFIX: the private prefix of the build (tools/wine-prefix makes it).

LUMISECT_STOPS=()

stop_services() {
    local i
    for ((i = ${#LUMISECT_STOPS[@]} - 1; i >= 0; i--)); do
        "${LUMISECT_STOPS[i]}" || true
    done
    LUMISECT_STOPS=()
}

# Runs a wine tool in our private prefix, never in anybody's own.
in_prefix() {
    WINEPREFIX=$LUMISECT_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

# A persistent wineserver for the prefix, already past its first launch.
LUMISECT_WINESERVER_STARTED=
start_wineserver() {
    if [[ -n $LUMISECT_WINESERVER_STARTED ]]; then
        return 0
    fi
    in_prefix wineserver -p
    LUMISECT_WINESERVER_STARTED=1
    LUMISECT_STOPS+=(stop_wineserver)
    # The first wine launch after wineserver starts hands its stdin, stdout and stderr on to
    # wine's background services (services.exe, winedevice.exe, ...), which stay as long as
    # wineserver does. Whoever reads that launch's output - ctest, gtest_discover_tests,
    # execute_process - would wait for them to end, with a persistent server for ever. So
    # the first launch is this one, whose output nobody reads; every later launch starts
    # in a tenth of a second and closes its pipes when it ends.
    in_prefix wine cmd /c exit 0 </dev/null >/dev/null 2>&1
}

stop_wineserver() {
    in_prefix wineserver -k 2>/dev/null || true
    in_prefix wineserver -w
    LUMISECT_WINESERVER_STARTED=
}

# An X server for the windows of the program under test, on a display number nobody uses.
# Exports DISPLAY.
LUMISECT_XVFB_PID=
start_xvfb() {
    local log=$1 display
    if [[ -n $LUMISECT_XVFB_PID ]]; then
        return 0 # ours is running already
    fi
    for display in $(seq 90 189); do
        if [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; then
            continue
        fi
        Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$log" 2>&1 &
        LUMISECT_XVFB_PID=$!
        # Ready in about a tenth of a second. If it dies instead, somebody else took the
        # number between our check and its start: try the next one.
        for _ in $(seq 100); do
            if ! kill -0 "$LUMISECT_XVFB_PID" 2>/dev/null; then
                break
            fi
            if xdpyinfo -display ":$display" >/dev/null 2>&1; then
                LUMISECT_STOPS+=(stop_xvfb)
                export DISPLAY=:$display
                return 0
            fi
            sleep 0.05
        done
        stop_xvfb
    done
    echo "start_xvfb: found no display number to start Xvfb on; see $log" >&2
    return 1
}

stop_xvfb() {
    if [[ -n $LUMISECT_XVFB_PID ]]; then
        kill "$LUMISECT_XVFB_PID" 2>/dev/null || true
        wait "$LUMISECT_XVFB_PID" 2>/dev/null || true
        LUMISECT_XVFB_PID=
    fi
    unset DISPLAY
}

# CUPS with a cups-pdf queue "PDF" as the default printer, for the printing tests: wine
# prints through it, and the PDFs land in the folder given. cups-pdf has one configuration
# file, /etc/cups/cups-pdf.conf; its Out line is pointed at the folder, and the file as it
# was is kept beside it until stop_cupsd puts it back (a copy left by a run that died is
# the original, and is put back then too). Runs as root, or through sudo.
LUMISECT_CUPSD_PID=
LUMISECT_CUPS_PDF_CONF=/etc/cups/cups-pdf.conf
LUMISECT_CUPS_PDF_SAVED=/etc/cups/cups-pdf.conf.lumisect-saved
as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    else
        sudo "$@"
    fi
}

start_cupsd() {
    local out=$1
    if [[ -n $LUMISECT_CUPSD_PID ]]; then
        return 0
    fi
    mkdir -p "$out"
    if [[ ! -f $LUMISECT_CUPS_PDF_SAVED ]]; then
        as_root cp -p "$LUMISECT_CUPS_PDF_CONF" "$LUMISECT_CUPS_PDF_SAVED" || return 1
    fi
    LUMISECT_STOPS+=(stop_cupsd)
    as_root sed -i -e '/^Out[[:space:]]/d' -e "\$a Out $out" "$LUMISECT_CUPS_PDF_CONF" || return 1

    # A scheduler somebody else started is used as it is, and left running.
    if ! lpstat -r 2>/dev/null | grep -q "is running"; then
        # Started here, not through a function in a subshell, so that $! is cupsd (or
        # the sudo that runs it and hands it the signal that stops it).
        if [[ $(id -u) -eq 0 ]]; then
            cupsd -f </dev/null >"$out/../cupsd.log" 2>&1 &
        else
            sudo cupsd -f </dev/null >"$out/../cupsd.log" 2>&1 &
        fi
        LUMISECT_CUPSD_PID=$!
        local ready=
        for _ in $(seq 100); do
            if ! kill -0 "$LUMISECT_CUPSD_PID" 2>/dev/null; then
                break
            fi
            if lpstat -r 2>/dev/null | grep -q "is running"; then
                ready=1
                break
            fi
            sleep 0.05
        done
        if [[ -z $ready ]]; then
            echo "start_cupsd: cupsd did not start; see $out/../cupsd.log" >&2
            return 1
        fi
    fi
    # cups-pdf's installer cannot make its queue while no scheduler runs, so it is made here.
    as_root lpadmin -p PDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
        2>/dev/null || return 1
    as_root lpadmin -d PDF || return 1
}

stop_cupsd() {
    if [[ -n $LUMISECT_CUPSD_PID ]]; then
        as_root kill "$LUMISECT_CUPSD_PID" 2>/dev/null || kill "$LUMISECT_CUPSD_PID" 2>/dev/null ||
            true
        wait "$LUMISECT_CUPSD_PID" 2>/dev/null || true
        LUMISECT_CUPSD_PID=
    fi
    if [[ -f $LUMISECT_CUPS_PDF_SAVED ]]; then
        as_root mv -f "$LUMISECT_CUPS_PDF_SAVED" "$LUMISECT_CUPS_PDF_CONF"
    fi
}
