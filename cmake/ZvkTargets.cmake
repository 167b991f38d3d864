# One static library per source folder, from the folder's own files.
# macOS-only code (a Mac/ folder, or a _mac suffix) is left out here.
function(zvk_folder_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       "${dir}/*.cc" "${dir}/*.cpp" "${dir}/*.c")
  list(FILTER found EXCLUDE REGEX "/Mac/|_mac\\.(cc|cpp|c|mm)$")
  # A subfolder with its own CMakeLists.txt is a library of its own.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS "${dir}/*/CMakeLists.txt")
  foreach(list_file ${own_lists})
    get_filename_component(subdir "${list_file}" DIRECTORY)
    set(kept)
    foreach(source ${found})
      string(FIND "${source}" "${subdir}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept "${source}")
      endif()
    endforeach()
    set(found ${kept})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Shared precompiled headers (cmake/pch): one for libraries, one for tests,
# each compiled once per build and reused by every target of its kind. The
# owner targets link what their users link, so that both compile with the
# same Boost definitions; a target whose flags differ anyway needs one of its
# own (zvk_use_pch's OWN), as GCC skips a precompiled file made with other
# flags, with a warning.
option(ZVK_PCH "Precompile the heavy outside headers once per build" ON)

# The test binaries' header is compiled by a (never run) program, because
# programs are built position-independent in another way than libraries.
function(zvk_pch_owner name header)
  if(header STREQUAL test_headers.h)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/cmake/pch/pch_program_owner.cc)
  else()
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/pch_owner.cc)
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${header})
endfunction()

# zvk_use_pch(TARGET library|test [OWN]): OWN gives TARGET a precompiled
# header of its own, compiled with exactly its flags, for a target whose
# libraries change how its code is compiled (Qt asks for -fPIC where the
# other programs have -fPIE): GCC refuses a precompiled header made with
# another position-independence setting.
function(zvk_use_pch target kind)
  if(NOT ZVK_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN" "" "" ${ARGN})
  if(ARG_OWN)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${kind}_headers.h)
    return()
  endif()
  if(NOT TARGET zvk_pch_${kind})
    if(kind STREQUAL test)
      zvk_pch_owner(zvk_pch_test test_headers.h ${ZVK_PCH_LIBS} GTest::gmock)
    else()
      zvk_pch_owner(zvk_pch_library library_headers.h ${ZVK_PCH_LIBS})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM zvk_pch_${kind})
endfunction()

# zvk_folder_library(NAME [DEPS libs...])
function(zvk_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  zvk_folder_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_include_directories(${name} SYSTEM PUBLIC ${UTFCPP_INCLUDE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ZVK_PCH_LIBS} ${CMAKE_DL_LIBS})
    zvk_use_pch(${name} library)
  else()
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_include_directories(${name} SYSTEM INTERFACE ${UTFCPP_INCLUDE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ZVK_PCH_LIBS} ${CMAKE_DL_LIBS})
  endif()
endfunction()

# zvk_test_folder(NAME LIBS libs... [OWN_PCH]): every *_test.cc in the current
# folder becomes part of one GoogleTest binary NAME, registered with CTest.
# OWN_PCH: see zvk_use_pch's OWN.
function(zvk_test_folder name)
  cmake_parse_arguments(ARG "OWN_PCH" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ZVK_PCH_LIBS} GTest::gmock GTest::gtest_main)
  if(ARG_OWN_PCH)
    zvk_use_pch(${name} test OWN)
  else()
    zvk_use_pch(${name} test)
  endif()
  # The test list is read when ctest runs, not after each link: a build for
  # another word size must link on a host whose kernel cannot run it.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${name})
endfunction()

# zvk_test_needs(TEST TARGET MACRO): the test binary TEST loads or runs the
# built TARGET, whose path it receives as the string macro MACRO.
function(zvk_test_needs test target macro)
  if(TARGET ${test})
    add_dependencies(${test} ${target})
    target_compile_definitions(${test} PRIVATE ${macro}="$<TARGET_FILE:${target}>")
  endif()
endfunction()

# zvk_gcc_mistake(WARNING SOURCES...): GCC's WARNING in SOURCES is still shown
# but does not fail a build that treats warnings as errors. Only for warnings
# that GCC raises by mistake inside outside headers, where our code has
# nothing to mend; the caller names the build in which it happens.
function(zvk_gcc_mistake warning)
  if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-error=${warning})
  endif()
endfunction()
