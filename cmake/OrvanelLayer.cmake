# Each layer is one static library made of every source below its folder, so adding a
# file never means editing a shared list. CONFIGURE_DEPENDS re-globs on each build.
function(orvanel_glob out dir)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# Test executables: one per tests/**/tst_*.cpp. A file whose name starts with tst_gui_
# needs a real window and is labelled gui; all others are unit.
function(orvanel_add_tests dir)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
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
    if(_name MATCHES "^tst_gui_")
      set_tests_properties(${_target} PROPERTIES LABELS gui TIMEOUT 300)
    else()
      set_tests_properties(${_target} PROPERTIES LABELS unit TIMEOUT 180
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
  endforeach()
endfunction()
