# What `cmake --install` puts on a Linux system (the Debian package installs with
# `cmake --install <tree> --prefix /usr --component tarvik-wenlo`):
#
#   lib/tarvik-wenlo/                   the program folder: programs, skin, fonts, keys
#   bin/tarvik-wenlo                    link to the main program
#   bin/wenlo                           the command-line tool
#   lib/tarvik-wenlo/libwenlo-commands.so  its commands that need libcurl, minizip or libudev,
#                                       found from bin/wenlo as ../lib/tarvik-wenlo/
#   share/applications/, share/metainfo/, share/icons/hicolor/, share/man/man1/
#   lib/udev/rules.d/70-tarvik-wenlo.rules
#
# The main program finds its folder through /proc/self/exe, which names the link's
# target, so a plain link in bin/ starts it with its own folder.

set(TARVIK_INSTALL_COMPONENT tarvik-wenlo)
set(TARVIK_LINUX_FILES ${CMAKE_SOURCE_DIR}/packaging/linux)

install(DIRECTORY ${TARVIK_PROGRAM_FOLDER}/
  DESTINATION lib/tarvik-wenlo
  USE_SOURCE_PERMISSIONS
  COMPONENT ${TARVIK_INSTALL_COMPONENT})
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  message(STATUS \"Installing: \${bin}/tarvik-wenlo\")
  file(CREATE_LINK \"../lib/tarvik-wenlo/Tarvik Wenlo\" \"\${bin}/tarvik-wenlo\" SYMBOLIC)
  " COMPONENT ${TARVIK_INSTALL_COMPONENT})
install(PROGRAMS $<TARGET_FILE:wenlo> DESTINATION bin COMPONENT ${TARVIK_INSTALL_COMPONENT})
install(TARGETS wenlo_commands LIBRARY DESTINATION lib/tarvik-wenlo COMPONENT ${TARVIK_INSTALL_COMPONENT})

install(FILES ${TARVIK_LINUX_FILES}/io.tarvik.Wenlo.desktop
  DESTINATION share/applications COMPONENT ${TARVIK_INSTALL_COMPONENT})
install(FILES ${TARVIK_LINUX_FILES}/io.tarvik.Wenlo.metainfo.xml
  DESTINATION share/metainfo COMPONENT ${TARVIK_INSTALL_COMPONENT})
install(DIRECTORY ${TARVIK_SKIN_DIR}/icons/hicolor
  DESTINATION share/icons COMPONENT ${TARVIK_INSTALL_COMPONENT})
install(FILES ${TARVIK_LINUX_FILES}/wenlo.1 ${TARVIK_LINUX_FILES}/tarvik-wenlo.1
  DESTINATION share/man/man1 COMPONENT ${TARVIK_INSTALL_COMPONENT})
# udev reads rules from /usr/lib/udev/rules.d and /etc/udev/rules.d only: under any other
# prefix the rule is installed but not in force.
install(FILES ${TARVIK_LINUX_FILES}/70-tarvik-wenlo.rules
  DESTINATION lib/udev/rules.d COMPONENT ${TARVIK_INSTALL_COMPONENT})

add_test(NAME tarvik_udev_rule_test
  COMMAND ${TARVIK_LINUX_FILES}/tests/udev-rule-test.sh
    ${TARVIK_LINUX_FILES}/70-tarvik-wenlo.rules ${TARVIK_LINUX_FILES}/tests/hidraw.umockdev)
set_tests_properties(tarvik_udev_rule_test PROPERTIES SKIP_RETURN_CODE 77 LABELS packaging)
