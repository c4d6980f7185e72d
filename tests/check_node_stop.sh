#!/usr/bin/env bash
# The WebAssembly program under node, ended from outside or writing where it cannot, as a
# shell user meets it. One case a run:
#   check_node_stop.sh <node and its options> -- <dravolin.js> <expected_run_head.txt> <case>
# SIGINT, SIGTERM, SIGHUP: the signal 2.5 s into the run (in the timed loop), with
#   standard output to a file: the file holds everything printed before it, and the
#   status is the signal's (128 + its number), as for the native build;
# SIGFPE: the same, from outside: standard error says it was no floating-point fault;
# SIGXCPU: a soft limit of 2 s of processor time (ulimit -S -t 2), the same as SIGTERM;
# ignored_SIGINT, ignored_SIGTERM, ignored_SIGHUP: started through the launcher `dravolin`
#   beside dravolin.js with the signal ignored (as nohup does for SIGHUP): the signal
#   changes nothing, the run goes to its result line and status 0;
# timeout: `timeout 2`, the same with timeout's SIGTERM (to the program and its group);
# closed: standard output closed (>&-): node opens /dev/null in its place, so the run
#   goes through (status 0) with nothing said;
# pipe: into `| true`, whose reader has gone when the result is written: status 3 and the
#   C library's words for it.
set -u
usage="usage: check_node_stop.sh <node and its options> -- <dravolin.js> <expected_run_head.txt> <case>
cases: SIGINT SIGTERM SIGHUP SIGFPE SIGXCPU ignored_SIGINT ignored_SIGTERM ignored_SIGHUP timeout closed pipe"
case ${1:-} in
  -h|--help) echo "$usage"; exit 0 ;;
esac
[ $# -ge 4 ] || { echo "$usage" >&2; exit 2; }
node=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do node+=("$1"); shift; done
[ $# -eq 4 ] || { echo "$usage" >&2; exit 2; }
shift
program=$1 head=$2 case=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=$scratch/out err=$scratch/err
outside_fpe="dravolin: stopped by a SIGFPE signal sent from outside; no floating-point fault occurred."

fail() { echo "FAIL ($case): $*"; echo "standard error:"; cat "$err"; exit 1; }

# The run stopped by a signal: what it printed before it is kept, and the status is the
# signal's.
stopped_by() {
  local number
  number=$(kill -l "$1")
  [ "$status" -eq $((128 + number)) ] || fail "exit status $status, not $((128 + number))"
  cmp -s "$head" "$out" || fail "the file holds $(wc -c < "$out") bytes, not the $(wc -c < "$head") printed"
}

case $case in
  SIGINT|SIGTERM|SIGHUP|SIGFPE)
    "${node[@]}" "$program" > "$out" 2> "$err" &
    pid=$!
    sleep 2.5
    kill -s "${case#SIG}" "$pid"
    wait "$pid"
    status=$?
    stopped_by "${case#SIG}"
    if [ "$case" = SIGFPE ]; then
      [ "$(cat "$err")" = "$outside_fpe" ] || fail "standard error is not the outside-SIGFPE report"
    else
      [ ! -s "$err" ] || fail "something on standard error"
    fi
    ;;
  SIGXCPU)
    (ulimit -c 0; ulimit -S -t 2; exec "${node[@]}" "$program") > "$out" 2> "$err"
    status=$?
    stopped_by XCPU
    [ ! -s "$err" ] || fail "something on standard error"
    ;;
  ignored_SIGINT|ignored_SIGTERM|ignored_SIGHUP)
    signal=${case#ignored_SIG}
    launcher=$(dirname "$program")/dravolin
    [ -x "$launcher" ] || fail "no launcher $launcher"
    (trap '' "$signal"; exec "$launcher") > "$out" 2> "$err" &
    pid=$!
    sleep 2.5
    kill -s "$signal" "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status, not 0"
    cmp -s "$head" <(head -c "$(wc -c < "$head")" "$out") || fail "the file does not start with the text expected"
    grep -q '^SPEED: ' "$out" || fail "no result line"
    [ ! -s "$err" ] || fail "something on standard error"
    ;;
  timeout)
    timeout 2 "${node[@]}" "$program" > "$out" 2> "$err"
    status=$?
    [ "$status" -eq 124 ] || fail "exit status $status, not timeout's 124"
    cmp -s "$head" "$out" || fail "the file holds $(wc -c < "$out") bytes, not the $(wc -c < "$head") printed"
    ;;
  closed)
    "${node[@]}" "$program" >&- 2> "$err"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status, not 0"
    [ ! -s "$err" ] || fail "something on standard error"
    ;;
  pipe)
    "${node[@]}" "$program" 2> "$err" | true
    status=${PIPESTATUS[0]}
    [ "$status" -eq 3 ] || fail "exit status $status, not 3"
    [ "$(cat "$err")" = "dravolin: cannot write standard output: Broken pipe" ] || fail "not the message expected"
    ;;
  *)
    echo "unknown case $case"
    exit 2
    ;;
esac
echo "ok ($case): exit status $status"
