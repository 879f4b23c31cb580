#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the main job need (as root or via sudo).
set -euo pipefail
packages=(
  g++ cmake make pkg-config
  libcurl4-openssl-dev libgmime-3.0-dev libsqlite3-dev sqlite3
  qt6-base-dev libgl-dev fonts-dejavu-core
  fonts-liberation2 qt6-qpa-plugins xvfb xauth openbox xdotool x11-utils
  dbus dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0
  googletest libgtest-dev
  python3 python3-aiosmtpd openssl
  libnss-wrapper
  dovecot-core dovecot-pop3d netbase
  clang libclang-rt-14-dev clang-format
  locales
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
