#!/bin/sh
# The wineserver of the prefix WINEPREFIX, for the Windows builds' tests and checks:
#
#   wine-server.sh init LOADER             makes the prefix, then stops its server
#   wine-server.sh start LOADER [TRIES]    has this script's server up and ready (1 try by default)
#   wine-server.sh run LOADER PROGRAM...   the same (3 tries), then runs PROGRAM under LOADER
#   wine-server.sh stop                    stops the prefix's server and waits until it ended
#
# The first wine program of a new server starts wine's own services (services.exe, plugplay.exe,
# winedevice.exe and others), which take that program's standard input, output and error with
# them and keep them open until the server ends. Whoever reads the program's output to its end
# (ctest, the listing of a build's tests, a shell's pipe) then waits for the server to end, and a
# server ends only once every other wine program of the prefix has. So this script starts the
# server itself, with the services on /dev/null, before any program of its own; and a server that
# it did not start, which may be on its way out, it stops first. Its server stays up for 60
# seconds after the last program, so that nothing is left for long when `stop` cannot run, as
# when ctest is interrupted. A start that fails or takes too long is said on standard error, and
# so is each new try.
set -u
: "${WINEPREFIX:?WINEPREFIX names the prefix}"
mode=$1
shift
loader=${1:-wine}
[ $# -gt 0 ] && shift
mark=$WINEPREFIX/.server-pid  # the process of the server that this script started

# Stops any server of the prefix and waits until it and its services ended.
stop() {
  wineserver -k >/dev/null 2>&1
  wineserver -w
  rm -f "$mark"
}

# True while the server that this script started is up.
ours() {
  [ -f "$mark" ] || return 1
  pid=$(cat "$mark")
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null &&
    case $(ps -o args= -p "$pid" 2>/dev/null) in *wineserver*) true ;; *) false ;; esac
}

# Starts a server and wine's services, and checks that a program runs and prints; says why not.
up() {
  stop
  # Without the lock's descriptor, which the server and the services would otherwise hold.
  wineserver -f -p60 </dev/null >/dev/null 2>&1 9>&- &
  echo $! >"$mark"
  timeout 60 "$loader" wineboot </dev/null >/dev/null 2>&1 9>&-
  status=$?
  if [ $status -eq 124 ]; then
    echo "wine-server.sh: wine's services in $WINEPREFIX did not start within 60 s" >&2
  elif [ $status -ne 0 ]; then
    echo "wine-server.sh: wine's services in $WINEPREFIX did not start (status $status)" >&2
  elif [ "$(timeout 20 "$loader" cmd /c echo ready </dev/null 2>/dev/null 9>&- | tr -d '\r')" != ready ]; then
    echo "wine-server.sh: a program in $WINEPREFIX did not answer within 20 s" >&2
  else
    return 0
  fi
  stop
  return 1
}

# Has this script's server up: keeps it, or starts one, `tries` times at most.
ensure() {
  ours && return 0
  n=1
  until up; do
    [ "$n" -ge "$1" ] && return 1
    n=$((n + 1))
    echo "wine-server.sh: starting the server of $WINEPREFIX again (try $n of $1)" >&2
  done
}

# One of this script at a time per prefix: programs that ctest starts together wait for one start.
locked() {
  (
    flock 9 && "$@"
  ) 9>"$WINEPREFIX/.server-lock"
}

case $mode in
init)
  mkdir -p "$WINEPREFIX"
  locked stop
  timeout 300 "$loader" wineboot --init </dev/null >/dev/null 2>&1
  status=$?
  # The server that it started ends with it, once it has saved the prefix's registry.
  [ $status -eq 0 ] && timeout 60 wineserver -w
  locked stop
  exit $status
  ;;
start) locked ensure "${1:-1}" ;;
run)
  locked ensure 3 || exit 1
  exec "$loader" "$@"
  ;;
stop) locked stop ;;
*)
  echo "wine-server.sh: unknown mode '$mode'" >&2
  exit 2
  ;;
esac
