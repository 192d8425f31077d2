# Each layer is one static library made of every source below its folder, so adding a
# file never means editing a shared list. CONFIGURE_DEPENDS re-globs on each build.
function(orvanel_glob out dir)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# Links QML modules into a target. A static module's plugin is linked with it so its types and
# files are imported; a shared module registers itself when its library loads.
function(orvanel_link_qml_modules target scope)
  foreach(_module IN LISTS ARGN)
    target_link_libraries(${target} ${scope} ${_module})
    if(NOT ORVANEL_SHARED_LAYERS AND TARGET ${_module}plugin)
      target_link_libraries(${target} ${scope} ${_module}plugin)
    endif()
  endforeach()
endfunction()

# qmlcachegen's C++ output orders its locals by address, so it differs on every run and a clone
# elsewhere could never take it from the compiler cache; the development and test build compiles
# QML to byte code only, which is the same every time. The static form keeps the C++ output.
function(orvanel_qml_cache_form target)
  if(ORVANEL_SHARED_LAYERS)
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  endif()
endfunction()

# The sanitizer options (scripts/sanitize/environment) for a test's own ENVIRONMENT: empty outside
# the sanitizer tree.
set(ORVANEL_SANITIZER_ENVIRONMENT "")
if(ORVANEL_SANITIZE)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../scripts/sanitize/environment _lines REGEX "^[A-Z_]+=")
  get_filename_component(_dir ${CMAKE_CURRENT_LIST_DIR}/../scripts/sanitize ABSOLUTE)
  foreach(_line IN LISTS _lines)
    string(REPLACE "@DIR@" "${_dir}" _line "${_line}")
    list(APPEND ORVANEL_SANITIZER_ENVIRONMENT "${_line}")
  endforeach()
endif()

# Test executables: one per tests/**/tst_*.cpp. A file whose name starts with tst_gui_
# needs a real window and is labelled gui; all others are unit.
function(orvanel_add_tests dir)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  # The sanitizers make the same work several times slower; the limits stay for hangs.
  set(_unit_timeout 180)
  set(_gui_timeout 300)
  if(ORVANEL_SANITIZE)
    set(_unit_timeout 720)
    set(_gui_timeout 1200)
  endif()
  foreach(_src IN LISTS _tests)
    get_filename_component(_name ${_src} NAME_WE)
    file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${_src})
    get_filename_component(_reldir ${_rel} DIRECTORY)
    string(REPLACE "/" "_" _prefix "${_reldir}")
    if(_prefix)
      set(_target "test_${_prefix}_${_name}")
    else()
      set(_target "test_${_name}")
    endif()
    string(REPLACE "_tst_" "_" _target ${_target})
    add_executable(${_target} ${_src})
    target_link_libraries(${_target} PRIVATE orvanel_test_support)
    add_test(NAME ${_target} COMMAND ${_target})
    # A crash fails at once: QtTest's debugger attach for a backtrace can hang a loaded runner
    # until the time limit, and holds nothing the crash log lacks.
    set(_env QTEST_DISABLE_STACK_DUMP=1 ${ORVANEL_SANITIZER_ENVIRONMENT})
    if(_name MATCHES "^tst_gui_")
      set_tests_properties(${_target} PROPERTIES LABELS gui TIMEOUT ${_gui_timeout} ENVIRONMENT "${_env}")
    else()
      set_tests_properties(${_target} PROPERTIES LABELS unit TIMEOUT ${_unit_timeout}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${_env}")
    endif()
  endforeach()
endfunction()
