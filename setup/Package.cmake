# The distributable installer. The folder build/<tree>/setup-package/ is laid out by
# skin-data/ProgramFolder.cmake: the installer program "setup" beside its own skin and
# fonts, Setup/File/ (the program folder as it is installed), Setup/unist/ with the
# uninstaller "uninsTarvik Wenlo" and Setup/unist/Lang/<language>/uninsTarvik Wenlo.dat.
# The programs join it through the global properties named there.
#
# The target setup-archive packs that folder as
# build/<tree>/TarvikWenlo-<version>-setup.tar.gz, below one top folder
# "TarvikWenlo-<version>-setup", with the files' permissions kept.

set(TARVIK_SETUP_ARCHIVE_NAME TarvikWenlo-${PROJECT_VERSION}-setup)
set(TARVIK_SETUP_ARCHIVE ${CMAKE_BINARY_DIR}/${TARVIK_SETUP_ARCHIVE_NAME}.tar.gz
    CACHE INTERNAL "Distributable installer archive")
set(archive_stage ${CMAKE_BINARY_DIR}/setup-archive)

add_custom_target(setup-archive
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${archive_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${archive_stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TARVIK_SETUP_PACKAGE} ${archive_stage}/${TARVIK_SETUP_ARCHIVE_NAME}
  COMMAND ${CMAKE_COMMAND} -E chdir ${archive_stage}
    ${CMAKE_COMMAND} -E tar czf ${TARVIK_SETUP_ARCHIVE} ${TARVIK_SETUP_ARCHIVE_NAME}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${archive_stage}
  COMMENT "Packing the installer into ${TARVIK_SETUP_ARCHIVE}"
  VERBATIM)
add_dependencies(setup-archive program-folder)
