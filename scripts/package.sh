#!/bin/sh
# Builds the Debian package (without the self-updater) from a copy of the committed tree in build-deb/, and
# checks it with lintian. The .deb and lintian's report are left in build-deb/. Run on Debian 12 after
# scripts/install-deps.sh; root is not needed.
set -eu
cd "$(dirname "$0")/.."
version=$(dpkg-parsechangelog -S Version)
out=build-deb
rm -rf "$out"
mkdir -p "$out/scrubline-$version"
# The committed tree, so that no build folder or stray file of the checkout goes into the package.
git archive HEAD | tar -x -C "$out/scrubline-$version"
# ccache keeps the compiler's work for the next package build.
CCACHE_BASEDIR=$(pwd)/$out
export CCACHE_BASEDIR
(cd "$out/scrubline-$version" &&
   CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
   DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b)
deb=$(ls "$out"/scrubline_"$version"_*.deb)
lintian --info --display-info "$out"/scrubline_"$version"_*.changes | tee "$out/lintian.txt"
if grep -q '^E:' "$out/lintian.txt"; then
  echo "package.sh: lintian reports errors" >&2
  exit 1
fi
echo "package.sh: $deb"
