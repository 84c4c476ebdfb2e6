#!/usr/bin/env bash
# Start-up timed from outside the programs, as a user times it: the wall clock read by the shell
# before the host's start command, and again once the main window is mapped and viewable on the X
# server. How the end is seen (--by):
#   window  the X server's own notice of the mapping, read by an xev listening on the root window
#           (no polling, so the watch costs the start nothing);
#   poll    xwininfo asked for the main window's map state over and over;
#   marker  the add-in's "shown" marker (its first paint) read from its file by the shell.
# Each start gets a fresh session bus; the add-in is dropped over that bus afterwards.
#
#   bench/startup/outside.sh [--runs N] [--sites DIR] [--bin DIR] [--only demo|large|bare]
#                            [--companies N] [--by window|poll|marker] [--each]
#
# The sites are startup_timer's (build/bench/startup-sites), made by it. Without DISPLAY an Xvfb of
# the script's own is started. The children get what startup_timer gives its own: the site's program
# folder, the sites' secrets file, the X server, and no QT_QPA_PLATFORM or bus of the caller.
# Prints "outside <what> <by>: median M ms, min m ms (N runs)"; --each also prints every run's figure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${PELLORIN_BUILD_DIR:-$root/build}
runs=7 sites=$build/bench/startup-sites bin=$build/bin only=demo companies=100000 by=window each=
while (($#)); do
  case $1 in
    --runs) runs=$2; shift ;;
    --sites) sites=$2; shift ;;
    --bin) bin=$2; shift ;;
    --only) only=$2; shift ;;
    --companies) companies=$2; shift ;;
    --by) by=$2; shift ;;
    --each) each=1 ;;
    *) echo "usage: outside.sh [--runs N] [--sites DIR] [--bin DIR] [--only demo|large|bare] [--companies N]" \
            "[--by window|poll|marker] [--each]" >&2; exit 2 ;;
  esac
  shift
done
# A relative site folder would reach the add-in relative to another working folder.
sites=$(cd "$sites" && pwd)
bin=$(cd "$bin" && pwd)

case $only in
  demo) site=$sites/demo ;;
  large) site=$sites/large-$companies ;;
  bare) site= ;;
  *) echo "outside.sh: --only demo, large or bare" >&2; exit 2 ;;
esac
case $by in
  window | poll | marker) ;;
  *) echo "outside.sh: --by window, poll or marker" >&2; exit 2 ;;
esac
if [ -n "$site" ]; then
  [ -f "$site/made" ] || { echo "outside.sh: $site is not made yet: run build/bench/startup_timer once" >&2; exit 1; }
  command=("$bin/morv-host" --site "$site" start)
  title="MORV™ Pellorin"  # the main window's caption
else
  command=("$build/bench/bare_window")
  title="Bare window"
fi

work=$(mktemp -d)
xvfb= xev=
cleanup() {
  [ -z "$xev" ] || kill "$xev" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for ((n = 400 + $$ % 100; n < 600; n++)); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
  done
  # -noreset: a server that starts afresh whenever its last client goes, as a user's never does,
  # would slow the start after it
  Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for ((i = 0; i < 2000; i++)); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.005; done
  sleep 0.1
  export DISPLAY=:$n
fi
marker=$work/marker
busfile=$work/bus

# A wait of a fraction of a second without starting a process.
exec {never}<> <(:)
pause() { read -r -t "$1" -u "$never" || true; }

if [ "$by" = window ]; then
  coproc XEV { exec xev -root -event substructure 2>/dev/null; }
  xev=$XEV_PID
  exec {events}<&"${XEV[0]}"
  pause 0.2  # xev has asked for the root window's events
fi

unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
export PELLORIN_SECRETS=$sites/site.secrets PELLORIN_STARTUP_MARKER=$marker
if [ -n "$site" ]; then export PELLORIN_PROGRAM_DIR=$site/program; else unset PELLORIN_PROGRAM_DIR; fi

alive() {
  kill -0 "$pid" 2>/dev/null || { echo "outside.sh: ${command[0]} ended before its window was shown" >&2; exit 1; }
  ((${EPOCHREALTIME/[.,]/} - start < 120000000)) || { echo "outside.sh: no window was shown within 120 s" >&2; exit 1; }
}

named() {  # whether window $1 has the main window's caption
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  [[ $info == *"$1 \"$title\""* ]]
}

# Sets end at the X server's notice of the main window's mapping, read by xev as it comes. Each
# notice is stamped as soon as it is read, and the windows' names are looked up only while no
# notice waits to be read, so that a look-up never delays the stamp of the next.
await_window() {
  local line id
  local -a ids=() stamps=()
  take() {
    [[ $line == MapNotify* ]] || return 0
    stamps+=("${EPOCHREALTIME/[.,]/}")
    read -r -u "$events" line  # a notice names its window on the line after it
    id=${line##*window }
    ids+=("${id%%,*}")
  }
  while :; do
    if read -r -t 0.05 -u "$events" line; then
      take
      while read -r -t 0 -u "$events" && read -r -u "$events" line; do take; done
    else
      alive
    fi
    while ((${#ids[@]})) && ! read -r -t 0 -u "$events"; do
      if named "${ids[0]}"; then end=${stamps[0]}; return; fi
      ids=("${ids[@]:1}")
      stamps=("${stamps[@]:1}")
    done
  done
}

await_poll() {
  local info
  until info=$(xwininfo -name "$title" 2>/dev/null) && [[ $info == *"Map State: IsViewable"* ]]; do alive; done
  end=${EPOCHREALTIME/[.,]/}
}

await_marker() {
  local what _
  while :; do
    if [ -f "$marker" ]; then
      while read -r what _; do [ "$what" = shown ] && break 2; done <"$marker"
    fi
    alive
    pause 0.001  # a busy look would take a core from the start
  done
  end=${EPOCHREALTIME/[.,]/}
}

# Ends the start: the add-in is dropped over its bus; the bare window, which has no bus service, is
# told to end.
drop() {
  local address program
  until [ -s "$busfile" ] || ! kill -0 "$pid" 2>/dev/null; do pause 0.001; done
  { read -r address && read -r program; } <"$busfile" || return 0
  if [ -n "$site" ]; then
    gdbus call --address "$address" --dest PELLORIN.clsMain --object-path /clsMain \
      --method PELLORIN._clsMain.Drop >/dev/null 2>&1 || true
  else
    kill "$program" 2>/dev/null || true
  fi
}

once() {  # sets elapsed, in microseconds
  local line
  rm -f "$marker" "$busfile"
  if [ "$by" = window ]; then while read -r -t 0 -u "$events" && read -r -u "$events" line; do :; done; fi
  start=${EPOCHREALTIME/[.,]/}
  dbus-run-session -- sh -c 'printf "%s\n%s\n" "$DBUS_SESSION_BUS_ADDRESS" $$ >"$0"; exec "$@"' "$busfile" \
    "${command[@]}" >/dev/null 2>&1 &
  pid=$!
  "await_$by"
  drop
  # a start that does not end within 20 s loses its bus, which ends the add-in and the host
  for ((i = 0; i < 2000; i++)); do kill -0 "$pid" 2>/dev/null || break; pause 0.01; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" || true
  elapsed=$((end - start))
}

times=()
for ((r = 1; r <= runs; r++)); do
  once
  times+=("$elapsed")
  [ -z "$each" ] || awk -v w="$only $by" -v r="$r" -v t="$elapsed" 'BEGIN { printf "outside %s: run %d %.1f ms\n", w, r, t / 1000 }'
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
n=${#sorted[@]}
if ((n % 2)); then median=${sorted[n / 2]}; else median=$(((sorted[n / 2 - 1] + sorted[n / 2]) / 2)); fi
awk -v w="$only $by" -v m="$median" -v l="${sorted[0]}" -v n="$n" \
  'BEGIN { printf "outside %s: median %.1f ms, min %.1f ms (%d runs)\n", w, m / 1000, l / 1000, n }'
