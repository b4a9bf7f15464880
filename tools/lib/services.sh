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

# Runs a wine tool in our private prefix, never in anybody's own, without address space
# randomisation, as tools/wine-run starts the tests (see there): wine's background services
# start from the warm-up launch below.
in_prefix() {
    WINEPREFIX=$LUMISECT_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        setarch -R "$@"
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

# A print scheduler of our own with a queue "PDF" as its default printer, for the printing
# tests: wine prints through it, and every job becomes a PDF in the folder given. Nothing of
# the system's CUPS is used or changed: the scheduler has its own configuration, spool,
# state and socket in a fresh folder under /tmp (when we are root its filters run as the
# user lp, who must reach the spool), its error log beside the PDF folder, and in place of
# cups-pdf, which reads /etc/cups/cups-pdf.conf and no other, the backend
# tools/lib/pdf-backend, which finds its folder in the scheduler's own configuration.
# Exports CUPS_SERVER, the socket: lpstat, lpadmin and wine's printing find the scheduler
# by it. Needs no root, and two runs at once each get their own PDFs.
LUMISECT_CUPSD_PID=
LUMISECT_CUPSD_BASE=
LUMISECT_PDF_BACKEND=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pdf-backend

start_cupsd() {
    local out=$1 log base part sbin=/usr/sbin:/sbin
    if [[ -n $LUMISECT_CUPSD_PID ]]; then
        return 0
    fi
    mkdir -p "$out" || return 1
    out=$(cd "$out" && pwd) || return 1
    log=$(dirname "$out")/cupsd.log
    base=$(mktemp -d /tmp/lumisect-cups.XXXXXX) || return 1
    LUMISECT_CUPSD_BASE=$base
    LUMISECT_STOPS+=(stop_cupsd)
    chmod 755 "$base" || return 1
    mkdir -p "$base/etc" "$base/bin/backend" "$base/spool/tmp" "$base/cache" "$base/state" ||
        return 1
    # The system's filters as they are; of the backends only ours, with mode 0700 so that
    # a scheduler running as root runs it as root, free to write where lp may not.
    for part in filter cgi-bin daemon driver monitor notifier; do
        if [[ -d /usr/lib/cups/$part ]]; then
            ln -s "/usr/lib/cups/$part" "$base/bin/$part" || return 1
        fi
    done
    install -m 0700 "$LUMISECT_PDF_BACKEND" "$base/bin/backend/lumisect-pdf" || return 1
    printf 'Out %s\n' "$out" >"$base/etc/pdf-folder.conf" || return 1
    printf '%s\n' \
        "ServerRoot $base/etc" \
        "ServerBin $base/bin" \
        "RequestRoot $base/spool" \
        "TempDir $base/spool/tmp" \
        "CacheDir $base/cache" \
        "StateDir $base/state" \
        "ServerKeychain $base/state/ssl" \
        "CreateSelfSignedCerts no" \
        "DataDir /usr/share/cups" \
        "DocumentRoot /usr/share/cups/doc-root" \
        "ErrorLog $log" \
        "AccessLog $base/access_log" \
        "PageLog $base/page_log" \
        "Printcap $base/printcap" \
        "FileDevice No" >"$base/etc/cups-files.conf" || return 1
    # Our socket and nothing else; whoever reaches it may do anything.
    printf '%s\n' \
        "Listen $base/cups.sock" \
        "Browsing No" \
        "BrowseLocalProtocols none" \
        "DefaultEncryption Never" \
        "WebInterface No" \
        "LogLevel warn" \
        "MaxLogSize 0" \
        "DefaultAuthType None" \
        "<Policy default>" \
        "  <Limit All>" \
        "    Order deny,allow" \
        "  </Limit>" \
        "  JobPrivateAccess all" \
        "  JobPrivateValues none" \
        "  SubscriptionPrivateAccess all" \
        "  SubscriptionPrivateValues none" \
        "</Policy>" >"$base/etc/cupsd.conf" || return 1
    export CUPS_SERVER=$base/cups.sock
    : >"$log" || return 1
    # Started here, not through a function in a subshell, so that $! is cupsd. cupsd and
    # lpadmin are in sbin, which a user's PATH often lacks.
    PATH=$PATH:$sbin cupsd -f -c "$base/etc/cupsd.conf" -s "$base/etc/cups-files.conf" </dev/null >>"$log" 2>&1 &
    LUMISECT_CUPSD_PID=$!
    local ready=
    for _ in $(seq 200); do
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
        echo "start_cupsd: cupsd did not start; see $log" >&2
        return 1
    fi
    # The page sizes and margins that wine prints with come from cups-pdf's description.
    PATH=$PATH:$sbin lpadmin -p PDF -E -v lumisect-pdf:/ \
        -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >>"$log" 2>&1 || return 1
    PATH=$PATH:$sbin lpadmin -d PDF >>"$log" 2>&1 || return 1
}

stop_cupsd() {
    if [[ -n $LUMISECT_CUPSD_PID ]]; then
        kill "$LUMISECT_CUPSD_PID" 2>/dev/null || true
        wait "$LUMISECT_CUPSD_PID" 2>/dev/null || true
        LUMISECT_CUPSD_PID=
    fi
    if [[ -n $LUMISECT_CUPSD_BASE ]]; then
        rm -rf -- "$LUMISECT_CUPSD_BASE"
        LUMISECT_CUPSD_BASE=
    fi
    unset CUPS_SERVER
}
