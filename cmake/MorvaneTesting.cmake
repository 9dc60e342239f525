# Helpers that register tests with CTest. Every test runs with the offscreen platform and its own
# settings and documents folders, so that no test touches the user's real configuration, and the command server
# probes only the simulators' ports, never the machine's own serial ports. The simulated station shares the machine
# with the tests: on a loaded machine its reply can come later than a station's would, so the server gives every
# reply a second more.
find_package(GTest REQUIRED)

function(_morvane_test_env name)
    set(tmp ${CMAKE_BINARY_DIR}/testhome/${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${tmp}/config;XDG_DATA_HOME=${tmp}/data;XDG_RUNTIME_DIR=${tmp}/run;HOME=${tmp}/home;MORVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin;MORVANE_SERVER_SYSTEM_PORTS=0;MORVANE_SERVER_LINE_ALLOWANCE=1000"
        TIMEOUT 300)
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

# morvane_add_gtest(<name> SOURCES a.cpp ... LIBS lib ...)
function(morvane_add_gtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    morvane_reuse_pch(${name})
    add_test(NAME ${name} COMMAND ${name})
    _morvane_test_env(${name})
endfunction()

# morvane_add_qtest(<name> SOURCES a.cpp ... LIBS lib ...): a Qt Test program (QTEST_MAIN in the source).
function(morvane_add_qtest name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    morvane_reuse_pch(${name})
    add_test(NAME ${name} COMMAND ${name})
    _morvane_test_env(${name})
endfunction()
