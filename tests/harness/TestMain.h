#pragma once

// The tests of one folder are linked into one program, whose main (TestMain.cpp) runs one test at a time. A test
// that needs a main of its own defines it with MORVANE_TEST_MAIN(Name) followed by the body, in which `argc` and
// `argv` are the program's arguments; a Qt Test class uses MORVANE_QTEST_MAIN(Class) or
// MORVANE_QTEST_GUILESS_MAIN(Class) where a program of its own would use QTEST_MAIN or QTEST_GUILESS_MAIN.
// MORVANE_TEST_MAIN in the environment names the main to run; without it Google Test's main runs.

#include <QtTest/qtest.h>

namespace morvane::test {

using TestMain = int (*)(int argc, char **argv);

// Registers the main `name`; returns true.
bool registerMain(const char *name, TestMain main);

} // namespace morvane::test

#define MORVANE_TEST_MAIN(Name)                                                                                       \
    static int morvaneTestMain_##Name(int argc, char **argv);                                                          \
    [[maybe_unused]] static const bool morvaneTestMainRegistered_##Name =                                              \
        ::morvane::test::registerMain(#Name, &morvaneTestMain_##Name);                                                 \
    static int morvaneTestMain_##Name(int argc, char **argv)

#define MORVANE_QTEST_MAIN_WITH(TestObject, ...)                                                                      \
    MORVANE_TEST_MAIN(TestObject)                                                                                      \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#define MORVANE_QTEST_MAIN(TestObject) MORVANE_QTEST_MAIN_WITH(TestObject, QTEST_MAIN_SETUP())
#define MORVANE_QTEST_GUILESS_MAIN(TestObject) MORVANE_QTEST_MAIN_WITH(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
