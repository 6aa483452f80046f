#!/bin/sh
# wine-env.sh PREFIX init|start|stop|run PROGRAM [ARG]...
#
# The Wine side of the end-to-end tests. init creates the prefix once (marked ready by
# .e2e-ready, which the test harness also looks for); start and stop bracket the tests with
# a persistent wineserver; run starts one Windows program in the prefix.
set -eu
export WINEPREFIX="$1"
action="$2"
shift 2
export WINEDEBUG=-all
# No Mono or Gecko installer dialog waiting for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="

case "$action" in
init)
    [ -f "$WINEPREFIX/.e2e-ready" ] && exit 0
    rm -rf "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    # The registry reaches the disk only when the server exits.
    wineserver -w
    touch "$WINEPREFIX/.e2e-ready"
    ;;
start)
    # Exits 2 when a server of an interrupted run is still there, which serves as well. The
    # daemon must not hold CTest's output pipes open.
    wineserver -p </dev/null >/dev/null 2>&1 || :
    # Start Wine's own services now, so they do not inherit the first test's output files.
    wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k || :
    ;;
run)
    exec wine "$@" </dev/null
    ;;
*)
    echo "wine-env.sh: unknown action $action" >&2
    exit 2
    ;;
esac
