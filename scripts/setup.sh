# shellcheck shell=bash
# Sourced by scripts/build, scripts/test and scripts/bench: installs what a fresh Debian
# machine lacks, and holds the steps they share.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

# Debian packages, each named with one command or file that shows it is present. Paths that
# hold a version number are not used: they change with every point release of the compiler.
required_packages=(
  "cmake:cmake"
  "ninja-build:ninja"
  "g++:g++"
  "libgtest-dev:/usr/include/gtest/gtest.h"
  "clang:clang++"
  "g++-mingw-w64-x86-64-win32:x86_64-w64-mingw32-g++-win32"
  "gcc-mingw-w64-x86-64-win32:x86_64-w64-mingw32-gcc-win32"
  "binutils-mingw-w64-x86-64:x86_64-w64-mingw32-windres"
  "mingw-w64-x86-64-dev:/usr/x86_64-w64-mingw32/include/windows.h"
  "wine:wine"
  "wine64:/usr/lib/wine/wine64"
  "nodejs:node"
  "npm:npm"
  "clang-format:clang-format"
  "shellcheck:shellcheck"
)

missing=()
for entry in "${required_packages[@]}"; do
  package=${entry%%:*}
  probe=${entry#*:}
  if [[ $probe == /* ]]; then
    [[ -e $probe ]] || missing+=("$package")
  else
    command -v "$probe" >/dev/null 2>&1 || missing+=("$package")
  fi
done

# The sanitizer and fuzzer runtime belongs to one clang version: ask the compiler where it
# looks for it. Without clang yet, the runtime of Debian's default clang comes with it.
if command -v clang++ >/dev/null 2>&1; then
  fuzzer_runtime=$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)
  if [[ $fuzzer_runtime != /* || ! -e $fuzzer_runtime ]]; then
    missing+=("libclang-rt-$(clang++ -dumpversion | cut -d . -f 1)-dev")
  fi
else
  missing+=("libclang-rt-dev")
fi

if ((${#missing[@]})); then
  install_command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    apt_get=(apt-get)
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt_get=(sudo -n apt-get)
  else
    echo "error: these Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root. As root, run:" >&2
    echo "  $install_command" >&2
    echo "then run this script again." >&2
    exit 1
  fi
  echo "Installing the missing Debian packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if ! "${apt_get[@]}" update || ! "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"; then
    echo "error: apt-get could not install ${missing[*]} (its messages are above)." >&2
    echo "Once the cause is fixed, run as root: $install_command" >&2
    exit 1
  fi
fi

# Locks that let two of these scripts run in one clone at once: fd 8 for a whole script's own
# build trees, fd 9 for build/windows and dist/, which several scripts build. Anything that
# may leave a process running (Wine starts a daemon) is started with both closed, so that a
# lock ends with the script that took it.
lock() {
  local fd=$1 name=$2 what=$3
  mkdir -p build
  eval "exec $fd>build/$name.lock"
  if ! flock -n "$fd"; then
    echo "Waiting: $what is in use by another run in this clone..." >&2
    flock "$fd"
  fi
}
lock_windows() { lock 9 windows "build/windows"; }
unlock_windows() { exec 9>&-; }

# The application's host: LAUNCHER_HOST when set and not empty, else the default. It is
# passed on every configure, so a host given once (or rejected) never stays in the cache.
readonly default_host=localhost
host=${LAUNCHER_HOST:-$default_host}

# Configures and builds the windows preset with `host`. The caller holds lock_windows.
build_windows() {
  local log=build/windows-configure.log
  if ! cmake --preset windows "-DLAUNCHER_HOST=$host" >"$log" 2>&1; then
    cat "$log" >&2
    if grep -q "it must be a plain host name" "$log"; then
      echo "error: LAUNCHER_HOST=\"$host\" is not a plain host name; nothing was built." >&2
      echo "Run again with a host name (LAUNCHER_HOST=app.example.com $0) or without" \
           "LAUNCHER_HOST for the default ($default_host)." >&2
    else
      echo "error: configuring build/windows failed (see above)." >&2
    fi
    exit 1
  fi
  cmake --build --preset windows
}

# The host that the windows build tree was last configured with.
built_host() {
  sed -n 's/^LAUNCHER_HOST:[A-Z]*=//p' build/windows/CMakeCache.txt
}

# Builds the windows preset and puts its launcher.exe at dist/launcher.exe, replacing the
# file at once so that no reader sees half of it. With a folder, also copies launcher.exe and
# the stand-in browser there, as built by this run even when another run rebuilds them next.
build_dist() {
  local copies=${1:-}
  lock_windows
  build_windows
  mkdir -p dist
  cp build/windows/app/launcher.exe dist/.launcher.exe.new
  mv -f dist/.launcher.exe.new dist/launcher.exe
  if [[ -n $copies ]]; then
    cp build/windows/app/launcher.exe build/windows/tests/stand_in_browser/stand_in_browser.exe \
      "$copies/"
  fi
  echo "Built dist/launcher.exe for http://$(built_host)"
  unlock_windows
}
