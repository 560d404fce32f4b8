# The test executables of the suite and their time limits, where the tests are built.

# A test's time limit only detects a hang, whatever the machine: ten minutes, far past the
# slowest test's time on a machine busy with other work (about 3 s natively, 16 s under Wine
# and 28 s with the sanitizers on an idle one), and past the three minutes that the tests' own
# waits allow a program of theirs (testkit/programs.h, hangLimitSeconds), so that such a wait
# reports its hang by name first. The listing of a test program's cases (at build time, under
# Wine for Windows) has the same limit.
set(TKX_TEST_TIMEOUT 600)

# A test executable of the suite: GoogleTest cases with a QApplication on the offscreen
# platform, so that the tests need no display.
function(tkx_add_tests name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE tkx_test_main)
    # Windows that find an Access file run the import program.
    add_dependencies(${name} tkx-access-import)
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${TKX_TEST_TIMEOUT}
        DISCOVERY_TIMEOUT ${TKX_TEST_TIMEOUT})
endfunction()

# The tests of a program's windows run a second time with every test's database on the
# private test server that `./tkx test` starts, named
# "server:<suite>.<test>". The test main sets the offscreen platform itself: a second
# variable here would be taken for a property.
function(tkx_tests_on_server name)
    gtest_discover_tests(${name} TEST_PREFIX "server:"
        PROPERTIES ENVIRONMENT "TKX_TEST_ENGINE=server"
                   TIMEOUT ${TKX_TEST_TIMEOUT}
        DISCOVERY_TIMEOUT ${TKX_TEST_TIMEOUT})
endfunction()

# A test executable of a library without widgets (the text layer, a program's model):
# GoogleTest's own main, no QApplication, as a library of plain functions is tested.
function(tkx_add_core_tests name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    gtest_discover_tests(${name} PROPERTIES TIMEOUT ${TKX_TEST_TIMEOUT}
                         DISCOVERY_TIMEOUT ${TKX_TEST_TIMEOUT})
endfunction()
