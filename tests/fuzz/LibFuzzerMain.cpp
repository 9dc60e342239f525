// A libFuzzer program for one file reader (MORVANE_FUZZ_TARGET names it); built only with MORVANE_FUZZERS=ON
// and a compiler that has -fsanitize=fuzzer. Seeds: the files listed in FuzzCorpusTest.cpp.
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fuzz::Target *target = [] {
        for (const fuzz::Target &t : fuzz::kTargets)
            if (std::strcmp(t.name, MORVANE_FUZZ_TARGET) == 0)
                return &t;
        std::abort();
    }();
    const QString wrong = target->run(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (!wrong.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", target->name, qPrintable(wrong));
        std::abort();
    }
    return 0;
}
