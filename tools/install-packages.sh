#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs and the machine lacks.
#
#   tools/install-packages.sh         what the default preset needs: the
#                                     build, the tests, vekhost, benchmarks
#   tools/install-packages.sh --ci    also .ci/packages: the 32-bit and
#                                     Windows targets, wine, the fuzzers
#
# Installed packages are left alone, so a second run changes nothing and
# needs no network. Runs apt-get as root, through sudo otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake make g++ googletest libgtest-dev libgmock-dev locales nlohmann-json3-dev
          libbenchmark-dev libxml2-dev time)
if [ "${1:-}" = "--ci" ]; then
  mapfile -t -O "${#packages[@]}" packages < <(grep -v '^#' .ci/packages)
elif [ -n "${1:-}" ]; then
  echo "usage: tools/install-packages.sh [--ci]" >&2
  exit 2
fi

missing=()
for package in "${packages[@]}"; do
  [ -n "$package" ] || continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ "${#missing[@]}" -gt 0 ] || exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "installing ${missing[*]} needs root (or sudo)" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':i386$\|^wine32$'; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y "${missing[@]}"
