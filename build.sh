#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Builds Pantrelle for Qt 5 into build/ and, with "test", runs the whole suite for both Qt majors.
#   ./build.sh          install what is missing, configure and build
#   ./build.sh test     the same, then run every test through CTest, then build and run them all
#                       again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/),
#                       then the threading tests under ThreadSanitizer (build-tsan/); then the
#                       whole suite and its sanitizer run once more for Qt 6 (build-qt6/ and
#                       build-qt6-asan/)
#   ./build.sh soak     the same as build, then the soak test's long run (100,000 jobs)
#   ./build.sh fuzz     a libFuzzer build (build-fuzz/) whose target runs for 60 seconds
#   ./build.sh demo     only the library and the command, with only the packages they need, then
#                       write, read and delete a secret with the pantrelle command
set -euo pipefail
cd "$(dirname "$0")"

# What the library, the host platform and the command need: all that the demo installs.
demo_packages=(
    cmake g++ make
    qtbase5-dev
    libssl-dev
    openjdk-17-jdk-headless
    libbcpkix-java
)

# Besides, for the tests, the sanitizer build, the benchmarks and the API reference.
packages=(
    "${demo_packages[@]}"
    pkg-config
    junit4
    clang libclang-rt-14-dev
    libbenchmark-dev
    dbus-daemon dbus-bin gnome-keyring libsecret-tools libsecret-1-dev
    qt6-base-dev qt6-base-dev-tools
    qttools5-dev-tools qt6-l10n-tools
    doxygen qt6-documentation-tools python3
    reuse
)

install_missing_packages() {
    local missing=()
    local package
    for package in "$@"; do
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

# The Qt 5 build is build/, the Qt 6 build build-qt6/.
build_directory() {
    if [ "$1" = 5 ]; then echo build; else echo "build-qt$1"; fi
}

configure_and_build_for() {
    local major=$1
    shift
    local directory
    directory=$(build_directory "$major")
    cmake -S . -B "$directory" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DPANTRELLE_QT_MAJOR_VERSION=$major" "$@"
    cmake --build "$directory" --parallel "$jobs"
}

configure_and_build() {
    configure_and_build_for 5 "$@"
}

run_tests() {
    ctest --test-dir "$(build_directory "$1")" --output-on-failure --parallel "$jobs" --timeout 600
}

sanitizer_flags="-fsanitize=address,undefined -fno-omit-frame-pointer"

configure_with_clang() {
    local directory=$1 flags=$2
    shift 2
    cmake -S . -B "$directory" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" "$@"
}

# A second build with clang's sanitizers, in which the whole suite runs again.
configure_and_build_with_clang() {
    configure_with_clang "$@"
    cmake --build "$1" --parallel "$jobs"
}

run_tests_with_sanitizers() {
    local major=$1
    shift
    local directory
    directory="$(build_directory "$major")-asan"
    configure_and_build_with_clang "$directory" "$sanitizer_flags" "-DPANTRELLE_QT_MAJOR_VERSION=$major" "$@"
    # Every test process starts the JVM (the library reads Java constants when it is loaded, and
    # the command's test runs the command): the VM handles SIGSEGV itself, and LeakSanitizer
    # cannot scan a process with a running VM (its tracer faults on the VM's guard pages), so
    # no test process runs with leak checking.
    ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$directory" --output-on-failure --parallel "$jobs" --timeout 1800
}

# The tests that run jobs on several threads, or the key store work on the library's thread (the
# backend tables run in both modes).
threading_tests=(tst_job tst_jobfinishedacrossthreads tst_jobthreads
                 tst_backendentries tst_backendenvelope tst_backendfailures tst_backendlisting tst_backendnames
                 tst_secretservicejobs)

run_threading_tests_with_thread_sanitizer() {
    configure_with_clang build-tsan "-fsanitize=thread -fno-omit-frame-pointer"
    cmake --build build-tsan --parallel "$jobs" --target "${threading_tests[@]}"
    local pattern
    pattern="^($(IFS='|'; echo "${threading_tests[*]}"))\$"
    # Qt and the JVM are not instrumented, and both order their memory through locks and fences
    # that ThreadSanitizer cannot see (Qt's mutexes are futexes, the JVM's heap is its own).
    # ignore_noninstrumented_modules keeps what their calls into the C library do (malloc,
    # memset, free) out of the race checks, while their pthread calls still synchronise; the
    # library's and the tests' own accesses are all checked, so no suppressions are needed. A
    # report makes the test process exit with 66, which fails the test.
    TSAN_OPTIONS=ignore_noninstrumented_modules=1:exitcode=66 \
        ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" --timeout 1800 -R "$pattern"
}

# Each Qt major's build and its sanitizer build; the Qt 5 build is already there. Each Qt 6 build
# is checked against the Qt 5 build of its kind: both install into one prefix, and each reads
# the entries that the other writes.
run_all_tests() {
    run_tests 5
    run_tests_with_sanitizers 5
    run_threading_tests_with_thread_sanitizer
    configure_and_build_for 6 -DBUILD_TESTING=ON -DPANTRELLE_BUILD_BENCHMARKS=ON "-DPANTRELLE_OTHER_MAJOR_BUILD_DIR=$PWD/build"
    run_tests 6
    run_tests_with_sanitizers 6 "-DPANTRELLE_OTHER_MAJOR_BUILD_DIR=$PWD/build-asan"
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

mode=${1:-build}
case "$mode" in
    demo)
        install_missing_packages "${demo_packages[@]}"
        configure_and_build -DBUILD_TESTING=OFF
        tools/demo.sh build/tools/pantrelle
        exit ;;
    build|test|soak|fuzz) ;;
    *) echo "usage: $0 [build|test|demo|soak|fuzz]" >&2; exit 2 ;;
esac

install_missing_packages "${packages[@]}"
# A demo run before leaves the tests switched off in build/'s cache. The benchmarks are built with
# each major's build, so that a change which breaks them fails here and not only in bench/run.
configure_and_build -DBUILD_TESTING=ON -DPANTRELLE_BUILD_BENCHMARKS=ON

case "$mode" in
    build) ;;
    test) run_all_tests ;;
    soak) run_soak ;;
    fuzz) run_fuzzer ;;
esac
