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

# zvk_folder_library(NAME [DEPS libs...])
function(zvk_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  zvk_folder_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_include_directories(${name} SYSTEM PUBLIC ${UTFCPP_INCLUDE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS}
                          Boost::headers Boost::filesystem Boost::thread Threads::Threads ${CMAKE_DL_LIBS})
  else()
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
    target_include_directories(${name} SYSTEM INTERFACE ${UTFCPP_INCLUDE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS}
                          Boost::headers Boost::filesystem Boost::thread Threads::Threads ${CMAKE_DL_LIBS})
  endif()
endfunction()

# zvk_test_folder(NAME LIBS libs...): every *_test.cc in the current folder
# becomes part of one GoogleTest binary NAME, registered with CTest.
function(zvk_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()
