# Flags and helpers shared by every target of the suite.

# Our own code builds with warnings as errors and with the library assertions on.
add_library(tarvik_options INTERFACE)
target_compile_options(tarvik_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough -Werror)
target_compile_definitions(tarvik_options INTERFACE
  _GLIBCXX_ASSERTIONS QT_FORCE_ASSERTS)
# Headers are included by their path from the source root: "common/platform/NamedLock.h".
target_include_directories(tarvik_options INTERFACE ${PROJECT_SOURCE_DIR})

if(TARVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tarvik_add_library(NAME SOURCES ... LIBS ...): a library of the suite.
function(tarvik_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE tarvik_options ${ARG_PRIVATE_LIBS})
endfunction()

# Tests that start an X server (Xvfb) take turns: a server that is shutting down removes
# its socket by display number, which may already belong to the next test's new server.
# They are also the suite's long pole: taking turns, they together run longer than any
# other test, so a parallel run starts them first (a fresh tree has no timings of its own).
function(tarvik_uses_x_server name)
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK tarvik_x_server COST 1000)
endfunction()

# Test programs are named tarvik_<what they test>_test.
# tarvik_add_test(NAME SOURCES ... LIBS ... [GUI] [DBUS] [XSERVER] [WRAPPER cmd...] [ENV k=v...])
# One GoogleTest program. GUI tests get a QApplication (offscreen), the others a
# QCoreApplication. DBUS runs the program under a private session bus.
function(tarvik_add_test name)
  cmake_parse_arguments(ARG "GUI;DBUS;XSERVER" "TIMEOUT" "SOURCES;LIBS;WRAPPER;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE tarvik_gui_test_main)
  else()
    target_link_libraries(${name} PRIVATE tarvik_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarvik_options)
  set(launcher ${ARG_WRAPPER})
  if(ARG_DBUS)
    list(PREPEND launcher dbus-run-session --)
  endif()
  add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
  if(ARG_XSERVER)
    tarvik_uses_x_server(${name})
  endif()
endfunction()

include(SharedPrecompiledHeaders)
