#!/usr/bin/env bash
# Builds everything (the programs, the tests, the benchmarks) once in the default configuration, into the folder
# given (default: build-alone). Without unity batches each source file is compiled on its own, so a file that only
# compiled because its batch put another file's includes before it fails here, named on a FAILED line. The build
# goes on with every file that does not wait for a failed library, so most such files are named in one run. No
# optimisation and no debug information: whether each file compiles is all
# this build is for. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-alone}; shift || true
cmake -S . -B "$dir" -G Ninja -DMORVANE_BENCHMARKS=ON \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold "$@" >/dev/null
if ! cmake --build "$dir" --parallel "$(nproc)" -- -k 0; then
    echo "check-standalone.sh: some files do not compile on their own (see the FAILED lines above): each must" \
         "include what it uses, as in a build without -DMORVANE_UNITY=ON" >&2
    exit 1
fi
