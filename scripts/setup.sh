#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Asks apt only for what is missing, so a
# second run costs nothing.
# Usage: bash scripts/setup.sh [show|all]
#   show     what building and showing the show needs (scripts/run-show.sh)
#   all      everything: the tests, the sanitizer, fuzz, Windows and web builds, and making and
#            checking the downloads (the default; `package` is another name for it)
set -euo pipefail

# Building the show (preset show): compiler, CMake, Ninja, SDL2 for the window and the sound,
# libpng, zlib and CLI11 for introtool (configured with them), stb_image (header only) for the
# maker's pictures. makeart's quantiser is built from third_party/.
show_packages=(
  g++ make cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libcli11-dev libstb-dev
)
# The rest: the unit tests and benchmarks, the test command's compiler cache, clang for the fuzz
# targets, clang-format and clang-tidy (run-clang-tidy) for the quality gate, the X tools of the
# end-to-end tests, the MinGW-w64 cross build run under Wine (and signed with a throw-away
# certificate), and Emscripten with Chromium for the web page and its browser test (esbuild
# minifies the pages' scripts; ImageMagick, above, cuts the page's icon out of the balls).
test_packages=(
  build-essential git libgif-dev ccache
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xdotool x11-utils imagemagick openbox sox
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 pulseaudio pulseaudio-utils
  osslsigncode openssl
  emscripten chromium esbuild
)

# The downloads: manual pages from --help, Debian's package checker and builder, the zip
# archiver, the byte-by-byte comparison of two builds, and a fresh Debian root to install in.
package_packages=(help2man lintian dpkg-dev zip unzip diffoscope debootstrap)

case ${1:-all} in
  show) packages=("${show_packages[@]}") ;;
  all | package) packages=("${show_packages[@]}" "${test_packages[@]}" "${package_packages[@]}") ;;
  *) echo "setup: usage: setup.sh [show|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The web page's browser test runs on Node.js and npm (playwright-core, npm ci in tests/web).
# A Node.js from elsewhere that brings its own npm counts: Debian's npm would conflict with it.
if [ "${1:-all}" != show ]; then
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
