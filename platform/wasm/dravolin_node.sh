#!/bin/sh
# dravolin under node, started as a command: `dravolin [options]` runs `node dravolin.js`
# beside this file. Node sets every signal back to its default action when it starts, so
# a signal ignored by whoever started the program (nohup, a background job of a script)
# would end it; the native build leaves such a signal ignored. This shell still has the
# dispositions it was given: it reads its own ignored set from /proc/<its pid>/status (the
# SigIgn line, Linux) and hands it to node's main thread in DRAVOLIN_IGNORED_SIGNALS
# (platform/wasm/node_thread_emscripten.js). Without /proc nothing is handed over.
DRAVOLIN_IGNORED_SIGNALS=
if [ -r "/proc/$$/status" ]; then
  while IFS=':	 ' read -r key value; do
    if [ "$key" = SigIgn ]; then DRAVOLIN_IGNORED_SIGNALS=$value; fi
  done < "/proc/$$/status"
fi
export DRAVOLIN_IGNORED_SIGNALS
case $0 in
  */*) here=${0%/*} ;;
  *) here=. ;;
esac
exec node "$here/dravolin.js" "$@"
