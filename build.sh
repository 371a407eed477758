#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Builds Pantrelle for Qt 5 into build/ and, with "test", runs the whole suite for both Qt majors.
#   ./build.sh          install what is missing, configure and build
#   ./build.sh test     the same, then run every test through CTest; then the Qt 6 build
#                       (build-qt6/) and its suite, but for the tests that no Qt major changes;
#                       then the C++ tests once more under
#                       AddressSanitizer and UndefinedBehaviorSanitizer for Qt 6 (build-qt6-asan/),
#                       and for Qt 5 those that run the code only a Qt 5 build has (build-asan/);
#                       then the threading tests under ThreadSanitizer for each major (build-tsan/,
#                       build-tsan-qt6/). The builds after the first are made beside the tests,
#                       at the lowest priority. Each phase's time is shown as it ends and in a
#                       table at the end.
#   ./build.sh soak     the same as build, then the soak test's long run (100,000 jobs)
#   ./build.sh fuzz     a libFuzzer build (build-fuzz/) whose target runs for 60 seconds
#   ./build.sh demo     only the library and the command, with only the packages they need, then
#                       write, read and delete a secret with the pantrelle command
# Options, before or after the mode:
#   -j N, --jobs N      compile and run tests N at a time (default: $PANTRELLE_JOBS, else the
#                       number of processors), for a machine shared with others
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
    # Qt Core's private headers: the device build's compile check reaches Qt 6's activity results there.
    qt6-base-private-dev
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

usage() {
    echo "usage: $0 [-j N] [build|test|demo|soak|fuzz]" >&2
}

jobs=${PANTRELLE_JOBS:-$(nproc 2>/dev/null || echo 2)}
mode=build
while [ $# -gt 0 ]; do
    case "$1" in
        -j|--jobs)
            [ $# -ge 2 ] || { usage; exit 2; }
            jobs=$2
            shift 2 ;;
        -j*) jobs=${1#-j}; shift ;;
        --jobs=*) jobs=${1#--jobs=}; shift ;;
        -h|--help) usage; exit 0 ;;
        demo|build|test|soak|fuzz) mode=$1; shift ;;
        *) usage; exit 2 ;;
    esac
done
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "$0: the job count must be a whole number from 1 up, not '$jobs'" >&2
    exit 2
fi

# Each phase's name and time in seconds, a line each, for the table at the end; the builds that
# run in the background (see run_all_tests) write theirs into the same file.
run_state=$(mktemp -d "${TMPDIR:-/tmp}/pantrelle-build.XXXXXX")
phase_times=$run_state/phase-times
phase_suffix=""

# Runs a command as one phase of the run: its time is shown when it ends and kept for the table.
phase() {
    local name=$1$phase_suffix
    shift
    local start=$SECONDS status=0
    "$@" || status=$?
    if [ "$status" -ne 0 ]; then
        printf '%s (failed)\t%d\n' "$name" $((SECONDS - start)) >> "$phase_times"
        exit "$status"
    fi
    printf '%s\t%d\n' "$name" $((SECONDS - start)) >> "$phase_times"
    printf -- '-- %s took %d s\n' "$name" $((SECONDS - start))
}

background_builds=""

finish() {
    local status=$?
    # A failure leaves no build running behind it.
    if [ -n "$background_builds" ]; then
        kill -TERM -- "-$background_builds" 2>/dev/null || true
    fi
    if [ -s "$phase_times" ]; then
        local name seconds
        printf '\n%-48s %8s\n' "Phase" "Seconds"
        while IFS=$'\t' read -r name seconds; do
            printf '%-48s %8d\n' "$name" "$seconds"
        done < "$phase_times"
        printf '%-48s %8d\n' "Whole run" "$SECONDS"
    fi
    rm -rf "$run_state"
    exit "$status"
}
trap finish EXIT
# An interrupted run ends through finish too, which stops the builds that run beside the tests in
# a process group of their own, out of the terminal's reach.
trap 'exit 130' INT
trap 'exit 143' TERM

# The Qt 5 build is build/, the Qt 6 build build-qt6/.
build_directory() {
    if [ "$1" = 5 ]; then echo build; else echo "build-qt$1"; fi
}

# The directory of a sanitizer build of a major: build-asan/ and build-qt6-asan/, build-tsan/
# and build-tsan-qt6/, as they always were.
sanitizer_directory() {
    local major=$1 kind=$2
    if [ "$kind" = asan ]; then
        echo "$(build_directory "$major")-asan"
    elif [ "$major" = 5 ]; then
        echo "build-$kind"
    else
        echo "build-$kind-qt$major"
    fi
}

configure_and_build_for() {
    local major=$1
    shift
    local directory
    directory=$(build_directory "$major")
    # Line tables only (-g1): backtraces keep their files and lines, and GCC compiles a third
    # faster than with full debug information, which a debugger session builds for itself.
    phase "Qt $major: configure" \
        cmake -S . -B "$directory" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
        "-DPANTRELLE_QT_MAJOR_VERSION=$major" "$@"
    phase "Qt $major: build" cmake --build "$directory" --parallel "$jobs"
}

configure_and_build() {
    configure_and_build_for 5 "$@"
}

# A regular expression that matches exactly the named tests, and the parts that a test split
# into parts runs as (see pantrelle_add_test).
tests_pattern() {
    local IFS='|'
    echo "^($*)(/[0-9]+)?\$"
}

# The tests whose outcome is the same whichever Qt major is built: they check the Java stand-ins
# on their own, the documents and the sources' licences. They run in the Qt 5 build only.
major_independent_tests=(reuse-lint tst_keystoreconformance android-guide-java-names
                         api-reference api-reference-complete)

# The tests in which no code of ours runs but through the compiler or through a build of another
# kind (documents, snippets compiled for syntax, the installed package and its consumers, the
# translation template): a sanitizer build proves nothing more with them. The installed
# example's own test stays, for the test device that only it uses, and with it the installation
# that it needs.
sanitizer_free_tests=("${major_independent_tests[@]}" 'snippet-.*' 'device-api-qt[0-9]+:.*' translation-template-current
                      'package-consumer-.*' package-build-paths 'package-relocate.*' 'example-tokenstore-relocated-.*')

# The tests that run the code only a Qt 5 build has, the host's Qt Android Extras API and the
# bridge's Qt 5 call base: with coverage, these run every line of it that the whole suite runs.
# Every other line of ours is the same for both majors and runs in the Qt 6 sanitizer build.
qt5_only_code_tests=(tst_jniobject tst_bridge tst_backendfailures tst_soak)

# The tests that run jobs on several threads, or the key store work on the library's thread (the
# backend tables run in both modes).
threading_tests=(tst_job tst_jobfinishedacrossthreads tst_jobthreads
                 tst_backendentries tst_backendenvelope tst_backendfailures tst_backendlisting tst_backendnames
                 tst_secretservicejobs)

# ctest starts the tests that took longest first when it has their times from a run before. A
# fresh build directory takes them from the build that ran the same tests before it.
borrow_test_times() {
    local from=$1/Testing/Temporary/CTestCostData.txt to=$2/Testing/Temporary
    if [ -f "$from" ] && [ ! -f "$to/CTestCostData.txt" ]; then
        mkdir -p "$to"
        cp "$from" "$to/"
    fi
}

run_tests() {
    local major=$1
    shift
    borrow_test_times build "$(build_directory "$major")"
    phase "Qt $major: test" \
        ctest --test-dir "$(build_directory "$major")" --output-on-failure --parallel "$jobs" --timeout 600 "$@"
}

sanitizer_flags="-fsanitize=address,undefined -fno-omit-frame-pointer"

configure_with_clang() {
    local directory=$1 flags=$2
    shift 2
    cmake -S . -B "$directory" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" "$@"
}

# A second build with clang's sanitizers, of everything.
configure_and_build_with_clang() {
    configure_with_clang "$@"
    cmake --build "$1" --parallel "$jobs"
}

# A build of a major with clang's AddressSanitizer and UndefinedBehaviorSanitizer:
# build_with_sanitizers MAJOR TARGETS CMAKE_OPTIONS..., where TARGETS are the targets to build,
# or "all".
build_with_sanitizers() {
    local major=$1 targets=$2
    shift 2
    local directory
    directory=$(sanitizer_directory "$major" asan)
    phase "Qt $major ASan/UBSan: configure" \
        configure_with_clang "$directory" "$sanitizer_flags" "-DPANTRELLE_QT_MAJOR_VERSION=$major" "$@"
    # shellcheck disable=SC2086 # the targets are words
    phase "Qt $major ASan/UBSan: build" cmake --build "$directory" --parallel "$jobs" --target $targets
}

# C++ tests run again in the sanitizer build of a major; the further arguments are ctest's.
run_tests_with_sanitizers() {
    local major=$1
    shift
    local directory
    directory=$(sanitizer_directory "$major" asan)
    borrow_test_times "$(build_directory "$major")" "$directory"
    # Every test process starts the JVM (the library reads Java constants when it is loaded, and
    # the command's test runs the command): the VM handles SIGSEGV itself, and LeakSanitizer
    # cannot scan a process with a running VM (its tracer faults on the VM's guard pages), so
    # no test process runs with leak checking.
    phase "Qt $major ASan/UBSan: test" env \
        ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$directory" --output-on-failure --parallel "$jobs" --timeout 1800 "$@"
}

# The threading tests that run under ThreadSanitizer for a major. Qt 6's QProcess starts a child
# with clone(), after which ThreadSanitizer's own fork handling fails a check in the child; the
# keyring's job tests start their bus and keyring daemons that way, so they run under it in the
# Qt 5 build only (the code they run is the same for both majors).
thread_sanitizer_tests() {
    local test
    for test in "${threading_tests[@]}"; do
        [ "$1" = 6 ] && [ "$test" = tst_secretservicejobs ] && continue
        echo "$test"
    done
}

# A build of a major with clang's ThreadSanitizer, of the threading tests.
build_with_thread_sanitizer() {
    local major=$1
    local directory tests
    directory=$(sanitizer_directory "$major" tsan)
    mapfile -t tests < <(thread_sanitizer_tests "$major")
    phase "Qt $major TSan: configure" \
        configure_with_clang "$directory" "-fsanitize=thread -fno-omit-frame-pointer" "-DPANTRELLE_QT_MAJOR_VERSION=$major"
    phase "Qt $major TSan: build" cmake --build "$directory" --parallel "$jobs" --target "${tests[@]}"
}

run_threading_tests_with_thread_sanitizer() {
    local major=$1
    local directory tests
    directory=$(sanitizer_directory "$major" tsan)
    mapfile -t tests < <(thread_sanitizer_tests "$major")
    borrow_test_times "$(build_directory "$major")" "$directory"
    # Qt and the JVM are not instrumented, and both order their memory through locks and fences
    # that ThreadSanitizer cannot see (Qt's mutexes are futexes, the JVM's heap is its own).
    # ignore_noninstrumented_modules keeps what their calls into the C library do (malloc,
    # memset, free) out of the race checks, while their pthread calls still synchronise; the
    # library's and the tests' own accesses are all checked, so no suppressions are needed. A
    # report makes the test process exit with 66, which fails the test.
    phase "Qt $major TSan: test" env TSAN_OPTIONS=ignore_noninstrumented_modules=1:exitcode=66 \
        ctest --test-dir "$directory" --output-on-failure --parallel "$jobs" --timeout 1800 \
            -R "$(tests_pattern "${tests[@]}")"
}

# The builds that the tests after the Qt 5 build's need, in the order the tests need them. The
# Qt 6 builds are checked against the Qt 5 build: both install into one prefix, and each reads
# the entries that the other writes.
later_builds=(qt6 qt6-asan qt5-asan qt5-tsan qt6-tsan)

build_for_later_tests() {
    case "$1" in
        qt6) configure_and_build_for 6 -DBUILD_TESTING=ON -DPANTRELLE_BUILD_BENCHMARKS=ON \
                 "-DPANTRELLE_OTHER_MAJOR_BUILD_DIR=$PWD/build" ;;
        qt6-asan) build_with_sanitizers 6 all "-DPANTRELLE_OTHER_MAJOR_BUILD_DIR=$PWD/build" ;;
        qt5-asan) build_with_sanitizers 5 "${qt5_only_code_tests[*]}" ;;
        qt5-tsan) build_with_thread_sanitizer 5 ;;
        qt6-tsan) build_with_thread_sanitizer 6 ;;
    esac
}

# Makes the later builds one after another, at the lowest priority, while the tests run: a test
# process waits often (for the processes it starts, for a lock, for a terminal), and a build
# takes the processors that the tests leave. Each build's output and exit status are kept for
# the tests that wait for it.
make_later_builds() {
    renice -n 19 -p "$BASHPID" >/dev/null
    trap - EXIT
    phase_suffix=" (beside the tests)"
    local build status
    for build in "${later_builds[@]}"; do
        status=0
        (build_for_later_tests "$build") > "$run_state/$build.log" 2>&1 || status=$?
        echo "$status" > "$run_state/$build.status"
        [ "$status" -eq 0 ] || exit "$status"
    done
}

# Waits for a later build, then shows its output, which stops the run if it failed.
await_build() {
    local build=$1 start=$SECONDS
    while [ ! -f "$run_state/$build.status" ]; do
        if ! kill -0 "$background_builds" 2>/dev/null && [ ! -f "$run_state/$build.status" ]; then
            echo "$0: the background builds ended before the $build build" >&2
            exit 1
        fi
        sleep 1
    done
    cat "$run_state/$build.log"
    if [ $((SECONDS - start)) -gt 0 ]; then
        printf '%s\t%d\n' "Waiting for the $build build" $((SECONDS - start)) >> "$phase_times"
    fi
    local status
    status=$(cat "$run_state/$build.status")
    [ "$status" -eq 0 ] || exit "$status"
}

# Each Qt major's build and its sanitizer builds; the Qt 5 build is already there. The Qt 6
# sanitizer build runs every C++ test, the Qt 5 one those of the code that only Qt 5 has.
run_all_tests() {
    set -m
    make_later_builds &
    background_builds=$!
    set +m
    run_tests 5
    await_build qt6
    run_tests 6 -E "$(tests_pattern "${major_independent_tests[@]}")"
    await_build qt6-asan
    # example-tokenstore-qt5 is the Qt 5 build's own, without the sanitizers.
    run_tests_with_sanitizers 6 -E "$(tests_pattern "${sanitizer_free_tests[@]}" example-tokenstore-qt5)"
    await_build qt5-asan
    run_tests_with_sanitizers 5 -R "$(tests_pattern "${qt5_only_code_tests[@]}")"
    await_build qt5-tsan
    run_threading_tests_with_thread_sanitizer 5
    await_build qt6-tsan
    run_threading_tests_with_thread_sanitizer 6
    background_builds=""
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

case "$mode" in
    demo)
        install_missing_packages "${demo_packages[@]}"
        configure_and_build -DBUILD_TESTING=OFF
        tools/demo.sh build/tools/pantrelle
        exit ;;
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
