#!/usr/bin/env bash
# The layering check against small trees: a clean one passes; each kind of fault fails and is
# named by its file, line and include.
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A tree with one file of each layer, all within the rules.
clean_tree() {
  local root=$1
  mkdir -p "$root"/{library,messages/include/messages,installer/src}
  mkdir -p "$root"/configurator/{src,include/configurator}
  mkdir -p "$root"/platform/console/{src,include/platform} "$root"/platform/files/src
  printf '#pragma once\nint Screen();\n' >"$root/configurator/include/configurator/schermo.h"
  printf '#pragma once\nvoid cprintf(const char*);\n' >"$root/platform/console/include/platform/console.h"
  printf '#pragma once\n' >"$root/library/cost.h"
  printf '#pragma once\n' >"$root/platform/console/src/input_watch.h"
  printf '#include "configurator/schermo.h"\n#include <cstdio>\n#include <vector>\n#include "cost.h"\n#include "platform/console.h"\n' \
    >"$root/configurator/src/schermo.cpp"
  printf '#include "platform/console.h"\n#include "input_watch.h"\n#include <curses.h>\n' \
    >"$root/platform/console/src/terminal_console.cpp"
}

# expect NAME STATUS PATTERN...: the check on tree NAME ends with STATUS and prints every PATTERN.
expect() {
  local name=$1 status=$2
  shift 2
  local output rc=0
  output=$("$check" "$scratch/$name" 2>&1) || rc=$?
  if [[ $rc != "$status" ]]; then
    echo "FAIL $name: status $rc, expected $status; it printed:"$'\n'"$output"
    failures=$((failures + 1))
    return
  fi
  for pattern in "$@"; do
    if ! grep -qF -- "$pattern" <<<"$output"; then
      echo "FAIL $name: '$pattern' not in:"$'\n'"$output"
      failures=$((failures + 1))
    fi
  done
}

clean_tree "$scratch/clean"
expect clean 0 "check-layers:"

clean_tree "$scratch/host"
printf '#include "configurator/schermo.h"\n#include <termios.h>\n' >"$scratch/host/configurator/src/settaggio.cpp"
printf '#include <windows.h>\n' >"$scratch/host/installer/src/polacco.cpp"
printf '#include <cstdio>\n#include <SDL.h>\n' >"$scratch/host/messages/include/messages/catalogo.h"
expect host 1 "configurator/src/settaggio.cpp:2: #include <termios.h>" "installer/src/polacco.cpp:1: #include <windows.h>" \
  "messages/include/messages/catalogo.h:2: #include <SDL.h>" "3 include(s)"

clean_tree "$scratch/private"
printf '#include "platform/console.h"\n#include "input_watch.h"\n' >"$scratch/private/configurator/src/visualizzazione.cpp"
printf '#include "platform/terminal_internals.h"\n' >"$scratch/private/library/seriale.cpp"
printf '#include "input_watch.h"\n' >"$scratch/private/platform/files/src/find.cpp"
expect private 1 "configurator/src/visualizzazione.cpp:2: #include \"input_watch.h\"" \
  "library/seriale.cpp:1: #include \"platform/terminal_internals.h\"" \
  "platform/files/src/find.cpp:1: #include \"input_watch.h\": private to platform/console"

clean_tree "$scratch/upward"
printf '#include "configurator/schermo.h"\n' >"$scratch/upward/platform/console/src/conio.cpp"
printf '  #  include "cost.h"\n' >"$scratch/upward/platform/files/src/find.cpp"
expect upward 1 "platform/console/src/conio.cpp:1: #include \"configurator/schermo.h\": system code" \
  "platform/files/src/find.cpp:1: #include \"cost.h\": system code"

((failures == 0)) && echo "check-layers test: all cases pass"
exit $((failures > 0))
