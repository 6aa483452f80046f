#!/bin/sh
# wine-env.sh PREFIX init|start|stop|run PROGRAM [ARG]...
#
# The Wine side of the end-to-end tests, the demo and the benchmark, each with a prefix of
# its own. init creates the prefix once (marked ready by .e2e-ready, which the test harness
# also looks for); start and stop bracket a run with a persistent wineserver; run starts one
# Windows program in the prefix. A Wine step that fails shows what Wine said.
set -eu
export WINEPREFIX="$1"
action="$2"
shift 2
export WINEDEBUG=-all
# No Mono or Gecko installer dialog waiting for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Runs a Wine command with its output in a file, shown only when the command fails.
quietly() {
    log=$(mktemp)
    if ! "$@" </dev/null >"$log" 2>&1; then
        echo "wine-env.sh: $action: '$*' failed in $WINEPREFIX; Wine said:" >&2
        cat "$log" >&2
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
}

# The caller that owns a server started here: the process that ran this script (CTest for
# the test fixtures, a script for the demo and the benchmark), named by its id and start
# time so that a later process with the same id is not taken for it.
owner_of() {
    [ -r "/proc/$1/stat" ] || return 0
    echo "$1:$(sed 's/^.*) //' "/proc/$1/stat" | cut -d ' ' -f 20)"
}
owner_file=$WINEPREFIX/.e2e-server-owner

case "$action" in
init)
    [ -f "$WINEPREFIX/.e2e-ready" ] && exit 0
    # Wine makes the prefix folder itself but not the folders above it.
    mkdir -p "$(dirname "$WINEPREFIX")"
    rm -rf "$WINEPREFIX"
    quietly wineboot -i
    # The registry reaches the disk only when the server exits.
    quietly wineserver -w
    touch "$WINEPREFIX/.e2e-ready"
    ;;
start)
    me=$(owner_of "$PPID")
    # The daemon must not hold the caller's output pipes open, so its output goes to a file.
    log=$(mktemp)
    status=0
    wineserver -p </dev/null >"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
        echo "$me" >"$owner_file"
    elif [ "$status" -eq 2 ]; then
        # A server runs already. One whose owner has ended is left from an interrupted run
        # and is taken over; any other belongs to someone else and is only used.
        if [ -f "$owner_file" ]; then
            previous=$(cat "$owner_file")
            if [ "$(owner_of "${previous%%:*}")" != "$previous" ]; then
                echo "$me" >"$owner_file"
            fi
        fi
    else
        echo "wine-env.sh: start: wineserver -p failed in $WINEPREFIX; Wine said:" >&2
        cat "$log" >&2
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
    # Start Wine's own services now, so they do not inherit the first test's output files.
    quietly wine cmd.exe /c exit 0
    ;;
stop)
    # Only the server that this caller started (or took over) is ended.
    if [ -f "$owner_file" ] && [ "$(cat "$owner_file")" = "$(owner_of "$PPID")" ]; then
        rm -f "$owner_file"
        wineserver -k || :
    fi
    ;;
run)
    exec wine "$@" </dev/null
    ;;
*)
    echo "wine-env.sh: unknown action $action" >&2
    exit 2
    ;;
esac
