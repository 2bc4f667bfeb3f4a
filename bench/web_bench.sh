#!/usr/bin/env bash
# The browser build's benchmark (bench/web_bench.mjs): builds the web build, the native build's
# game and the bare SDL2 + WebGL2 page it is compared with, then prints one figure per line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web_build.sh >/dev/null
[ -x build/app/firecrew ] || bash scripts/build.sh >/dev/null
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
prefix=build-web/deps/prefix
mkdir -p build-web/bench
# The bare page: the same SDL2 build and link settings as the game, a clear per frame.
emcc -O2 bench/web/bare_sdl.c -I"$prefix/include/SDL2" "$prefix/lib/libSDL2.a" -o build-web/bench/bare.js \
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
cp bench/web/bare.html bench/web/clear.html build-web/bench/
exec node bench/web_bench.mjs
