#!/usr/bin/env bash
# Builds everything and runs every test: the README's test command.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The layers run one way: a new upward include fails before anything builds.
python3 scripts/layers.py check
# Changed C++ lines follow .clang-format (skipped without a base branch).
scripts/format-check.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVAK_TESTS=ON -DOVAK_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
