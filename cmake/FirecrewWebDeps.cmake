# The libraries of the browser build, as the same targets the desktop build finds: everything
# comes from FIRECREW_WEB_PREFIX, which scripts/web_deps.sh fills from Debian's source packages
# (compiled ones) and -dev packages (header-only ones).
set(FIRECREW_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH "web libraries (scripts/web_deps.sh)")
set(_web "${FIRECREW_WEB_PREFIX}")
if(NOT EXISTS "${_web}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${_web}: run scripts/web_deps.sh first")
endif()

function(_firecrew_web_lib target)
  add_library(${target} INTERFACE IMPORTED)
  set(libs)
  foreach(name IN LISTS ARGN)
    list(APPEND libs "${_web}/lib/lib${name}.a")
  endforeach()
  target_include_directories(${target} INTERFACE "${_web}/include")
  target_link_libraries(${target} INTERFACE ${libs})
endfunction()

_firecrew_web_lib(SDL2::SDL2 SDL2)
target_include_directories(SDL2::SDL2 INTERFACE "${_web}/include/SDL2")
_firecrew_web_lib(SDL2_ttf::SDL2_ttf SDL2_ttf freetype)
target_include_directories(SDL2_ttf::SDL2_ttf INTERFACE "${_web}/include/SDL2")
_firecrew_web_lib(SQLite::SQLite3 sqlite3)
_firecrew_web_lib(Recast::Recast DetourCrowd Detour Recast)
target_include_directories(Recast::Recast INTERFACE "${_web}/include/recastnavigation")
_firecrew_web_lib(PkgConfig::BULLET BulletDynamics BulletCollision LinearMath)
target_include_directories(PkgConfig::BULLET INTERFACE "${_web}/include/bullet")
# Header-only libraries, copied from the host's -dev packages into the prefix.
foreach(target glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  target_include_directories(${target} INTERFACE "${_web}/include")
endforeach()
set(STB_INCLUDE_DIR "${_web}/include/stb")
# Single-threaded: nothing to link for threads.
add_library(Threads::Threads INTERFACE IMPORTED)
