#!/usr/bin/env bash
# The WebAssembly programs under node from wherever they are put, as a shell user meets
# them: the build tree inside a folder whose package.json says "type": "module" (node
# would read the programs as ES modules there), and the launcher called through a chain
# of symbolic links (an install into ~/bin), with readlink -f and without it.
#   check_node_anywhere.sh <node and its options> -- <build dir> <expected_run_head.txt>
# Each run of the program is stopped by SIGINT 2 s in: what it printed before the signal
# is the run's head, and the status 130, as when it runs in place.
set -u
usage="usage: check_node_anywhere.sh <node and its options> -- <build dir> <expected_run_head.txt>"
case ${1:-} in
  -h|--help) echo "$usage"; exit 0 ;;
esac
node=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do node+=("$1"); shift; done
[ $# -eq 3 ] || { echo "$usage" >&2; exit 2; }
build=$2 head=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The build tree's programs, with what the build puts beside them, in a project of ES
# modules.
project=$scratch/project
mkdir -p "$project/build"
printf '{ "type": "module" }\n' > "$project/package.json"
for file in dravolin dravolin.js dravolin.wasm dravolin-check.js dravolin-check.wasm package.json; do
  if [ -e "$build/$file" ]; then cp -p "$build/$file" "$project/build/"; fi
done

"${node[@]}" "$project/build/dravolin-check.js" > "$scratch/check.txt" 2> "$scratch/check.err"
status=$?
if [ $status -ne 0 ] || [ "$(tail -n 1 "$scratch/check.txt")" != "Verdict: EXACT. The software x87 computes as an x87 must." ]; then
  fail "dravolin-check.js under a \"type\": \"module\" folder: status $status, $(head -c 300 "$scratch/check.err")"
else
  echo "ok: dravolin-check.js under a \"type\": \"module\" folder"
fi

# A run stopped by SIGINT: its head and status 130.
stopped_run() {
  local what=$1
  shift
  timeout --preserve-status -s INT 2 "$@" > "$scratch/out" 2> "$scratch/err"
  local status=$?
  if [ $status -ne 130 ] || ! cmp -s "$scratch/out" "$head"; then
    fail "$what: status $status, standard error: $(head -c 300 "$scratch/err")"
  else
    echo "ok: $what"
  fi
}
stopped_run "dravolin.js under a \"type\": \"module\" folder" "${node[@]}" "$project/build/dravolin.js"

# ~/bin/dravolin -> ../opt/dravolin (relative) -> the launcher in the build tree.
mkdir -p "$scratch/bin" "$scratch/opt"
ln -s "$project/build/dravolin" "$scratch/opt/dravolin"
ln -s ../opt/dravolin "$scratch/bin/dravolin"
stopped_run "the launcher through two symbolic links" "$scratch/bin/dravolin"
(PATH=$scratch/bin:$PATH stopped_run "the launcher found on PATH through its links" dravolin; exit $failures) ||
  failures=$((failures + 1))
# Where readlink has no -f, the launcher follows the links one by one.
mkdir -p "$scratch/plain"
printf '#!/bin/sh\n[ "$1" = -f ] && exit 1\nexec %s "$@"\n' "$(command -v readlink)" > "$scratch/plain/readlink"
chmod +x "$scratch/plain/readlink"
(PATH=$scratch/plain:$PATH stopped_run "the launcher through its links, readlink without -f" "$scratch/bin/dravolin"; exit $failures) ||
  failures=$((failures + 1))
exit $((failures > 0))
