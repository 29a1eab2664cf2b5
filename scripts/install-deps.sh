#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail
packages=(g++ cmake ninja-build ccache libgtest-dev libgmock-dev lld libbenchmark-dev
          clang libclang-rt-14-dev libfreetype-dev fonts-dejavu-core libpng-dev python3-iapws
          libcairo2-dev libcups2-dev cups printer-driver-cups-pdf poppler-utils libsdl2-dev libx11-dev libxfixes-dev xvfb xclip liblapack-dev libffi-dev
          libuemf-dev libgsf-1-dev unixodbc-dev libsqliteodbc libdbus-1-dev dbus-daemon dbus-bin libglib2.0-bin python3-dbus strace)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
