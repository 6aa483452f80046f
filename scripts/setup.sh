# Sourced by scripts/build and scripts/test: installs what a fresh Debian machine lacks.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages, each named with one command or file that shows it is present.
required_packages=(
  "cmake:cmake"
  "ninja-build:ninja"
  "g++:g++"
  "libgtest-dev:/usr/include/gtest/gtest.h"
  "clang:clang++"
  "libclang-rt-14-dev:/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a"
  "g++-mingw-w64-x86-64-win32:x86_64-w64-mingw32-g++-win32"
  "gcc-mingw-w64-x86-64-win32:x86_64-w64-mingw32-gcc-win32"
  "binutils-mingw-w64-x86-64:x86_64-w64-mingw32-windres"
  "mingw-w64-x86-64-dev:/usr/x86_64-w64-mingw32/include/windows.h"
  "wine:wine"
  "wine64:/usr/lib/wine/wine64"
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

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  if [[ $(id -u) -eq 0 ]]; then
    apt_get=(apt-get)
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt_get=(sudo apt-get)
  else
    echo "error: these Debian packages are missing and cannot be installed without root:" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${apt_get[@]}" update -qq
  "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cd "$repo"

build_windows() {
  cmake --preset windows >/dev/null
  cmake --build --preset windows
  mkdir -p dist
  cp build/windows/app/launcher.exe dist/launcher.exe
}
