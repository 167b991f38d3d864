#!/usr/bin/env bash
# zvk-qute: runs a test page in qutebrowser (QtWebKit backend) the way
# zvk-browser runs it, with the same options and exit codes, so the page
# runners take either browser. The build makes <build>/tools/qutebrowser/zvk-qute,
# which calls this with the paths of its programs.
# usage: run_qutebrowser.sh --server ZVK_HTTPSERVER --screencheck ZVK_SCREENCHECK
#          --serve DIR [--plugins DIR]... [--domains LIST] [--fault PATH=FAULTS]...
#          [--timeout SECONDS] [--screenshot FILE] [--log-requests] [--timestamps] URL
#   --serve      the folder zvk-httpserver serves; qutebrowser uses that server
#                as its proxy (content.proxy), so page and plug-in requests keep
#                the vendor URL; whole-URL requests for hosts outside --domains
#                are refused
#   --plugins    copies the folder's files into $HOME/.mozilla/plugins, where
#                qutebrowser's engine finds plug-ins: give it a sandbox HOME
#   --screenshot at the verdict, a picture of the whole screen
#   --timestamps accepted for zvk-browser's sake; lines carry no clock here
# Runs on $DISPLAY with a fresh qutebrowser base folder (settings, user
# script, state) that is removed afterwards. The page's console lines come
# out as "console: ...", qutebrowser's own lines on standard error as
# "qutebrowser: ...". The page's title is its verdict, as in zvk-browser: a
# user script hands it to the server, the runner prints "verdict: ..." and
# ends qutebrowser with its :quit command. Exit: 0 PASS, 1 FAIL (or
# qutebrowser ended badly), 2 no verdict in time, 3 bad command line or set-up
# failure (qutebrowser not installed among them).
set -uo pipefail

say() { echo "zvk-qute: $*" >&2; }
usage() { sed -n '/^# usage:/,/^#   --timestamps/s/^# \{0,1\}//p' "$0" >&2; exit 3; }

server= screencheck= serve= domains=fennolark.com,fennolark.net,fennolark.io timeout=60
screenshot= log_requests=0 url=
plugin_folders=() faults=()
while [ $# -gt 0 ]; do
  case "$1" in
    --server|--screencheck|--serve|--plugins|--domains|--fault|--timeout|--screenshot)
      [ $# -ge 2 ] || usage
      case "$1" in
        --server) server=$2 ;;
        --screencheck) screencheck=$2 ;;
        --serve) serve=$2 ;;
        --plugins) plugin_folders+=("$2") ;;
        --domains) domains=$2 ;;
        --fault) faults+=(--fault "$2") ;;
        --timeout) timeout=$2 ;;
        --screenshot) screenshot=$2 ;;
      esac
      shift 2 ;;
    --log-requests) log_requests=1; shift ;;
    --timestamps) shift ;;
    -*) say "unknown option $1"; usage ;;
    *) [ -z "$url" ] || usage; url=$1; shift ;;
  esac
done
[ -n "$url" ] && [ -n "$server" ] && [ -n "$screencheck" ] || usage
[[ "$timeout" =~ ^[1-9][0-9]*$ ]] || { say "bad --timeout: $timeout"; exit 3; }
[ -n "$serve" ] || { say "--serve is needed: qutebrowser reaches the pages through its server"; exit 3; }

# A browser that is missing fails the run; it is not skipped.
qutebrowser=$(command -v qutebrowser) || {
  say "qutebrowser is not installed (scripts/install-deps.sh installs qutebrowser and qutebrowser-qtwebkit)"
  exit 3
}
python=$(sed -n '1s/^#! *//p' "$qutebrowser")
if ! ${python:-python3} -c 'import PyQt5.QtWebKitWidgets' 2>/dev/null; then
  say "qutebrowser's QtWebKit backend is not installed (package qutebrowser-qtwebkit)"
  exit 3
fi
[ -n "${DISPLAY:-}" ] || { say "no DISPLAY (tests/e2e/run_page.sh gives it a virtual one)"; exit 3; }
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/zvk-qute.XXXXXX")
base=$work/base
qute_pid= filter_pid=
SERVER_PID=
stop_process() {  # PID: TERM, then KILL if it is still there after ten seconds
  local pid=$1 waited=0
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
cleanup() {
  [ -n "$qute_pid" ] && stop_process "$qute_pid"
  [ -n "$filter_pid" ] && wait "$filter_pid" 2>/dev/null
  [ -n "$SERVER_PID" ] && stop_process "$SERVER_PID"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$base/config" "$base/data/greasemonkey" "$HOME/.mozilla/plugins"
mkdir -m 700 "$work/runtime"
for folder in "${plugin_folders[@]}"; do
  [ -d "$folder" ] || { say "no plug-in folder $folder"; exit 3; }
  [ "$(cd "$folder" && pwd -P)" = "$(cd "$HOME/.mozilla/plugins" && pwd -P)" ] ||
    find "$folder" -maxdepth 1 -type f -exec cp -p {} "$HOME/.mozilla/plugins/" \;
done
cp "$here/verdict.user.js" "$base/data/greasemonkey/"

coproc SERVER { exec "$server" --root "$serve" --domains "$domains" --reports \
  $([ "$log_requests" = 1 ] && echo --log) "${faults[@]}" 2>&1; }
exec {server_out}<&"${SERVER[0]}"
listening=
IFS= read -r -t 30 listening <&"$server_out"
port=${listening##*:}
if [[ ! "$listening" =~ ^listening\ on\ 127\.0\.0\.1:[0-9]+$ ]]; then
  say "the server did not start: $listening"
  exit 3
fi
echo "serving $serve at http://127.0.0.1:$port (qutebrowser's proxy)"

# Settings that keep qutebrowser off the network and quiet at start: the
# server as proxy for everything, a blank start page, no DNS prefetching, no
# block lists, no changelog, no session, and the page's console on the log.
cat >"$base/config/config.py" <<EOF
config.load_autoconfig(False)
c.content.proxy = 'http://127.0.0.1:$port/'
c.content.plugins = True
c.content.dns_prefetch = False
c.content.blocking.enabled = False
c.url.start_pages = ['about:blank']
c.url.default_page = 'about:blank'
c.changelog_after_upgrade = 'never'
c.auto_save.session = False
c.content.geolocation = False
c.content.notifications.enabled = False
c.content.javascript.log = {'unknown': 'info', 'info': 'info', 'warning': 'info', 'error': 'info'}
EOF

# qutebrowser's log: "HH:MM:SS LEVEL: text"; the page's console messages are
# "[SOURCE:LINE] text" at level INFO. Lines without the prefix continue the
# one before.
to_runner_lines() {
  local line console=0
  local pattern='^[0-9]{2}:[0-9]{2}:[0-9]{2} ([A-Z]+): (.*)$'
  local js='^\[[^ ]*:[0-9]+\] (.*)$'
  while IFS= read -r line; do
    if [[ "$line" =~ $pattern ]]; then
      local text=${BASH_REMATCH[2]}
      if [ "${BASH_REMATCH[1]}" = INFO ] && [[ "$text" =~ $js ]]; then
        console=1
        echo "console: ${BASH_REMATCH[1]}"
      else
        console=0
        echo "qutebrowser: $text" >&2
      fi
    elif [ "$console" = 1 ]; then
      echo "$line"
    else
      echo "qutebrowser: $line" >&2
    fi
  done
}

qute=(env -u MOZ_PLUGIN_PATH -u QTWEBKIT_PLUGIN_PATH XDG_RUNTIME_DIR="$work/runtime"
      "$qutebrowser" --basedir "$base" --backend webkit -s content.plugins true --loglevel info)
mkfifo "$work/qute.log"
to_runner_lines <"$work/qute.log" &
filter_pid=$!
echo "loading: $url"
"${qute[@]}" "$url" >"$work/qute.log" 2>&1 &
qute_pid=$!

verdict= deadline=$((SECONDS + timeout))
while [ -z "$verdict" ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$qute_pid" 2>/dev/null; do
  IFS= read -r -t 1 line <&"$server_out" || continue
  case "$line" in
    "report: verdict: "*) verdict=${line#report: verdict: } ;;
    "report: "*) ;;
    *) echo "server: $line" ;;
  esac
done

status=
if [ -z "$verdict" ]; then
  if kill -0 "$qute_pid" 2>/dev/null; then
    echo "verdict: TIMEOUT (no verdict within $timeout s)" >&2
    status=2
  else
    wait "$qute_pid"
    echo "verdict: FAIL: qutebrowser ended (exit $?) before the page's verdict" >&2
    qute_pid=
    exit 1
  fi
elif [ "$verdict" = PASS ]; then
  echo "verdict: PASS"
  status=0
else
  echo "verdict: $verdict" >&2
  status=1
fi

if [ -n "$screenshot" ]; then
  if XDG_RUNTIME_DIR="$work/runtime" "$screencheck" grab "$screenshot"; then
    echo "screenshot: $screenshot"
  else
    status=3
  fi
fi

# :quit through qutebrowser's own command socket: the tab goes, and the
# plug-in with it, as when a user quits. A second call with the same base
# folder hands the command to the running one and exits.
ended=1
if timeout 60 "${qute[@]}" :quit >/dev/null 2>&1; then
  for _ in $(seq 200); do
    kill -0 "$qute_pid" 2>/dev/null || { ended=0; break; }
    sleep 0.1
  done
fi
if [ "$ended" != 0 ]; then
  say "qutebrowser did not end after :quit; stopping it"
  [ "$status" = 0 ] && status=1
else
  wait "$qute_pid"
  code=$?
  qute_pid=
  if [ "$code" != 0 ]; then
    say "qutebrowser exited $code after the verdict"
    [ "$status" = 0 ] && status=1
  fi
fi
exit "$status"
