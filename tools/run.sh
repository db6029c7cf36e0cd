#!/usr/bin/env bash
# Sets up and builds, then starts the game on this machine: a table server with robot players on a
# free loopback port, then the stand-in lobby, which starts mrvt with a lobby command line for that
# server. Arguments go to mrvt. The key file that all three read is made on first run in the user's
# config folder (readable by the user only, random keys). The server's log and the client's output
# go to the user's state folder (one run's each); the server is stopped when the lobby ends.
#
# MRVT_RUN_BIN names another folder of built programs and skips the set-up (for the tests).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${MRVT_RUN_BIN:-}" ]; then
  bin=$MRVT_RUN_BIN
else
  "$top/tools/setup.sh" default
  bin=$top/build/default/bin
fi

# The same folders as the programs': an XDG variable counts only when it is an absolute path.
config=${XDG_CONFIG_HOME:-}
[[ $config == /* ]] || config=$HOME/.config
state=${XDG_STATE_HOME:-}
[[ $state == /* ]] || state=$HOME/.local/state
keys=$config/mrvt/keys
log=$state/mrvt/tableserver.log
client_log=$state/mrvt/mrvt.out

if [ ! -e "$keys" ]; then
  (umask 077 && mkdir -p "$config/mrvt")
  made=$(mktemp "$config/mrvt/keys.XXXXXX") # mode 0600
  {
    echo "# Made by tools/run.sh. Entries 0-2: the table server's keys (the client and the server use"
    echo "# entry 2); entry 3: the lobby's key."
    for _ in 0 1 2 3; do
      od -An -tx1 -N16 /dev/urandom | tr -d ' \n'
      echo
    done
  } >"$made"
  # Another run that made the file first keeps its keys.
  mv -n "$made" "$keys"
  rm -f "$made"
  echo "run.sh: made the key file $keys"
fi

(umask 077 && mkdir -p "$state/mrvt")
port_file=$(mktemp)
server=
stop_server() {
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -f "$port_file"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

"$bin/tableserver" --port 0 --key-file "$keys" >"$port_file" 2>"$log" &
server=$!
line=
for _ in $(seq 100); do
  line=$(head -n 1 "$port_file")
  [[ $line == "listening port="* ]] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run.sh: the table server did not start; its log is $log" >&2
    tail -n 5 "$log" >&2 || true
    exit 1
  fi
  sleep 0.1
done
if [[ $line != "listening port="* ]]; then
  echo "run.sh: the table server did not say its port in time; its log is $log" >&2
  exit 1
fi
port=${line#listening port=}
echo "run.sh: table server on 127.0.0.1:$port (log: $log)"

status=0
"$bin/lobbystub" --server "127.0.0.1:$port" --key-file "$keys" --client-output "$client_log" -- "$bin/mrvt" "$@" ||
  status=$?
echo "run.sh: mrvt's output is in $client_log"
exit "$status"
