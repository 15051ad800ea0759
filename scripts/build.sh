#!/bin/sh
# Configures and builds into build/ (or $BUILD_DIR). Extra arguments go to cmake's configure step.
# ccache keeps the objects of one build for the next, and for the other build folders of the same tree.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
CCACHE_BASEDIR=$(pwd)
CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR CCACHE_NOHASHDIR
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
