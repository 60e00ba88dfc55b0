# Sourced by the Windows program's Wine checks: starts the demo service on this
# machine for the program under Wine.
#   start_demo_service LOCK_WAIT_SECONDS DEMO STATE [DEMO OPTIONS...]
# Takes the run lock first (the checks share the demo's port and the
# single-instance lock with scripts/run; the lock stays held on descriptor 9
# until the script ends), starts DEMO with its sample media under STATE/demo,
# sets demo_pid and waits until the service answers. The caller defines fail.
#   stop_demo_service    stops it again
start_demo_service() {
  local lock_wait=$1 demo=$2 state=$3 root port
  shift 3
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  exec 9>"${TMPDIR:-/tmp}/vorn-run.lock"
  flock -w "$lock_wait" 9 || fail "another run holds the demo's port"
  port=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["port"])' \
    "$root/tools/demo-service/dev-settings.json")
  "$root/tools/demo-service/make-sample-media.sh" --data-dir "$state/demo" >/dev/null
  "$demo" --port "$port" --data-dir "$state/demo" "$@" >"$state/demo-service.log" 2>&1 &
  demo_pid=$!
  for _ in $(seq 1 100); do
    curl -fsS "http://127.0.0.1:$port/api/health" >/dev/null 2>&1 && break
    sleep 0.1
  done
}

stop_demo_service() {
  [ -n "${demo_pid:-}" ] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
}
