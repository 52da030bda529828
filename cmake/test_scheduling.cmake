# How CTest shares the machine's cores among the tests when it is given a
# resource file with one "cores" slot per core (scripts/test.sh writes it):
# a test that keeps a core busy holds one slot while it runs; a test that
# mostly waits in real time (the program's timers, the emulator's paced
# line) holds none and runs beside them. Without such a file CTest ignores
# the slots, and `ctest -jN` runs N tests at once, whatever they are.
set(KALORVIS_TEST_HOLDS_A_CORE "cores:1")

# kalorvis_tests_here_hold_a_core(): every test add_test() made so far in
# the current folder holds a core. Called last in each folder's list, so a
# new test there holds one too unless it is added after the call.
function(kalorvis_tests_here_hold_a_core)
    get_property(tests DIRECTORY PROPERTY TESTS)
    if(tests)
        set_tests_properties(${tests} PROPERTIES RESOURCE_GROUPS ${KALORVIS_TEST_HOLDS_A_CORE})
    endif()
endfunction()
