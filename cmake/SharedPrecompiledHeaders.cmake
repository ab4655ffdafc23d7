# Precompiled headers shared by every target of the suite.
#
# Most of a translation unit's compile time here is spent parsing the same Qt and
# standard headers again. Four precompiled headers, one per kind of target, are built
# once per build tree and reused by every target of that kind:
#
#   core          QtCore and the standard library          (libraries without a GUI)
#   widgets       core + QtGui and QtWidgets                (targets that use Qt Widgets)
#   core_test     core + GoogleTest                         (test programs without a GUI)
#   widgets_test  widgets + GoogleTest                      (widget tests)
#
# A target gets the kind its compile-time dependencies allow, so a library without
# Qt Widgets still cannot include a widget header. Only targets that link tarvik_options
# take part: they share its flags, which a reused precompiled header needs. Targets that
# include glib build without one (see _tarvik_pch_kind).
#
# ccache cannot cache compilations that use a precompiled header, so a tree configured
# with ccache as its compiler launcher builds without them unless asked.

if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(tarvik_pch_default OFF)
else()
  set(tarvik_pch_default ON)
endif()
option(TARVIK_PRECOMPILED_HEADERS "Share precompiled Qt, standard and GoogleTest headers between targets"
  ${tarvik_pch_default})

set(TARVIK_PCH_CORE_HEADERS
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QString>
  <QStringList> <QTimer>
  <algorithm> <functional> <memory> <optional> <vector>)
set(TARVIK_PCH_WIDGETS_HEADERS
  <QApplication> <QDialog> <QImage> <QMouseEvent> <QPainter> <QWidget>)
set(TARVIK_PCH_TEST_HEADERS <gtest/gtest.h>)

# One library per kind whose only job is to own the precompiled header.
function(_tarvik_add_pch_owner kind)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/tarvik_pch/${kind}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Owner of the shared precompiled header '${kind}'.\n")
  add_library(tarvik_pch_${kind} STATIC ${source})
  set_target_properties(tarvik_pch_${kind} PROPERTIES AUTOMOC OFF)
  target_link_libraries(tarvik_pch_${kind} PRIVATE tarvik_options ${ARG_LIBS})
  target_precompile_headers(tarvik_pch_${kind} PRIVATE ${ARG_HEADERS})
endfunction()

# The dependencies whose usage requirements reach a target's compilation: its own link
# libraries and, through them, their public ones. $<LINK_ONLY:...> entries carry no
# include folders and are left out. Sets <out> to the dependencies and <out>_INCLUDES to
# their include folders. pkg-config's imported targets are visible only in the folder
# that made them, so theirs are read from that folder's <PREFIX>_INCLUDE_DIRS.
function(_tarvik_compile_dependencies out target)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(pending)
  set(pending_dirs)
  foreach(dep IN LISTS direct)
    if(dep)
      list(APPEND pending ${dep})
      list(APPEND pending_dirs ${dir})
    endif()
  endforeach()
  set(seen)
  set(includes)
  while(pending)
    list(POP_FRONT pending dep)
    list(POP_FRONT pending_dirs dir)
    if(dep MATCHES "\\$<" OR dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    if(NOT TARGET ${dep})
      if(dep MATCHES "^PkgConfig::(.+)$")
        get_directory_property(found DIRECTORY ${dir} DEFINITION ${CMAKE_MATCH_1}_INCLUDE_DIRS)
        list(APPEND includes ${found})
      endif()
      continue()
    endif()
    get_target_property(aliased ${dep} ALIASED_TARGET)
    if(aliased)
      set(dep ${aliased})
      list(APPEND seen ${dep})
    endif()
    get_target_property(found ${dep} INTERFACE_INCLUDE_DIRECTORIES)
    if(found)
      list(APPEND includes ${found})
    endif()
    get_target_property(imported ${dep} IMPORTED)
    if(NOT imported)
      get_target_property(dir ${dep} SOURCE_DIR)
    endif()
    get_target_property(interface ${dep} INTERFACE_LINK_LIBRARIES)
    foreach(next IN LISTS interface)
      if(next)
        list(APPEND pending ${next})
        list(APPEND pending_dirs ${dir})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
  set(${out}_INCLUDES ${includes} PARENT_SCOPE)
endfunction()

function(_tarvik_targets_below out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _tarvik_targets_below(below ${subdir})
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_tarvik_pch_kind out target)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
     OR target MATCHES "^tarvik_pch_")
    return()
  endif()
  _tarvik_compile_dependencies(deps ${target})
  if(NOT tarvik_options IN_LIST deps OR NOT Qt6::Core IN_LIST deps)
    return()
  endif()
  # glib's headers (umockdev's) name members "signals", which Qt's keyword macro of that
  # name breaks once Qt's headers come first; such a target includes glib first itself.
  if(deps_INCLUDES MATCHES "/glib-2\\.0")
    return()
  endif()
  set(kind core)
  if(Qt6::Widgets IN_LIST deps)
    set(kind widgets)
  endif()
  if(GTest::gtest IN_LIST deps)
    string(APPEND kind _test)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# Runs once, after every folder has added its targets.
function(_tarvik_share_precompiled_headers)
  _tarvik_targets_below(targets ${PROJECT_SOURCE_DIR})
  foreach(target IN LISTS targets)
    _tarvik_pch_kind(kind ${target})
    if(kind)
      target_precompile_headers(${target} REUSE_FROM tarvik_pch_${kind})
    endif()
  endforeach()
endfunction()

if(TARVIK_PRECOMPILED_HEADERS)
  _tarvik_add_pch_owner(core LIBS Qt6::Core HEADERS ${TARVIK_PCH_CORE_HEADERS})
  _tarvik_add_pch_owner(widgets LIBS Qt6::Widgets
    HEADERS ${TARVIK_PCH_CORE_HEADERS} ${TARVIK_PCH_WIDGETS_HEADERS})
  _tarvik_add_pch_owner(core_test LIBS Qt6::Core GTest::gtest
    HEADERS ${TARVIK_PCH_CORE_HEADERS} ${TARVIK_PCH_TEST_HEADERS})
  _tarvik_add_pch_owner(widgets_test LIBS Qt6::Widgets GTest::gtest
    HEADERS ${TARVIK_PCH_CORE_HEADERS} ${TARVIK_PCH_WIDGETS_HEADERS} ${TARVIK_PCH_TEST_HEADERS})
  # A header that stops matching a target's flags is reported, not silently ignored.
  target_compile_options(tarvik_options INTERFACE -Winvalid-pch -Wno-error=invalid-pch)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _tarvik_share_precompiled_headers)
endif()
