#!/bin/bash
# Installs the build into a temporary DESTDIR, loads bash-completion and the installed completion of
# scrubline-cli into a non-interactive bash, and asks it for the completions of a few command lines.
#
#   bash_completion_test.sh BUILD_DIR PREFIX
set -eu
BUILD=$1
PREFIX=$2

ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
fail() { echo "bash completion test: $*" >&2; exit 1; }

DESTDIR="$ROOT/dest" cmake --install "$BUILD" > "$ROOT/install.log" || { cat "$ROOT/install.log" >&2; fail "cmake --install failed"; }
TOP="$ROOT/dest$PREFIX"
COMPLETION="$TOP/share/bash-completion/completions/scrubline-cli"
[ -f "$COMPLETION" ] || fail "the completion is not installed"

# The installed program first on the PATH, and a user of its own.
export PATH="$TOP/bin:$PATH" HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/home/.config"
mkdir -p "$HOME/media/usb"
cd "$HOME"
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$COMPLETION"

# complete LINE: the completions of the last word of LINE, sorted, on one line.
complete_line() {
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  read -r -a COMP_WORDS <<< "$COMP_LINE"
  [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _scrubline_cli scrubline-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local got
  got=$(complete_line "$1")
  [ "$got" = "$2" ] || fail "'$1' completes to '$got', not '$2'"
}
contains() {
  local got
  got=$(complete_line "$1")
  [[ " $got " == *" $2 "* ]] || fail "'$1' completes to '$got', without '$2'"
}

for command in archives drives entries options run scan schedule stats; do
  contains 'scrubline-cli ' "$command"
done
expect 'scrubline-cli st' 'stats'
expect 'scrubline-cli en' 'entries'
expect 'scrubline-cli --v' '--version'
expect 'scrubline-cli entries ' 'add edit remove'
expect 'scrubline-cli entries add --act' '--action'
expect 'scrubline-cli entries add --action ' 'Archive Delete Recycle'
expect 'scrubline-cli scan --show-' '--show-attr --show-date --show-size'
contains 'scrubline-cli run --' '--help'
expect 'scrubline-cli drives map D: media/' 'media/usb'
expect 'scrubline-cli drives map D: media/usb rem' 'removable'
expect 'scrubline-cli options set Con' 'Confirm'
expect 'scrubline-cli options set No' 'Notify'
expect 'scrubline-cli schedule ' 'daily monthly off status weekly'
contains 'scrubline-cli run --' '--unattended'
contains 'scrubline-cli run --' '--no-wait'
contains 'scrubline-cli entries add --' '--force'
echo "bash completion test: commands, options and values complete"
