# Writes the CTest file that runs a GoogleTest binary one test suite per
# process. Starting a test binary costs more than most of its tests (dynamic
# loading, Qt, and far more under the sanitizers), so a suite's cases share
# their process; a failure still names the case in the test's output.
#
#   cmake -D TEST_EXECUTABLE=... -D CTEST_FILE=... -D TEST_ENVIRONMENT=...
#         -D TEST_TIMEOUT=... -P SuiteTests.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# Suites whose cases each run long (real time at a high rate, thousands of
# engine cycles, far longer under the sanitizers) run one case per process so
# that their cases spread over the cores. They and the other long suites are
# started first (CTest starts the tests of higher COST first when it runs
# several at once), so that none is left running alone at the end of a run.
set(split_suites EditWhilePlaying)
set(long_suites EditWhilePlaying QTUtilitiesTest VSTSystemPlugInsTest AppFixture EditorReachabilityTest
    CommandReachabilityTest EditableFileFixture ChainOnNullDevice CRealTimeGuard JackMidiTest CrossProcessDrag)

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
# Each entry is a suite, or a suite's case where the suite is split.
set(tests)
set(suite "")
set(enabled FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    if(enabled AND NOT suite IN_LIST split_suites)
      list(APPEND tests "${suite}")
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(enabled FALSE)
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      set(suite "")
    endif()
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
    set(case "${CMAKE_MATCH_1}")
    if(NOT case MATCHES "^DISABLED_")
      set(enabled TRUE)
      if(suite IN_LIST split_suites)
        list(APPEND tests "${suite}.${case}")
      endif()
    endif()
  endif()
endforeach()
if(enabled AND NOT suite IN_LIST split_suites)
  list(APPEND tests "${suite}")
endif()

set(script "")
foreach(test IN LISTS tests)
  if(test MATCHES "\\.")
    set(filter "${test}")
    string(REGEX REPLACE "\\..*" "" suite "${test}")
  else()
    set(filter "${test}.*")
    set(suite "${test}")
  endif()
  set(cost 0)
  if(suite IN_LIST long_suites)
    set(cost 100)
  endif()
  string(APPEND script
    "add_test([==[${test}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]"
    " TIMEOUT ${TEST_TIMEOUT} COST ${cost})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
