# The sources of one of the project's libraries: every src/*.cpp of its folder but a program's
# entry point. The main build and the fuzz build both take a library's sources from here.
function(link_library_sources folder out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/src/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
