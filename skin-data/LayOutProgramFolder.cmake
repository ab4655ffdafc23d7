# Lays out the program folder and the installer package (see ProgramFolder.cmake).
# Run with cmake -P and SKIN_DIR, PROGRAM_FOLDER, SETUP_PACKAGE, PROGRAMS (a list
# of program files), SETUP and UNINSTALL (a program file or empty).

foreach(folder IN ITEMS "${PROGRAM_FOLDER}" "${SETUP_PACKAGE}")
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
endforeach()

# The program folder: the skin, then the programs beside Skins.xml. The product icon of
# the icon theme goes along: the installer's menu entries show it by its path.
file(COPY "${SKIN_DIR}/program/" DESTINATION "${PROGRAM_FOLDER}")
file(COPY_FILE "${SKIN_DIR}/icons/hicolor/256x256/apps/io.tarvik.Wenlo.png" "${PROGRAM_FOLDER}/io.tarvik.Wenlo.png")
foreach(program IN LISTS PROGRAMS)
  file(COPY "${program}" DESTINATION "${PROGRAM_FOLDER}")
endforeach()

# The installer package: the installer and its skin, the product as it is
# installed, and the uninstaller with its list file for each language.
file(COPY "${SKIN_DIR}/setup/" DESTINATION "${SETUP_PACKAGE}")
file(COPY "${PROGRAM_FOLDER}/" DESTINATION "${SETUP_PACKAGE}/Setup/File")
if(SETUP)
  file(COPY "${SETUP}" DESTINATION "${SETUP_PACKAGE}")
endif()
if(UNINSTALL)
  file(COPY_FILE "${UNINSTALL}" "${SETUP_PACKAGE}/Setup/unist/uninsTarvik Wenlo")
endif()
