# Helpers that register tests with CTest. Every test runs with the offscreen platform and its own
# settings and documents folders, so that no test touches the user's real configuration, and the command server
# probes only the simulators' ports, never the machine's own serial ports. The simulated station shares the machine
# with the tests: on a loaded machine its reply can come later than a station's would, so the server gives every
# reply a second more.
#
# One program per test folder: the sources of every morvane_add_gtest / morvane_add_qtest call of a folder are
# compiled together (in unity batches when unity builds are on) and linked once, instead of once per test. CTest
# keeps one entry per test name, with the test's own home folders; the entry runs the folder's program with a
# Google Test filter that selects exactly that test's suites, and, for a test with a main of its own
# (MORVANE_TEST_MAIN, MORVANE_QTEST_MAIN: tests/harness/TestMain.h), MORVANE_TEST_MAIN naming it. The test's name
# stays a target (a placeholder linked into the program), so that target_compile_definitions,
# target_link_libraries and add_dependencies on it keep working: at the end of the folder its definitions and
# libraries are given to the program. Definitions therefore hold for the whole folder, and a macro defined with two
# values in one folder is an error. Sources of one folder must not define the same file-local names.
# A test whose source has a plain main (int main, QTEST_MAIN) cannot share a program and is built alone.
find_package(GTest REQUIRED)

add_library(morvane_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/../tests/harness/TestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../tests/harness/TestMain.h)
target_include_directories(morvane_test_main PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../tests/harness)
target_link_libraries(morvane_test_main PUBLIC GTest::gtest GTest::gmock Qt6::Test)
set_target_properties(morvane_test_main PROPERTIES AUTOMOC OFF)

# The run's temporary folder: every test's TMPDIR, one per build tree (its name carries a digest of the tree's path,
# so that runs of other trees on the same machine never count or touch it), short enough for sockets inside it.
# A first test makes it fresh and a last one fails on anything the tests left in it or sockets they left in their
# runtime folders (tests/harness/RunLeftovers.cmake): a run leaves nothing behind.
string(MD5 _morvane_tree "${CMAKE_BINARY_DIR}")
string(SUBSTRING ${_morvane_tree} 0 10 _morvane_tree)
set(MORVANE_TEST_TEMP /tmp/morvane-tests-${_morvane_tree})
set(_morvane_leftovers -DTEMP=${MORVANE_TEST_TEMP} -DHOMES=${CMAKE_BINARY_DIR}/testhome
    -P ${CMAKE_CURRENT_LIST_DIR}/../tests/harness/RunLeftovers.cmake)
add_test(NAME run_prepare COMMAND ${CMAKE_COMMAND} -DSTEP=prepare ${_morvane_leftovers})
add_test(NAME run_left_nothing COMMAND ${CMAKE_COMMAND} -DSTEP=check ${_morvane_leftovers})
set_tests_properties(run_prepare PROPERTIES FIXTURES_SETUP morvane_run)
set_tests_properties(run_left_nothing PROPERTIES FIXTURES_CLEANUP morvane_run)

# morvane_test_in_run(<name> ...): the tests keep their temporary files in the run's folder, checked after the run.
# A test given its environment with set_tests_properties(ENVIRONMENT) afterwards must add TMPDIR again.
function(morvane_test_in_run)
    foreach(name ${ARGN})
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT TMPDIR=${MORVANE_TEST_TEMP})
        set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED morvane_run)
    endforeach()
endfunction()

# _morvane_test_env(<name> [VAR=value ...]): the test's own home folders, and any further variables given.
# CTest's time-out bounds every test, at 15 minutes: it only catches a hang, and a sanitizer build on a machine
# busy with other work can take several times a test's usual minute or two. Qt Test's own watchdog (5 minutes a
# test function) can miss the start of a function on a busy machine and then counts from an earlier one, ending a
# program whose functions each took far less: it is given the longest time-out any test has, so that it only
# catches what CTest would.
function(_morvane_test_env name)
    set(tmp ${CMAKE_BINARY_DIR}/testhome/${name})
    set(env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=${tmp}/config XDG_DATA_HOME=${tmp}/data
        XDG_RUNTIME_DIR=${tmp}/run HOME=${tmp}/home MORVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin
        MORVANE_SERVER_SYSTEM_PORTS=0 MORVANE_SERVER_LINE_ALLOWANCE=1000 QTEST_FUNCTION_TIMEOUT=900000 ${ARGN})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
    morvane_test_in_run(${name})
    file(MAKE_DIRECTORY ${tmp}/config ${tmp}/data ${tmp}/home)
    file(MAKE_DIRECTORY ${tmp}/run)
    file(CHMOD ${tmp}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# A test program reuses the precompiled header of the richest library it links (src/CMakeLists.txt).
function(morvane_reuse_pch name)
    if(NOT MORVANE_PCH)
        return()
    endif()
    get_target_property(libs ${name} LINK_LIBRARIES)
    if("morvane_ui" IN_LIST libs)
        target_precompile_headers(${name} REUSE_FROM morvane_ui)
    elseif("morvane_model" IN_LIST libs)
        target_precompile_headers(${name} REUSE_FROM morvane_model)
    endif()
endfunction()

# The Google Test filter that selects the suites defined in the given sources: plain and fixture suites
# (Suite.Name), value-parameterised ones (Prefix/Suite.Name/N) and typed ones (Suite/N.Name). A suite may belong to
# one test of a folder only, or that test's entry would run the other's cases too.
function(_morvane_gtest_filter out name program)
    set(suites)
    foreach(src ${ARGN})
        get_filename_component(path ${src} ABSOLUTE)
        if(NOT path MATCHES "\\.(cpp|cc|cxx|h|hpp)$")
            continue()
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
        file(STRINGS ${path} lines REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*[A-Za-z_][A-Za-z0-9_]*")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*).*$" "\\3"
                suite "${line}")
            list(APPEND suites ${suite})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    if(NOT suites)
        message(FATAL_ERROR "Test ${name}: no Google Test suite found in its sources")
    endif()
    set(patterns)
    foreach(suite ${suites})
        get_property(owner GLOBAL PROPERTY _MORVANE_SUITE_${program}_${suite})
        if(owner AND NOT owner STREQUAL name)
            message(FATAL_ERROR "Tests ${owner} and ${name} share the program ${program} and both define the "
                "suite ${suite}: rename one of the suites")
        endif()
        set_property(GLOBAL PROPERTY _MORVANE_SUITE_${program}_${suite} ${name})
        list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*")
    endforeach()
    list(JOIN patterns ":" filter)
    set(${out} ${filter} PARENT_SCOPE)
endfunction()

# The folder's program, made by the folder's first test: morvane_tests_<folder below tests/>.
function(_morvane_folder_program out)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "[^A-Za-z0-9_]" "_" rel "${rel}")
    set(program morvane_tests_${rel})
    if(NOT TARGET ${program})
        add_executable(${program})
        target_link_libraries(${program} PRIVATE morvane_test_main)
        # The deferred call's arguments are read when it runs: give it the name now.
        cmake_language(EVAL CODE "cmake_language(DEFER CALL _morvane_finish_folder_program [[${program}]])")
    endif()
    set(${out} ${program} PARENT_SCOPE)
endfunction()

# At the end of the folder: each test's definitions, options and libraries, as the folder's CMakeLists left them,
# go to the folder's program.
function(_morvane_finish_folder_program program)
    get_target_property(tests ${program} MORVANE_TESTS)
    foreach(name ${tests})
        foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES)
            get_target_property(values ${name} ${property})
            if(NOT values)
                continue()
            endif()
            if(property STREQUAL "COMPILE_DEFINITIONS")
                foreach(def ${values})
                    string(REGEX REPLACE "=.*$" "" macro "${def}")
                    if(DEFINED _def_${macro} AND NOT _def_${macro} STREQUAL def)
                        message(FATAL_ERROR "The tests of ${program} define ${macro} differently (${_def_${macro}} "
                            "and ${def}, in ${name}): give one of them another name")
                    endif()
                    set(_def_${macro} "${def}")
                endforeach()
                target_compile_definitions(${program} PRIVATE ${values})
            elseif(property STREQUAL "COMPILE_OPTIONS")
                target_compile_options(${program} PRIVATE ${values})
            else()
                target_link_libraries(${program} PRIVATE ${values})
            endif()
        endforeach()
    endforeach()
    morvane_reuse_pch(${program})
endfunction()

# The name of the main the sources define with MORVANE_TEST_MAIN / MORVANE_QTEST_MAIN (empty when none), and
# whether one of them has a plain main instead.
function(_morvane_test_main key_out plain_out)
    set(key "")
    set(plain FALSE)
    foreach(src ${ARGN})
        get_filename_component(path ${src} ABSOLUTE)
        if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        file(STRINGS ${path} lines REGEX "MORVANE_(Q)?TEST(_GUILESS)?_MAIN[ \t]*\\(|(^|[^A-Za-z0-9_])(int[ \t]+main[ \t]*\\(|QTEST_(GUILESS_|APPLESS_)?MAIN[ \t]*\\()")
        foreach(line IN LISTS lines)
            if(line MATCHES "^[ \t]*#[ \t]*define")
                continue()
            elseif(line MATCHES "MORVANE_Q?TEST(_GUILESS)?_MAIN[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
                set(key ${CMAKE_MATCH_2})
            else()
                set(plain TRUE)
            endif()
        endforeach()
    endforeach()
    set(${key_out} "${key}" PARENT_SCOPE)
    set(${plain_out} ${plain} PARENT_SCOPE)
endfunction()

# A test in a program of its own: a source with a plain main.
function(_morvane_add_test_alone name kind)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    if(kind STREQUAL "gtest")
        target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    else()
        target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    endif()
    morvane_reuse_pch(${name})
    add_test(NAME ${name} COMMAND ${name})
    _morvane_test_env(${name})
endfunction()

function(_morvane_add_test name kind)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    foreach(src ${T_SOURCES})
        get_filename_component(path ${src} ABSOLUTE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    endforeach()
    _morvane_test_main(key plain ${T_SOURCES})
    if(plain)
        _morvane_add_test_alone(${name} ${kind} ${ARGN})
        return()
    endif()
    _morvane_folder_program(program)
    # The placeholder that carries the test's name: an empty source, no moc.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp)
    file(CONFIGURE OUTPUT ${placeholder} CONTENT "// The test @name@ is compiled into @program@.\n" @ONLY)
    add_library(${name} OBJECT ${placeholder})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF UNITY_BUILD OFF)
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    if(kind STREQUAL "qtest")
        target_link_libraries(${name} PRIVATE Qt6::Test)
    endif()
    target_sources(${program} PRIVATE ${T_SOURCES})
    target_link_libraries(${program} PRIVATE ${name})
    set_property(TARGET ${program} APPEND PROPERTY MORVANE_TESTS ${name})
    add_test(NAME ${name} COMMAND ${program})
    set(env)
    if(key)
        get_property(owner GLOBAL PROPERTY _MORVANE_MAIN_${program}_${key})
        if(owner)
            message(FATAL_ERROR "Tests ${owner} and ${name} share the program ${program} and both name their main "
                "${key}: rename one of them")
        endif()
        set_property(GLOBAL PROPERTY _MORVANE_MAIN_${program}_${key} ${name})
        list(APPEND env MORVANE_TEST_MAIN=${key})
    endif()
    if(kind STREQUAL "gtest")
        _morvane_gtest_filter(filter ${name} ${program} ${T_SOURCES})
        list(APPEND env GTEST_FILTER=${filter})
    elseif(NOT key)
        message(FATAL_ERROR "Test ${name}: no MORVANE_QTEST_MAIN in its sources")
    endif()
    _morvane_test_env(${name} ${env})
endfunction()

# morvane_add_gtest(<name> SOURCES a.cpp ... LIBS lib ...): Google Test cases, run by Google Test's own main unless a
# source has one of its own (MORVANE_TEST_MAIN).
function(morvane_add_gtest name)
    _morvane_add_test(${name} gtest ${ARGN})
endfunction()

# morvane_add_qtest(<name> SOURCES a.cpp ... LIBS lib ...): a Qt Test class (MORVANE_QTEST_MAIN in the source).
function(morvane_add_qtest name)
    _morvane_add_test(${name} qtest ${ARGN})
endfunction()
