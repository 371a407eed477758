#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

# Shows what one entry goes through, with the pantrelle command: written, read back, where its
# ciphertext and its key end up, and deleted. Everything lives in a temporary directory of its
# own, so the user's settings and key store are left alone.
#   tools/demo.sh [path/to/pantrelle]     (default: build/tools/pantrelle)
set -euo pipefail
cd "$(dirname "$0")/.."

pantrelle=$(realpath "${1:-build/tools/pantrelle}")
workdir=$(mktemp -d "${TMPDIR:-/tmp}/pantrelle-demo.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
export PANTRELLE_HOST_KEYSTORE="$workdir/host-keystore"
# The demo shows the host key store's files, and a fresh machine has no desktop session whose
# keyring it could use; on a desktop the command keeps its entries in the keyring by default.
export PANTRELLE_BACKEND=host
export XDG_CONFIG_HOME="$workdir/config"

service=org.example.mail
key=alice@example.org
secret='correct horse battery staple'
settings_file="$XDG_CONFIG_HOME/$service.conf"

step() { printf '\n== %s\n' "$*"; }

step "Writing the secret '$secret' for service $service, key $key (given on standard input, never as an argument)"
printf '%s' "$secret" | "$pantrelle" write "$service" "$key"

step "Reading it back: the host key store's private key decrypts what the settings hold"
read_back=$("$pantrelle" read "$service" "$key")
printf '%s\n' "$read_back"
if [ "$read_back" != "$secret" ]; then
    echo "demo: the secret read back differs from the one written" >&2
    exit 1
fi

step "The settings file $settings_file keeps only the RSA ciphertext and the data mode"
cat "$settings_file"

step "The host key store $PANTRELLE_HOST_KEYSTORE keeps the entry's RSA key pair, guarded by file permissions alone"
ls -la "$PANTRELLE_HOST_KEYSTORE"

step "Deleting the entry removes its key pair and its settings values; a read then finds nothing (exit status 1)"
"$pantrelle" delete "$service" "$key"
ls -la "$PANTRELLE_HOST_KEYSTORE"
status=0
"$pantrelle" read "$service" "$key" || status=$?
echo "exit status $status"
if [ "$status" -ne 1 ]; then
    echo "demo: the deleted entry is still readable" >&2
    exit 1
fi

step "Removing the demo's temporary directory $workdir"
