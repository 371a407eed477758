#!/usr/bin/env bash
# Builds Pantrelle into build/ and, with "test", runs the whole suite.
#   ./build.sh          install what is missing, configure and build
#   ./build.sh test     the same, then run every test through CTest
#   ./build.sh demo     the same, then write, read and delete a secret with the pantrelle command
set -euo pipefail
cd "$(dirname "$0")"

packages=(
    cmake g++ make pkg-config
    qtbase5-dev
    openjdk-17-jdk-headless
    libbcpkix-java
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

install_missing_packages
configure_and_build

case "${1:-build}" in
    build) ;;
    test) run_tests ;;
    demo) tools/demo.sh build/tools/pantrelle ;;
    *) echo "usage: $0 [build|test|demo]" >&2; exit 2 ;;
esac
