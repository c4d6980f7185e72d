#!/usr/bin/env bash
# The Windows program under Wine, sent a SIGFPE by another process in the middle of its
# timed loop: Wine delivers it as a floating-point exception, which no arithmetic raised.
# The run must say so (not report a fault), keep what it printed, and end with the
# exception's status.
#   check_outside_fpe_wine.sh WINE PROGRAM HEAD_FILE
set -u
usage="usage: check_outside_fpe_wine.sh WINE PROGRAM HEAD_FILE"
case ${1:-} in
  -h|--help) echo "$usage"; exit 0 ;;
esac
[ $# -eq 3 ] || { echo "$usage" >&2; exit 2; }
wine=$1 program=$2 head_file=$3
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$wine" "$program" >"$out" 2>"$err" &
pid=$!
# The signal must come in the timed loop, not during Wine's start-up: a SIGFPE that
# reaches Wine before its exception dispatch is set up leaves the process spinning for
# ever. Wine's start-up takes little processor time but may wait long for wineserver on a
# busy machine, so the program's own processor time (utime + stime from /proc, in clock
# ticks) says when it is computing: one second of it is well past the start-up and the
# accuracy check and well inside the 5 s loop. A program that never gets there in 60 s
# fails the test.
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() {
  local fields
  fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || return 1
  set -- $fields
  echo $(( ${12} + ${13} ))
}
for _ in $(seq 600); do
  ticks=$(cpu_ticks) || break
  [ "$ticks" -ge "$ticks_per_second" ] && break
  sleep 0.1
done
kill -FPE "$pid" 2>/dev/null
wait "$pid"
status=$?
report="dravolin: stopped by a SIGFPE signal sent from outside; no floating-point fault occurred."
fail() { echo "$1"; echo "--- standard error:"; cat "$err"; exit 1; }
[ "$status" -eq $((0xC0000090 & 0xFF)) ] || fail "status $status, not that of the invalid-operation exception"
[ "$(tr -d '\r' <"$err")" = "$report" ] || fail "standard error is not the outside-SIGFPE report"
cmp -s <(tr -d '\r' <"$out") "$head_file" || fail "standard output is not the text printed before the signal"
grep -q $'\r$' "$out" || fail "standard output lacks the CR LF line ends"
