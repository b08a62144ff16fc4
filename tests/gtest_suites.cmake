# Run after a test executable is linked (cmake -P): lists its tests and writes a
# CTest file with one entry per test suite, so that what a suite shares (a sample
# portal, a run without faults to compare with) is set up once per suite and not
# once per test.
#   TEST_EXECUTABLE  the executable        WORKING_DIRECTORY  where its tests run
#   TARGET           its name              LABELS             labels of every entry
#   SUITE_LABELS     "Suite=label" entries: the suite Suite (and "*/Suite", its
#                    instantiations) gets the label too; a suite that is not
#                    found fails, so that a renamed suite cannot lose its labels
#   TIMEOUT          seconds per entry     CTEST_FILE         the file to write
#   TEST_EMULATOR    what runs the executable in a cross build (wine64), or empty
# An entry labelled "long" gets a high COST: CTest starts it before the others.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${TEST_EMULATOR} "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n"
        "${listing}${errors}")
endif()
string(REPLACE "\r" "" listing "${listing}")
set(runner "")
foreach(part IN LISTS TEST_EMULATOR)
    string(APPEND runner "[==[${part}]==] ")
endforeach()

# Suite lines start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ...");
# the tests below them are indented. Only the suite lines are read, so that the
# parameter values printed beside the tests never reach a CMake list.
string(REGEX MATCHALL "\n[^ \n][^ \n]*\\." suites "\n${listing}")
set(entries "")
set(unmatched ${SUITE_LABELS})
foreach(line IN LISTS suites)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    string(REGEX REPLACE "^.*/" "" fixture "${suite}")
    set(labels ${LABELS})
    foreach(entry IN LISTS SUITE_LABELS)
        string(REGEX REPLACE "=.*" "" declared "${entry}")
        if(declared STREQUAL suite OR declared STREQUAL fixture)
            string(REGEX REPLACE ".*=" "" label "${entry}")
            list(APPEND labels ${label})
            list(REMOVE_ITEM unmatched ${entry})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES labels)
    set(name "${TARGET}:${suite}")
    string(APPEND entries
        "add_test([==[${name}]==] ${runner}[==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] TIMEOUT ${TIMEOUT}")
    if(labels)
        string(APPEND entries " LABELS [==[${labels}]==]")
    endif()
    if("long" IN_LIST labels)
        string(APPEND entries " COST 1000")
    endif()
    string(APPEND entries ")\n")
endforeach()
if(unmatched)
    message(FATAL_ERROR "${TARGET} declares labels of suites it does not have: ${unmatched}")
endif()
if(entries STREQUAL "")
    message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()
file(WRITE "${CTEST_FILE}" "${entries}")
