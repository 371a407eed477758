#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Builds Pantrelle into build/ and, with "test", runs the whole suite.
#   ./build.sh          install what is missing, configure and build
#   ./build.sh test     the same, then run every test through CTest, then build and run them all
#                       again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   ./build.sh soak     the same as build, then the soak test's long run (100,000 jobs)
#   ./build.sh fuzz     a libFuzzer build (build-fuzz/) whose target runs for 60 seconds
#   ./build.sh demo     the same, then write, read and delete a secret with the pantrelle command
set -euo pipefail
cd "$(dirname "$0")"

packages=(
    cmake g++ make pkg-config
    qtbase5-dev
    openjdk-17-jdk-headless
    libbcpkix-java
    junit4
    clang libclang-rt-14-dev
    libbenchmark-dev
    doxygen qt6-documentation-tools python3
    reuse
)

install_missing_packages() {
    local missing=()
    local package
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local command=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${command[@]}"
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive "${command[@]}"
    else
        echo "Pantrelle needs these Debian packages. Install them with:" >&2
        echo "  sudo ${command[*]}" >&2
        exit 1
    fi
}

jobs=$(nproc 2>/dev/null || echo 2)

configure_and_build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build --parallel "$jobs"
}

run_tests() {
    ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600
}

sanitizer_flags="-fsanitize=address,undefined -fno-omit-frame-pointer"

# A second build with clang's sanitizers, in which the whole suite runs again.
configure_and_build_with_clang() {
    local directory=$1 flags=$2
    shift 2
    cmake -S . -B "$directory" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" "$@"
    cmake --build "$directory" --parallel "$jobs"
}

run_tests_with_sanitizers() {
    configure_and_build_with_clang build-asan "$sanitizer_flags"
    # Every test process starts the JVM (the library reads Java constants when it is loaded, and
    # the command's test runs the command): the VM handles SIGSEGV itself, and LeakSanitizer
    # cannot scan a process with a running VM (its tracer faults on the VM's guard pages), so
    # no test process runs with leak checking.
    ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 1800
}

run_soak() {
    PANTRELLE_SOAK_JOBS=100000 ctest --test-dir build --output-on-failure -R '^tst_soak$' --timeout 3600
}

run_fuzzer() {
    configure_and_build_with_clang build-fuzz "$sanitizer_flags" -DPANTRELLE_BUILD_FUZZERS=ON
    local corpus=build-fuzz/fuzz/corpus
    mkdir -p "$corpus"
    # libFuzzer's own SIGSEGV handler and leak check are off for the same reasons as in the tests.
    ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 PANTRELLE_HOST_CHECK_JNI=1 \
        build-fuzz/fuzz/fuzz_readjob -max_total_time=60 -handle_segv=0 -detect_leaks=0 -rss_limit_mb=4096 \
        -artifact_prefix=build-fuzz/fuzz/ "$corpus" fuzz/corpus/readjob fuzz/seeds
    # New inputs stay in build-fuzz/; to keep them as test cases, merge them into the kept corpus:
    #   build-fuzz/fuzz/fuzz_readjob -merge=1 fuzz/corpus/readjob build-fuzz/fuzz/corpus
}

install_missing_packages
configure_and_build

case "${1:-build}" in
    build) ;;
    test) run_tests; run_tests_with_sanitizers ;;
    soak) run_soak ;;
    fuzz) run_fuzzer ;;
    demo) tools/demo.sh build/tools/pantrelle ;;
    *) echo "usage: $0 [build|test|demo|soak|fuzz]" >&2; exit 2 ;;
esac
