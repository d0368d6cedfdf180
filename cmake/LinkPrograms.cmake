# The programs as programs.tsv lists them, read once at configure time. Sets in the caller's scope
#   LINK_PROGRAMS                  the executables, in the table's order
#   LINK_PROGRAM_FOLDERS           the program folders, each once
#   LINK_PROGRAM_LIBRARIES         the folders' libraries, each once
#   LINK_PROGRAM_COLUMNS           the columns' names, from the table's header line
#   LINK_PROGRAM_<exe>_<column>    each value of a row
function(link_read_programs table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines ENCODING UTF-8)
  set(columns)
  set(programs)
  set(folders)
  set(libraries)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "[\"\\\\]")
      message(FATAL_ERROR "${table}: a quote or backslash in: ${line}")
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    if(NOT columns)
      set(columns ${fields})
      continue()
    endif()
    list(LENGTH fields count)
    list(LENGTH columns expected)
    if(NOT count EQUAL expected)
      message(FATAL_ERROR "${table}: ${count} fields where the header has ${expected}: ${line}")
    endif()
    list(GET fields 0 exe)
    if(exe IN_LIST programs)
      message(FATAL_ERROR "${table}: ${exe} is listed twice")
    endif()
    list(APPEND programs ${exe})
    foreach(column value IN ZIP_LISTS columns fields)
      set(LINK_PROGRAM_${exe}_${column} "${value}" PARENT_SCOPE)
      if(column STREQUAL "folder" AND NOT value IN_LIST folders)
        list(APPEND folders ${value})
      elseif(column STREQUAL "library" AND NOT value IN_LIST libraries)
        list(APPEND libraries ${value})
      endif()
    endforeach()
  endforeach()
  set(LINK_PROGRAMS ${programs} PARENT_SCOPE)
  set(LINK_PROGRAM_FOLDERS ${folders} PARENT_SCOPE)
  set(LINK_PROGRAM_LIBRARIES ${libraries} PARENT_SCOPE)
  set(LINK_PROGRAM_COLUMNS ${columns} PARENT_SCOPE)
endfunction()

# After every folder is added: each program of the table is built by its folder on its library,
# and every program a folder builds is in the table.
function(link_check_programs table)
  get_property(built GLOBAL PROPERTY LINK_BUILT_PROGRAMS)
  foreach(exe IN LISTS LINK_PROGRAMS)
    set(library ${LINK_PROGRAM_${exe}_library})
    if(NOT exe IN_LIST built)
      message(FATAL_ERROR "${table} lists ${exe}, which ${LINK_PROGRAM_${exe}_folder}/ does not "
                          "build (link_add_program PROGRAM, or link_add_program_executable)")
    endif()
    get_target_property(deps ${exe} LINK_LIBRARIES)
    if(NOT library IN_LIST deps)
      message(FATAL_ERROR "${exe} is not built on ${library}, as ${table} says")
    endif()
  endforeach()
  foreach(exe IN LISTS built)
    if(NOT exe IN_LIST LINK_PROGRAMS)
      message(FATAL_ERROR "${exe} is built but not listed in ${table}: add its row")
    endif()
  endforeach()
endfunction()

# The table as a C++ header for the tests over every program: `link_programs::kPrograms`.
function(link_write_programs_header out)
  set(rows "")
  foreach(exe IN LISTS LINK_PROGRAMS)
    set(damage ${LINK_PROGRAM_${exe}_damage})
    if(damage STREQUAL "-")
      set(damaged "-1, nullptr, nullptr")
    else()
      string(REGEX REPLACE "[=/]" ";" parts "${damage}")
      list(GET parts 0 number)
      list(GET parts 1 above)
      list(GET parts 2 below)
      set(damaged "${number}, \"${above}\", \"${below}\"")
    endif()
    set(stored nullptr)
    if(NOT LINK_PROGRAM_${exe}_stored STREQUAL "-")
      set(stored "\"${LINK_PROGRAM_${exe}_stored}\"")
    endif()
    set(caller false)
    if(LINK_PROGRAM_${exe}_caller)
      set(caller true)
    endif()
    set(reads nullptr)
    if(NOT LINK_PROGRAM_${exe}_reads STREQUAL "-")
      set(reads "\"${LINK_PROGRAM_${exe}_reads}\"")
    endif()
    set(actions nullptr)
    if(NOT LINK_PROGRAM_${exe}_sweep_actions STREQUAL "-")
      set(actions "\"${LINK_PROGRAM_${exe}_sweep_actions}\"")
    endif()
    string(APPEND rows
           "    {\"${exe}\", \"${LINK_PROGRAM_${exe}_folder}\", \"${LINK_PROGRAM_${exe}_level}\",\n"
           "     \"${LINK_PROGRAM_${exe}_user}\", \"${LINK_PROGRAM_${exe}_settings}\", "
           "\"${LINK_PROGRAM_${exe}_line}\", ${caller},\n"
           "     ${LINK_PROGRAM_${exe}_path_id}, ${LINK_PROGRAM_${exe}_execute_id}, ${damaged}, ${stored}, "
           "\"${LINK_PROGRAM_${exe}_output}\",\n"
           "     u8\"${LINK_PROGRAM_${exe}_caption}\", ${reads}, \"${LINK_PROGRAM_${exe}_sweep}\", "
           "${actions}},\n")
  endforeach()
  set(LINK_PROGRAM_ROWS "${rows}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/Programs.h.in ${out} @ONLY)
endfunction()

# The rows of one program folder's programs as a header of its library, `<folder>/ProgramRow.h`,
# so that no source types them again: `<folder>::row::k<exe>` for each with its level key,
# settings file, caption and dialog resource, `row::kRow` where the folder builds one program, and
# `row::kDialog`, the one resource of the folder's conditions dialog.
function(link_write_folder_rows folder library)
  set(rows "")
  set(count 0)
  foreach(exe IN LISTS LINK_PROGRAMS)
    if(NOT LINK_PROGRAM_${exe}_folder STREQUAL folder)
      continue()
    endif()
    math(EXPR count "${count} + 1")
    set(last ${exe})
    if(count EQUAL 1)
      set(dialog ${LINK_PROGRAM_${exe}_dialog})
    elseif(NOT dialog STREQUAL LINK_PROGRAM_${exe}_dialog)
      message(FATAL_ERROR "programs.tsv: the programs of ${folder}/ share one conditions dialog, "
                          "so their rows name one dialog resource")
    endif()
    string(APPEND rows
           "inline constexpr Row k${exe}{\"${LINK_PROGRAM_${exe}_level}\", "
           "\"${LINK_PROGRAM_${exe}_settings}\",\n"
           "                            \"${LINK_PROGRAM_${exe}_caption}\", "
           "${LINK_PROGRAM_${exe}_dialog}};\n")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "programs.tsv has no row built by ${folder}/")
  elseif(count EQUAL 1)
    string(APPEND rows "inline constexpr const Row& kRow = k${last};\n")
  endif()
  string(APPEND rows "// The folder's conditions dialog, one for all its programs.\n"
                     "inline constexpr unsigned kDialog = ${dialog};\n")
  set(LINK_FOLDER "${folder}")
  set(LINK_FOLDER_ROWS "${rows}")
  set(dir ${CMAKE_BINARY_DIR}/generated/program_rows/${folder})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/ProgramRow.h.in ${dir}/${folder}/ProgramRow.h @ONLY)
  target_include_directories(${library} PUBLIC ${dir})
endfunction()

# The fault test's rows of every program folder, each folder's own tests/fault_rows.inc, as one
# fragment made from `cmake/FaultRows.inc.in` that the test includes: each folder's file in a
# namespace named from the folder, and `kFolderRows` listing them. A folder without its file stops
# the configure.
function(link_write_fault_rows out)
  set(files "")
  set(folders "")
  foreach(folder IN LISTS LINK_PROGRAM_FOLDERS)
    set(file ${CMAKE_SOURCE_DIR}/${folder}/tests/fault_rows.inc)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${folder}/ has no tests/fault_rows.inc, the fault test's rows of its "
                          "programs (their form: every_program/tests/fault_rows.h)")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    string(APPEND files "namespace ${folder} {\n#include \"${file}\"\n}  // namespace ${folder}\n")
    string(APPEND folders "    {\"${folder}\", ${folder}::kRows},\n")
  endforeach()
  set(LINK_FAULT_ROW_FILES "${files}")
  set(LINK_FAULT_ROW_FOLDERS "${folders}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/FaultRows.inc.in ${out} @ONLY)
endfunction()
