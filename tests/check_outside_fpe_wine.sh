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
sleep 3  # Wine's start-up, the check, and well into the 5 s loop
kill -FPE "$pid"
wait "$pid"
status=$?
report="dravolin: stopped by a SIGFPE signal sent from outside; no floating-point fault occurred."
fail() { echo "$1"; echo "--- standard error:"; cat "$err"; exit 1; }
[ "$status" -eq $((0xC0000090 & 0xFF)) ] || fail "status $status, not that of the invalid-operation exception"
[ "$(tr -d '\r' <"$err")" = "$report" ] || fail "standard error is not the outside-SIGFPE report"
cmp -s <(tr -d '\r' <"$out") "$head_file" || fail "standard output is not the text printed before the signal"
grep -q $'\r$' "$out" || fail "standard output lacks the CR LF line ends"
