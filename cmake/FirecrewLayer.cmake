# One object library per layer, made of every .cpp below its folder. Object libraries compile
# once and put every object file into each executable that links them, so components that
# register themselves at static initialisation are always present.
# Files named *_sdl.cpp or *_gl.cpp are window, GL and audio-device backends: they go into
# firecrew_backends, which only the executable links, so tests and headless runs need no display.
function(firecrew_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "_(sdl|gl)\\.cpp$")
  if(sources)
    add_library(${name} OBJECT ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# Links the object files of every listed layer into an executable.
function(firecrew_link_layers target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
