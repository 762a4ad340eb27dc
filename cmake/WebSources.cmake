# The browser build compiles a few sources of its own in place of desktop ones, where the desktop
# code needs what a browser does not have (libcurl, SQLite, ICU, sockets, the desktop's wiring):
#
#   peelora_swap_for_web(<list variable> DESKTOP <file name>... WEB <source>...)
#
# In the browser build, drops from the list every source whose path ends in one of the DESKTOP
# names ("HttpClient.cpp", "desktop/PlatformServices.cpp") and appends the WEB sources; in the
# desktop build the list stays as it is.
function(peelora_swap_for_web sources)
  cmake_parse_arguments(PARSE_ARGV 1 SWAP "" "" "DESKTOP;WEB")
  if(NOT EMSCRIPTEN)
    return()
  endif()
  set(swapped ${${sources}})
  foreach(name IN LISTS SWAP_DESKTOP)
    string(REPLACE "." "\\." pattern "/${name}")
    list(FILTER swapped EXCLUDE REGEX "${pattern}$")
  endforeach()
  list(APPEND swapped ${SWAP_WEB})
  set(${sources} ${swapped} PARENT_SCOPE)
endfunction()
