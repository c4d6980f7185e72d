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
# dravolin.js is beside the launcher itself, not beside a symbolic link to it (an install
# into ~/bin): the links are followed, by readlink -f where there is one, else link by link.
self=$0
case $self in
  */*) ;;
  *) self=$(command -v -- "$self") || self=$0 ;;
esac
if resolved=$(readlink -f -- "$self" 2>/dev/null) && [ -n "$resolved" ]; then
  self=$resolved
else
  while [ -L "$self" ]; do
    target=$(readlink -- "$self") || break
    case $target in
      /*) self=$target ;;
      *) self=${self%/*}/$target ;;
    esac
  done
fi
case $self in
  */*) here=${self%/*} ;;
  *) here=. ;;
esac
exec node "$here/dravolin.js" "$@"
