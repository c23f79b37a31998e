# Helpers shared by every folder's CMakeLists.txt.
#
# qn_library(NAME <target> [DEPS <targets...>])
#   A static library from every .cpp in the calling folder.
# qn_program(NAME <target> [DEPS <targets...>])
#   An executable from every .cpp in the calling folder.
# qn_test(NAME <target> [DEPS <targets...>] [LABELS <labels...>] [TIMEOUT <seconds>])
#   A GoogleTest executable from every .cpp in the calling folder; each test
#   case becomes one ctest test, so `ctest -j` runs them in parallel. Each may run
#   TIMEOUT seconds (300 unless given).
# qn_add_subdirectories()
#   add_subdirectory() for every child folder that has a CMakeLists.txt.

function(qn_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(qn_library)
  cmake_parse_arguments(Q "" "NAME" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${Q_NAME} STATIC ${srcs})
  target_include_directories(${Q_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR})
  target_link_libraries(${Q_NAME} PUBLIC ${Q_DEPS} Threads::Threads)
endfunction()

function(qn_program)
  cmake_parse_arguments(Q "" "NAME" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${Q_NAME} ${srcs})
  target_include_directories(${Q_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR}/app
                             ${PROJECT_SOURCE_DIR})
  target_link_libraries(${Q_NAME} PRIVATE ${Q_DEPS} Threads::Threads)
  set_target_properties(${Q_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

function(qn_test)
  cmake_parse_arguments(Q "" "NAME;TIMEOUT" "DEPS;LABELS" ${ARGN})
  if(NOT Q_TIMEOUT)
    set(Q_TIMEOUT 300)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${Q_NAME} ${srcs})
  target_include_directories(${Q_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR}/app
                             ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${Q_NAME} PRIVATE ${Q_DEPS} qn_testsupport GTest::gmock GTest::gtest_main)
  target_compile_definitions(${Q_NAME} PRIVATE
    QN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(${Q_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  # The time-out and the first label go to the discovery, the whole list of labels through
  # a file that ctest reads after the discovered tests: handed to the discovery, a list would
  # split into properties of its own, and an empty one would make "TIMEOUT" the label (the
  # tests kept one label or a wrong one and lost their time-out).
  set(properties TIMEOUT ${Q_TIMEOUT})
  if(Q_LABELS)
    list(GET Q_LABELS 0 first_label)
    list(APPEND properties LABELS ${first_label})
  endif()
  gtest_discover_tests(${Q_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
  list(LENGTH Q_LABELS label_count)
  if(label_count GREATER 1)
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${Q_NAME}_labels.cmake)
    file(WRITE ${labels_file}
         "foreach(test IN LISTS ${Q_NAME}_TESTS)\n"
         "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${Q_LABELS}\")\n"
         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  endif()
endfunction()

function(qn_bench)
  cmake_parse_arguments(Q "" "NAME" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${Q_NAME} ${srcs})
  target_include_directories(${Q_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR}/app
                             ${PROJECT_SOURCE_DIR})
  target_link_libraries(${Q_NAME} PRIVATE ${Q_DEPS} benchmark::benchmark)
  set_target_properties(${Q_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# qn_fuzz(NAME <target> [DEPS <targets...>])
#   A libFuzzer target from every .cpp in the calling folder (clang builds only).
function(qn_fuzz)
  cmake_parse_arguments(Q "" "NAME" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${Q_NAME} ${srcs})
  target_include_directories(${Q_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR}/app
                             ${PROJECT_SOURCE_DIR})
  target_compile_options(${Q_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${Q_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${Q_NAME} PRIVATE ${Q_DEPS})
  set_target_properties(${Q_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
endfunction()
