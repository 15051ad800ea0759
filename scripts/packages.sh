#!/bin/sh
# Prints the package list of scripts/packages.txt, without its comments, one name per line.
set -eu
sed 's/#.*//' "$(dirname "$0")/packages.txt" | tr -s ' \t' '\n' | grep .
