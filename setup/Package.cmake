# The distributable installer. The folder build/<tree>/setup-package/ is laid out by
# skin-data/ProgramFolder.cmake: the installer program "setup" beside its own skin and
# fonts, Setup/File/ (the program folder as it is installed), Setup/unist/ with the
# uninstaller "uninsTarvik Wenlo" and Setup/unist/Lang/<language>/uninsTarvik Wenlo.dat.
# The programs join it through the global properties named there.
#
# The target setup-archive packs that folder as
# build/<tree>/TarvikWenlo-<version>-setup.tar.gz, below one top folder
# "TarvikWenlo-<version>-setup", with the files' permissions kept, its programs stripped
# (the build tree's own copies keep their debug information) and README.txt at the top:
# what it is, where it runs, the packages it needs and how to start it.

set(TARVIK_SETUP_ARCHIVE_NAME TarvikWenlo-${PROJECT_VERSION}-setup)
set(TARVIK_SETUP_ARCHIVE ${CMAKE_BINARY_DIR}/${TARVIK_SETUP_ARCHIVE_NAME}.tar.gz
    CACHE INTERNAL "Distributable installer archive")
set(archive_stage ${CMAKE_BINARY_DIR}/setup-archive)
set(archive_top ${archive_stage}/${TARVIK_SETUP_ARCHIVE_NAME})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY)
if(NOT CMAKE_STRIP)
  message(WARNING "No strip program found: setup-archive cannot strip the programs it packs")
endif()

add_custom_target(setup-archive
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${archive_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${archive_stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TARVIK_SETUP_PACKAGE} ${archive_top}
  COMMAND ${CMAKE_COMMAND} -DSTRIP=${CMAKE_STRIP} -DFOLDER=${archive_top}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/StripPrograms.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${archive_top}/README.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${archive_stage}
    ${CMAKE_COMMAND} -E tar czf ${TARVIK_SETUP_ARCHIVE} ${TARVIK_SETUP_ARCHIVE_NAME}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${archive_stage}
  COMMENT "Packing the installer into ${TARVIK_SETUP_ARCHIVE}"
  VERBATIM)
add_dependencies(setup-archive program-folder)
