#!/bin/sh
# Installs every Debian package the build, the programs and the tests need. Run as root.
set -eu
export DEBIAN_FRONTEND=noninteractive
PACKAGES="cmake ninja-build g++ pkg-config git \
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6svg6-dev qt6-image-formats-plugins \
  libzip-dev zip unzip liblnk-dev libbfio-dev libglib2.0-dev libcurl4-openssl-dev libsodium-dev \
  libgtest-dev libgmock-dev googletest \
  adwaita-icon-theme hicolor-icon-theme shared-mime-info fonts-dejavu-core \
  nginx tinyproxy xvfb xauth procps time findutils tzdata bsdutils"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update
  apt-get install -y --no-install-recommends $missing
fi
