#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (ctest on a private session bus, offscreen windows).
# Two builds. The first, in the default configuration, proves that each file compiles on its own and builds the
# benchmarks (not run) so that they never rot. The test build serves every other check: the address and
# undefined-behaviour sanitizers are on and compiler warnings are errors. Each target's sources are compiled in a few
# large units (unity build), so the Qt headers are parsed a few dozen times instead of several hundred; without
# optimisation and with line tables only (-g1: enough for the sanitizers' and a crash's stack traces) the build fits
# a machine with two cores. The mold linker links the test programs in a fifth of the ordinary linker's time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Unity batches can hide a file that leans on includes another file of its batch made: build everything once in
# the default configuration first, where each file is compiled on its own, as a user's plain cmake build does.
# It is as cheap as it can be (no optimisation, no debug information) and fails early, before the long build.
bash scripts/check-standalone.sh build-alone
# The end-to-end tests spend most of their time waiting for the simulated station's replies, not computing, so a
# small machine still runs four at once.
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4
bash scripts/build.sh build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DMORVANE_UNITY=ON \
    -DMORVANE_SANITIZE=ON -DMORVANE_WERROR=ON \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold
dbus-run-session -- env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    ctest --test-dir build-test --output-on-failure --parallel "$jobs" --timeout 900
