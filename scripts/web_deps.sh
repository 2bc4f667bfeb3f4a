#!/usr/bin/env bash
# Builds the libraries of the browser build once, from Debian's source packages, with
# Debian's emscripten: SDL2, freetype, SDL2_ttf (without HarfBuzz), Bullet, Recast/Detour and
# SQLite (its amalgamation, made on the host from the Debian source). They go to
# build-web/deps/prefix; build-web/deps/stamp records what was built, so a second run does
# nothing until a version (or this script) changes. Emscripten's own ports download, which
# cannot work offline, so none is used.
# Needs the deb-src entry and the packages that scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
deps="${FIRECREW_WEB_DEPS:-$root/build-web/deps}"
prefix="$deps/prefix"
src="$deps/src"
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 4 ] && jobs=4
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emscripten's tools need acorn from Debian's node modules

PACKAGES=(libsdl2 freetype libsdl2-ttf bullet recastnavigation sqlite3)
want=""
for p in "${PACKAGES[@]}"; do
  v="$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ {print $2; exit}')"
  if [ -z "$v" ]; then
    echo "firecrew web: no source package $p (scripts/setup.sh adds the deb-src entry)" >&2
    exit 1
  fi
  want+="$p=$v"$'\n'
done
want+="emscripten=$(emcc --version | head -n1)"$'\n'
want+="script=$(sha256sum "$0" | cut -c1-16)"$'\n'
# $(cat) drops the stamp's last newline, so the comparison drops want's too.
if [ -f "$deps/stamp" ] && [ "$(cat "$deps/stamp")" = "${want%$'\n'}" ]; then
  exit 0
fi

log="$deps/build.log"
rm -rf "$prefix" "$deps"/build-*
mkdir -p "$src" "$prefix"
: >"$log"
step() {
  local what="$1"
  shift
  echo "firecrew web: $what"
  if ! "$@" >>"$log" 2>&1; then
    echo "firecrew web: $what failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}

fetch() {  # the sources not unpacked yet (an older version's folder is replaced)
  local p v
  for p in "$@"; do
    v="$(printf '%s' "$want" | awk -F= -v p="$p" '$1 == p {print $2}')"
    [ -f "$src/$p.version" ] && [ "$(cat "$src/$p.version")" = "$v" ] && continue
    rm -rf "$src/$p"-[0-9]*
    (cd "$src" && apt-get source --only-source "$p=$v") && printf '%s' "$v" >"$src/$p.version" || return 1
  done
}
# The unpacked source folder of a package: the one directory apt-get source made for it.
srcdir() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1; }

cm() {  # cm NAME SOURCE-DIR [cmake options]: configure, build and install one library
  local name="$1" dir="$2"
  shift 2
  emcmake cmake -S "$dir" -B "$deps/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" &&
    cmake --build "$deps/build-$name" -j "$jobs" && cmake --install "$deps/build-$name"
}

step "fetching the sources (${PACKAGES[*]})" fetch "${PACKAGES[@]}"

step "building SDL2" cm sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
step "building freetype" cm freetype "$(srcdir freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON
step "building SDL2_ttf" cm sdl2-ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
step "building Bullet" cm bullet "$(srcdir bullet)" -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF
step "building Recast/Detour" cm recast "$(srcdir recastnavigation)" -DRECASTNAVIGATION_DEMO=OFF \
  -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF

sqlite() {
  local dir
  dir="$(srcdir sqlite3)"
  mkdir -p "$deps/build-sqlite"
  (cd "$deps/build-sqlite" && "$dir/configure" --disable-tcl >/dev/null && make sqlite3.c) &&
    emcc -O2 -c "$deps/build-sqlite/sqlite3.c" -o "$deps/build-sqlite/sqlite3.o" \
      -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 &&
    emar rcs "$prefix/lib/libsqlite3.a" "$deps/build-sqlite/sqlite3.o" &&
    cp "$deps/build-sqlite/sqlite3.h" "$prefix/include/"
}
step "building SQLite (amalgamation)" sqlite

headers() {  # the header-only libraries, from the host's -dev packages
  local d
  for d in glm nlohmann CLI stb; do
    [ -d "/usr/include/$d" ] || { echo "missing /usr/include/$d" >&2; return 1; }
    cp -r "/usr/include/$d" "$prefix/include/"
  done
}
step "copying GLM, nlohmann-json, CLI11 and stb" headers

printf '%s' "$want" >"$deps/stamp"
echo "firecrew web: libraries ready in $prefix"
