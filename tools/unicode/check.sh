#!/usr/bin/env bash
# Regenerates the Unicode tables from the pinned package and compares them with the
# committed app/unicode_data.cpp. Exit 0: identical; 1: they differ (diff printed) or the
# regeneration failed; 77 (skipped, with the reason): node or npm is not installed, or the
# npm registry cannot be reached and the package is not in npm's cache.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "skipped (Unicode tables not checked): node or npm is not installed (scripts/setup.sh installs both)"
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A private copy keeps the installed package out of the work tree.
cp "$here/package.json" "$here/package-lock.json" "$here/generate.js" "$work/"
# A package already in npm's cache is taken from there; a registry that does not answer is
# given up on after a few seconds, not after npm's default minute of retries.
if ! (cd "$work" && npm ci --include=dev --ignore-scripts --no-audit --no-fund \
        --prefer-offline --fetch-retries=2 --fetch-retry-mintimeout=1000 \
        --fetch-retry-maxtimeout=4000 --fetch-timeout=30000 \
        --loglevel=error >"$work/npm.log" 2>&1); then
    network='code (ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH|ERR_SOCKET_TIMEOUT)'
    if reason=$(grep -Eo -m 1 "$network" "$work/npm.log"); then
        echo "skipped (Unicode tables not checked): the npm registry ($(npm config get registry)) cannot be reached" \
             "(npm error ${reason#code }), and the pinned package is not in npm's cache"
        exit 77
    fi
    cat "$work/npm.log" >&2
    echo "npm ci failed" >&2
    exit 1
fi

if ! node "$work/generate.js" "$work/unicode_data.cpp"; then
    echo "generation failed" >&2
    exit 1
fi

if ! diff -u --label app/unicode_data.cpp --label regenerated \
        "$repo/app/unicode_data.cpp" "$work/unicode_data.cpp"; then
    echo "app/unicode_data.cpp is stale: run node tools/unicode/generate.js" >&2
    exit 1
fi
echo "app/unicode_data.cpp matches its generator"
