# One program folder: its library from src/ over the frame and the stand-ins, and its tests from
# tests/ (a test target only when there are tests), which drive the dialogs through the script
# host and run the folder's programs and the demo-home builder from build/bin.
#   link_add_program(<library> TESTS <test target> [PROGRAM <name>] [RUNS <target>...])
# PROGRAM builds the folder's one program from app/*.cpp; a folder with several programs builds
# them itself with link_add_program_executable and names them in RUNS.
function(link_add_program library)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TESTS;PROGRAM" "RUNS")
  link_library_sources(${CMAKE_CURRENT_SOURCE_DIR} sources)
  add_library(${library} STATIC ${sources})
  target_include_directories(${library} PUBLIC include)
  target_link_libraries(${library} PUBLIC link_frame link_bkruty link_classlib link_books link_win)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  link_write_folder_rows(${folder} ${library})

  if(arg_PROGRAM)
    file(GLOB app_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp)
    link_add_program_executable(${arg_PROGRAM} ${library} ${app_sources})
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    link_add_gtest(${arg_TESTS} ${tests})
    target_link_libraries(${arg_TESTS} PRIVATE ${library} link_test_support)
    add_dependencies(${arg_TESTS} MakeDemoHome ${arg_PROGRAM} ${arg_RUNS})
  endif()
endfunction()

# A program on its folder's library, started by the class library's main.
function(link_add_program_executable name library)
  add_executable(${name} ${ARGN})
  # Checked against programs.tsv once every folder is added.
  set_property(GLOBAL APPEND PROPERTY LINK_BUILT_PROGRAMS ${name})
  target_link_libraries(${name} PRIVATE ${library} link_ui_main)
endfunction()
