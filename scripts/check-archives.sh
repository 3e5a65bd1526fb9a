#!/usr/bin/env bash
# Checks release archives made by `cpack --preset windows|linux|linux-debug`:
# each holds exactly the files of its system, in one folder named like the
# archive, with the line endings of that system; the Linux programs are
# executable; and the program in it starts and names the archive's version
# (the Windows one under Wine, in $WINEPREFIX when set).
# Usage: scripts/check-archives.sh ARCHIVE...   (.zip: Windows, .tar.gz: Linux)
set -uo pipefail

texts=(DRAV.ini README.md EXIT-CODES.md)
windows_files=(NUVDravFlasher.exe "${texts[@]}")
linux_files=(NUVDravFlasher "${texts[@]}" udev/70-nuvdrav-sensorhub.rules udev/install-udev-rule.sh)
linux_programs=(NUVDravFlasher udev/install-udev-rule.sh)

problems=0
problem() {
  echo "check-archives: $archive: $*" >&2
  problems=$((problems + 1))
}

# The files (not folders) that the archive lists, one a line, sorted.
listed_files() {
  case $archive in
    *.zip) unzip -Z1 "$archive" ;;
    *.tar.gz) tar -tzf "$archive" ;;
  esac | grep -v '/$' | sort
}

check_listing() {
  local listing expected name
  listing=$(listed_files) || { problem "cannot be listed"; return 1; }
  expected=$(printf "$folder/%s\n" "${files[@]}" | sort)
  while read -r name; do problem "missing $name"; done < <(comm -13 <(echo "$listing") <(echo "$expected"))
  while read -r name; do problem "not expected: $name"; done < <(comm -23 <(echo "$listing") <(echo "$expected"))
}

check_modes() {
  local program mode
  for program in "${linux_programs[@]}"; do
    mode=$(tar -tvzf "$archive" "$folder/$program" 2>/dev/null | cut -c1-10)
    [[ -z $mode || $mode == -rwx* ]] || problem "$program is not executable ($mode)"
  done
}

# Windows texts end their lines with CR LF (older Notepad shows LF files as
# one line), Linux texts with LF alone.
check_line_endings() {
  local text lines crlf
  for text in "${texts[@]}"; do
    [[ -f "$unpacked/$folder/$text" ]] || continue
    lines=$(wc -l <"$unpacked/$folder/$text")
    crlf=$(grep -c $'\r$' "$unpacked/$folder/$text")
    if [[ $system == windows ]]; then
      ((crlf == lines)) || problem "$text: $((lines - crlf)) of $lines lines end without CR LF"
    else
      ((crlf == 0)) || problem "$text: $crlf lines end with CR LF"
    fi
  done
}

check_version() {
  local version printed
  version=${folder#NUVDravFlasher-}
  version=${version%%-*}
  if [[ $system == windows ]]; then
    printed=$(WINEDEBUG=-all wine "$unpacked/$folder/NUVDravFlasher.exe" --version 2>/dev/null | tr -d '\r')
  else
    printed=$("$unpacked/$folder/NUVDravFlasher" --version 2>/dev/null)
  fi
  [[ $printed == "NUVDravFlasher $version" ]] ||
    problem "the program says '$printed' to --version, not 'NUVDravFlasher $version'"
}

for archive in "$@"; do
  name=$(basename "$archive")
  case $name in
    *.zip) system=windows folder=${name%.zip} files=("${windows_files[@]}") ;;
    *.tar.gz) system=linux folder=${name%.tar.gz} files=("${linux_files[@]}") ;;
    *) problem "neither .zip nor .tar.gz"; continue ;;
  esac
  [[ -f $archive ]] || { problem "not found"; continue; }
  before=$problems
  check_listing || continue
  unpacked=$(mktemp -d)
  if [[ $system == windows ]]; then
    unzip -q "$archive" -d "$unpacked"
  else
    check_modes
    tar -xzf "$archive" -C "$unpacked"
  fi
  check_line_endings
  check_version
  rm -rf "$unpacked"
  if ((problems == before)); then
    echo "check-archives: $archive holds what it must:"
    listed_files | sed 's/^/  /'
  fi
done

((problems == 0))
