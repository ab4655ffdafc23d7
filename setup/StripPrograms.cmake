# Strips every program below FOLDER with STRIP (run with cmake -P). Used on the archive's
# own copy of the installer package: the build tree keeps its programs with their debug
# information for debuggers and sanitizers.

if(NOT STRIP OR NOT IS_DIRECTORY "${FOLDER}")
  message(FATAL_ERROR "StripPrograms.cmake needs STRIP (a strip program) and FOLDER")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false "${FOLDER}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  # ELF files start with 0x7F "ELF"; the skin's pictures, texts and fonts stay as they are.
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${STRIP}" --strip-all "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot strip ${file}")
    endif()
  endif()
endforeach()
