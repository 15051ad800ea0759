#!/bin/sh
# Installs the build into a temporary DESTDIR and starts the installed programs from there: the terminal
# front end's help, and the window (offscreen), which opens its help contents and one help topic.
#
#   install_test.sh BUILD_DIR PREFIX PLUGIN_DIR APP_ID WITH_UPDATER
set -eu
BUILD=$1
PREFIX=$2
PLUGINS=$3
APP_ID=$4
WITH_UPDATER=$5

ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$ROOT/dest" cmake --install "$BUILD" > "$ROOT/install.log" || { cat "$ROOT/install.log" >&2; fail "cmake --install failed"; }
TOP="$ROOT/dest$PREFIX"

PROGRAMS="scrubline scrubline-cli"
[ "$WITH_UPDATER" = 1 ] && PROGRAMS="$PROGRAMS renovo renovo-sign"
for program in $PROGRAMS; do
  [ -x "$TOP/bin/$program" ] || fail "bin/$program is not installed as a program"
  [ -f "$TOP/share/man/man1/$program.1" ] || fail "the manual page of $program is not installed"
done
if [ "$WITH_UPDATER" != 1 ]; then
  for program in renovo renovo-sign; do
    [ ! -e "$TOP/bin/$program" ] && [ ! -e "$TOP/share/man/man1/$program.1" ] || fail "$program is installed in a build without the updater"
  done
fi
DESKTOP=share/applications/$APP_ID.desktop
ICON=share/icons/hicolor/scalable/apps/$APP_ID.svg
METAINFO=share/metainfo/$APP_ID.metainfo.xml
for file in $DESKTOP $ICON $METAINFO share/bash-completion/completions/scrubline-cli \
            share/doc/scrubline/README.md share/doc/scrubline/LICENSES.md; do
  [ -f "$TOP/$file" ] || fail "$file is not installed"
done
grep -q '<svg' "$TOP/$ICON" || fail "the icon is not an SVG picture"
desktop-file-validate "$TOP/$DESKTOP" || fail "desktop-file-validate refuses the entry"
grep -qx "Icon=$APP_ID" "$TOP/$DESKTOP" || fail "the entry does not name the installed icon"
grep -qx 'Exec=scrubline' "$TOP/$DESKTOP" || fail "the entry does not start the installed program"
# Warnings fail as errors do; the hints of --pedantic do not (it would refuse the capitals of the
# application id, which follow the reverse-DNS custom).
appstreamcli validate --no-net "$TOP/$METAINFO" || fail "appstreamcli refuses the metainfo"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$TOP/$METAINFO" || fail "the metainfo does not launch the entry"
VERSION=$("$TOP/bin/scrubline" --version | sed 's/.* //')
grep -q "<release version=\"$VERSION\"" "$TOP/$METAINFO" || fail "the metainfo's release is not the programs' version $VERSION"
for program in $PROGRAMS; do
  grep -q "<binary>$program</binary>" "$TOP/$METAINFO" || fail "the metainfo does not provide $program"
done

# A user of their own, so nothing of the machine's settings is read or written.
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/home/.config" XDG_DATA_HOME="$ROOT/home/.local/share" \
       XDG_CACHE_HOME="$ROOT/home/.cache" XDG_RUNTIME_DIR="$ROOT/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$ROOT"

"$TOP/bin/scrubline-cli" --help > "$ROOT/cli.out" || fail "scrubline-cli --help failed"
grep -q '^Usage: scrubline-cli COMMAND' "$ROOT/cli.out" || fail "scrubline-cli --help printed: $(cat "$ROOT/cli.out")"

QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$PLUGINS" QT_QPA_GENERIC_PLUGINS=scrublinehelpdriver \
  timeout 120 "$TOP/bin/scrubline" > "$ROOT/window.out" 2> "$ROOT/window.err" || {
  cat "$ROOT/window.out" "$ROOT/window.err" >&2; fail "the installed window did not end normally"; }
cat "$ROOT/window.out"
grep -qx 'contents: anchor=contents title=Scrubline Help.*' "$ROOT/window.out" || fail "the help contents did not open"
grep -qx 'topic: anchor=topic-3050 title=Scrubline Help has-topic-text' "$ROOT/window.out" || fail "help topic 3050 did not open"
grep -q '^"Count"="3"' "$XDG_CONFIG_HOME/winreg/HKEY_CURRENT_USER.reg" || fail "the window did not save its settings at close"
echo "install test: installed under $PREFIX, programs start, help opens"
