# The runnable program folder and the installer package, laid out in the build tree
# from the generated skin and from whichever programs exist:
#
#   build/program-folder/   Skins.xml, Strings.xml, Lang/<language>/..., Skins/...,
#                           Fonts/..., and the programs "Tarvik Wenlo" and "glimmet"
#   build/setup-package/    Setup, the installer's own skin and fonts,
#                           Setup/File/ (the program folder as it is installed),
#                           Setup/unist/uninsTarvik Wenlo and
#                           Setup/unist/Lang/<language>/uninsTarvik Wenlo.dat
#
# A program joins the layout by naming its target in a global property, from any
# CMakeLists.txt of the tree:
#   set_property(GLOBAL APPEND PROPERTY TARVIK_PROGRAM_FOLDER_PROGRAMS <target>)  # main and tray program
#   set_property(GLOBAL PROPERTY TARVIK_SETUP_PROGRAM <target>)
#   set_property(GLOBAL PROPERTY TARVIK_UNINSTALL_PROGRAM <target>)
# The layout is decided after every folder has been read, so the order in which the
# folders are added does not matter.

set(TARVIK_PROGRAM_FOLDER ${CMAKE_BINARY_DIR}/program-folder CACHE INTERNAL "Runnable program folder")
set(TARVIK_SETUP_PACKAGE ${CMAKE_BINARY_DIR}/setup-package CACHE INTERNAL "Installer package")

function(tarvik_lay_out_program_folder)
  get_property(programs GLOBAL PROPERTY TARVIK_PROGRAM_FOLDER_PROGRAMS)
  get_property(setup GLOBAL PROPERTY TARVIK_SETUP_PROGRAM)
  get_property(uninstall GLOBAL PROPERTY TARVIK_UNINSTALL_PROGRAM)
  set(program_files "")
  set(depends ${TARVIK_SKIN_DIR}/skin.stamp)
  foreach(target IN LISTS programs)
    list(APPEND program_files $<TARGET_FILE:${target}>)
    list(APPEND depends ${target})
  endforeach()
  set(setup_file "")
  if(setup)
    set(setup_file $<TARGET_FILE:${setup}>)
    list(APPEND depends ${setup})
  endif()
  set(uninstall_file "")
  if(uninstall)
    set(uninstall_file $<TARGET_FILE:${uninstall}>)
    list(APPEND depends ${uninstall})
  endif()
  set(stamp ${CMAKE_BINARY_DIR}/program-folder.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND}
      -DSKIN_DIR=${TARVIK_SKIN_DIR}
      -DPROGRAM_FOLDER=${TARVIK_PROGRAM_FOLDER}
      -DSETUP_PACKAGE=${TARVIK_SETUP_PACKAGE}
      "-DPROGRAMS=${program_files}"
      -DSETUP=${setup_file}
      -DUNINSTALL=${uninstall_file}
      -P ${CMAKE_SOURCE_DIR}/skin-data/LayOutProgramFolder.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${depends} ${CMAKE_SOURCE_DIR}/skin-data/LayOutProgramFolder.cmake
    COMMENT "Laying out the program folder and the installer package"
    VERBATIM)
  add_custom_target(program-folder ALL DEPENDS ${stamp})
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tarvik_lay_out_program_folder)
