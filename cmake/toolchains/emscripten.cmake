# WebAssembly with Emscripten, run under node. Emscripten's own toolchain file does the
# work; this one finds it and puts right what Debian's emscripten (3.1.6) with node 20
# needs, so that the build, ctest and the program run as they are:
# - emcc runs JavaScript tools of its own that require Debian's node modules (acorn and
#   others under /usr/share/nodejs), which node does not look for by itself: NODE_PATH
#   names them, for the configure step here and for every link through a launcher;
# - node is the emulator, with --no-experimental-fetch: the loader calls fetch() where
#   there is one, and node's takes the .wasm file's path for a URL and fails; without it
#   the loader reads the file. (emcmake's emulator adds --experimental-wasm-threads, which
#   node 20 refuses: it is not used here.)
if(DEFINED ENV{EMSDK} AND EXISTS "$ENV{EMSDK}/upstream/emscripten")
  set(DRAVOLIN_EMSCRIPTEN_ROOT "$ENV{EMSDK}/upstream/emscripten")
else()
  set(DRAVOLIN_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()

if(NOT DEFINED ENV{NODE_PATH} AND EXISTS /usr/share/nodejs/acorn)
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
if(DEFINED ENV{NODE_PATH})
  set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=$ENV{NODE_PATH}")
  set(CMAKE_C_LINKER_LAUNCHER env "NODE_PATH=$ENV{NODE_PATH}")
endif()

find_program(DRAVOLIN_NODE NAMES node nodejs)
if(DRAVOLIN_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${DRAVOLIN_NODE};--no-experimental-fetch")
endif()

# Every program flushes its standard output when it ends, as a native one does. -O1 at
# the link, after the build type's -O3: every function has been optimised by LLVM already,
# and at -O2 and up emcc runs binaryen's optimiser over the whole module as well, whose
# inlining put the transform's rare paths and its columns back into one large function,
# which V8 compiles to slower code (about a tenth slower the program ran).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sEXIT_RUNTIME=1 -O1")

include("${DRAVOLIN_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
