#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the fuzz run need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update </dev/null
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends </dev/null \
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev \
  googletest libgtest-dev libgmock-dev \
  zlib1g-dev libpng-dev libfreetype-dev libicu-dev libminizip-dev \
  libfontconfig-dev fonts-dejavu-core \
  libgtk-3-dev xvfb xauth adwaita-icon-theme \
  dbus-bin dbus-daemon at-spi2-core
