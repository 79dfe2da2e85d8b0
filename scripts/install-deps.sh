#!/usr/bin/env bash
# Installs every Debian package the client, its tests and its benchmarks need.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qtwebengine5-dev libqt5webchannel5-dev qtwebengine5-dev-tools
  qtdeclarative5-dev
  libminizip-dev libjsoncpp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev openssl
  zip unzip xvfb xauth openbox libx11-dev libxtst-dev
  clang libclang-rt-14-dev
  libnss3-tools ca-certificates xdg-utils
  iputils-ping iproute2 net-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
