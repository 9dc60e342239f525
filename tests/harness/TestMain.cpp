// The main of every test folder's program: CTest runs one test of the folder at a time, naming its own main in
// MORVANE_TEST_MAIN (a child the test starts from its own program inherits it) or, for Google Test cases under
// Google Test's main, selecting the test's suites in GTEST_FILTER.
#include "TestMain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace morvane::test {
namespace {

struct Registered {
    const char *name;
    TestMain main;
};

std::vector<Registered> &registry()
{
    static std::vector<Registered> mains;
    return mains;
}

} // namespace

bool registerMain(const char *name, TestMain main)
{
    registry().push_back({name, main});
    return true;
}

} // namespace morvane::test

int main(int argc, char **argv)
{
    using morvane::test::registry;
    const char *wanted = std::getenv("MORVANE_TEST_MAIN");
    if (wanted == nullptr || *wanted == '\0') {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    for (const auto &entry : registry())
        if (std::strcmp(wanted, entry.name) == 0)
            return entry.main(argc, argv);
    std::fprintf(stderr, "MORVANE_TEST_MAIN names %s, which this program does not hold; it holds:\n", wanted);
    for (const auto &entry : registry())
        std::fprintf(stderr, "  %s\n", entry.name);
    return 2;
}
