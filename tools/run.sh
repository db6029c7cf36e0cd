#!/usr/bin/env bash
# Sets up and builds, then starts the game on this machine: a table server with robot players on a
# free loopback port, a web server (Python's http.server) on another one over the "web" folder the
# skin generator writes beside the programs (the advert page and the room notice), then the
# stand-in lobby, which starts mrvt with a lobby command line for that server and gives it the web
# server as the room's advert and notice host. Arguments go to mrvt. The key file that all three read is made on first run in the user's
# config folder (readable by the user only, random keys). The server's log and the client's output
# go to the user's state folder (one run's each); the server is stopped when the lobby ends.
#
# Each round the server hosts is written as a replay file into the user's replay folder
# ($XDG_DATA_HOME/mrvt/replays), where the replay panel's folder button finds it (not in a match: a
# match client plays only match replays). Outside a match the room is a silver room with the safe
# box's transfers. Nothing is written into the program folder, which may be an install's.
#
# With --match first, the server runs a match of four tables of robots that starts 20 seconds
# after the sign-up, and the client starts in match mode from a private copy of its program folder
# whose mrvt.ini says so (the built one is left as it is).
#
# Without XDG_RUNTIME_DIR (a bare login or a fresh environment) the lobby and the client meet in a
# private runtime folder made for this run and removed with it.
#
# With --prefix P first (before or after --match), the game installed under P runs
# (cmake --install ... --prefix P, or /usr for the Debian package), without the set-up and build.
#
# MRVT_RUN_BIN names another folder of built programs and skips the set-up (for the tests).
set -euo pipefail
match=0
prefix=
while [ $# -gt 0 ]; do
  case $1 in
  --match) match=1 ;;
  --prefix)
    [ $# -ge 2 ] || { echo "run.sh: --prefix needs the install's prefix" >&2; exit 2; }
    prefix=$2
    shift
    ;;
  *) break ;;
  esac
  shift
done
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "$prefix" ]; then
  bin=$prefix/lib/mrvt
  if [ ! -x "$bin/mrvt" ]; then
    echo "run.sh: no installed game in $bin" >&2
    exit 2
  fi
elif [ -n "${MRVT_RUN_BIN:-}" ]; then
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
data=${XDG_DATA_HOME:-}
[[ $data == /* ]] || data=$HOME/.local/share
keys=$config/mrvt/keys
log=$state/mrvt/tableserver.log
client_log=$state/mrvt/mrvt.out

if [ ! -e "$keys" ]; then
  (umask 077 && mkdir -p "$config/mrvt")
  made=$(mktemp "$config/mrvt/keys.XXXXXX") # mode 0600
  {
    echo "# Made by tools/run.sh. Entries 0-2: the table server's keys (the client and the server use"
    echo "# entry 2); entry 3: the lobby's key; entry 4: the advert views' allowed-domain list's key."
    for _ in 0 1 2 3 4; do
      od -An -tx1 -N16 /dev/urandom | tr -d ' \n'
      echo
    done
  } >"$made"
  # Another run that made the file first keeps its keys.
  mv -n "$made" "$keys"
  rm -f "$made"
  echo "run.sh: made the key file $keys"
fi

# A key file of an earlier run has no entry 4 yet: it gets one.
if grep -q '^# Made by tools/run.sh' "$keys" && [ "$(grep -c '^[0-9a-f]\{32\}$' "$keys")" -lt 5 ]; then
  od -An -tx1 -N16 /dev/urandom | tr -d ' \n' >>"$keys"
  echo >>"$keys"
fi

(umask 077 && mkdir -p "$state/mrvt")
port_file=$(mktemp)
web_port_file=$(mktemp)
# The players' figures the table server writes after each change and the lobby gives in a player's
# detail, as a lobby knows what the platform's tables told it (this run's only, removed with it).
figures=$(mktemp)
server=
match_bin=
web=
runtime=
stop_server() {
  for pid in $server $web; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -f "$port_file" "$web_port_file" "$figures" "$figures.new"
  if [ -n "$match_bin" ]; then
    rm -rf "$match_bin"
  fi
  if [ -n "$runtime" ]; then
    rm -rf "$runtime"
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

if [[ ${XDG_RUNTIME_DIR:-} != /* ]]; then
  runtime=$(mktemp -d) # mode 0700
  export XDG_RUNTIME_DIR=$runtime
fi

# The room's title of each level from 0: the lobby gives the room's list, the server each result's.
titles='新丁|入门|学徒|熟手|好手|能手|高手|名手|行家|专家|大师|宗师|牌王|牌圣|星使|星君|星王|星圣|星帝|星神'
server_args=(--port 0 --key-file "$keys" --log "$log" --level-titles "$titles" --figures "$figures")
client_bin=$bin
stub_args=(--titles "$titles" --figures "$figures")
if [ "$match" = 1 ]; then
  server_args+=(--match 4 --match-start 20)
  stub_args+=(--match)
  # The client reads match mode from the ini beside its program: a private folder holds a copy of
  # the program, an ini that says so, and links to everything else.
  match_bin=$(mktemp -d)
  for f in "$bin"/*; do
    ln -s "$f" "$match_bin/"
  done
  rm -f "$match_bin/mrvt" "$match_bin/mrvt.ini"
  cp "$bin/mrvt" "$match_bin/mrvt"
  if [ -f "$bin/mrvt.ini" ]; then
    awk 'BEGIN { put = 0 }
      /^\[/ { if (inTest && !put) { print "IsMatch=1"; put = 1 } inTest = ($0 == "[Test]") }
      inTest && /^IsMatch=/ { next }
      { print }
      END { if (!put) { if (!inTest) print "[Test]"; print "IsMatch=1" } }' "$bin/mrvt.ini" >"$match_bin/mrvt.ini"
  else
    printf '[Test]\nIsMatch=1\n' >"$match_bin/mrvt.ini"
  fi
  client_bin=$match_bin
else
  (umask 077 && mkdir -p "$data/mrvt/replays")
  server_args+=(--replays "$data/mrvt/replays")
  # A silver room whose players may move silver between the safe box and the table (flag word 12
  # bit 0x4, word 13 bit 0x1000000), at a table whose rounds move silver.
  server_args+=(--silver)
  stub_args+=(--flags12 4 --flags13 16777216)
  # The lobby lists the server's robots among the table's players, as a lobby knows its tables: a
  # client that comes back into a running round learns who sits where from it.
  stub_args+=(--robots)
fi

# The server's log holds the deal's seed: the user's only, also when an older run left it open.
(umask 077 && : >"$log")
chmod 600 "$log"
# It writes its log itself (rolling over at its size); what it says before that is appended to it.
"$bin/tableserver" "${server_args[@]}" >"$port_file" 2>>"$log" &
server=$!
line=
# Up to a minute: a server built with a sanitizer on a busy machine starts slowly.
for _ in $(seq 600); do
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

# The room's web pages, on loopback only.
# Its log is the user's only, and keeps each request's path without its query (a signed page's
# query holds the lobby's signature).
web_log=$state/mrvt/web.log
install -m 600 /dev/null "$web_log"
python3 - "$bin/web" >"$web_port_file" 2>"$web_log" <<'PY' &
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        self.log_message('"%s %s" %s', self.command, self.path.split("?", 1)[0], code)
handler = functools.partial(Handler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print("listening port=%d" % server.server_address[1], flush=True)
server.serve_forever()
PY
web=$!
line=
for _ in $(seq 100); do
  line=$(head -n 1 "$web_port_file")
  [[ $line == "listening port="* ]] && break
  kill -0 "$web" 2>/dev/null || break
  sleep 0.1
done
if [[ $line != "listening port="* ]]; then
  echo "run.sh: the web server did not start; its log is $web_log" >&2
  exit 1
fi
web_host=127.0.0.1:${line#listening port=}
echo "run.sh: web server on $web_host over $bin/web (log: $web_log)"

status=0
# Without a platform installation the lobby writes the allowed-domain list into the user's data
# folder, where the client reads it.
"$bin/lobbystub" --server "127.0.0.1:$port" --key-file "$keys" --client-output "$client_log" "${stub_args[@]}" \
  --advert-host "$web_host" --notice-host "$web_host" --allow-domain 127.0.0.1 -- "$client_bin/mrvt" "$@" ||
  status=$?
echo "run.sh: mrvt's output is in $client_log"
exit "$status"
