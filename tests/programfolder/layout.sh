#!/usr/bin/env bash
# The program folder holds the two programs, the settings file, the language
# and help folders, the history folder and, beside it, the history's lock
# file, which the programs never create and without which programs applying
# at once lose snapshots.
# Argument: the program folder laid out by the build.
set -euo pipefail
folder=$1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for program in Velmora VelmoraTray; do
  [ -f "$folder/$program" ] && [ -x "$folder/$program" ] || fail "no program $program"
done
for file in Velmora.ini historylock; do
  [ -f "$folder/$file" ] && [ ! -L "$folder/$file" ] || fail "no file $file"
done
for sub in history localization help; do
  [ -d "$folder/$sub" ] && [ ! -L "$folder/$sub" ] || fail "no folder $sub"
done
[ -r "$folder/historylock" ] && [ -w "$folder/historylock" ] || fail "the lock file cannot be opened for reading and writing"
ls "$folder"/localization/*.loc >/dev/null 2>&1 || fail "no language file"
ls "$folder"/help/Help_*.htm >/dev/null 2>&1 || fail "no help book"
echo "the program folder is complete"
