#!/bin/sh
# Writes a help2man include file for quorvane-cli: a COMMANDS section with the --help of each
# subcommand its own --help lists, so that the man page says what the program says.
# Usage: man-commands.sh QUORVANE-CLI OUT
set -eu
cli=$1
out=$2

# The subcommands: the first word of each line indented by two spaces under "Subcommands:".
commands=$("$cli" --help | awk '/^Subcommands:/ { on = 1; next } on && /^$/ { on = 0 } on && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || { echo "$cli --help lists no subcommands" >&2; exit 1; }

# Roff: a backslash is \e, and a line may not start with a dot or an apostrophe.
escape() { sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"; }

{
  echo "[COMMANDS]"
  for command in $commands; do
    echo ".SS $command"
    echo ".nf"
    "$cli" "$command" --help | escape
    echo ".fi"
  done
} >"$out.tmp"
mv "$out.tmp" "$out"
