#!/usr/bin/env bash
# Makes the code table of a Windows executable from its own debug
# information: for each address at which the line table starts a row, the
# outermost routine inlined there (its linkage name), its source file and
# line, as addr2line reports them. Code outside the project's sources (the
# C run-time's start-up code, libraries) and the ends of the line table's
# sequences become rows that know nothing.
#
# SOURCE_ROOT is the folder in front of the project's own file names in what
# addr2line reports.
#
# Usage: make-code-table.sh TOOL_PREFIX EXECUTABLE SOURCE_ROOT OUTPUT.cpp
#        make-code-table.sh --check TOOL_PREFIX EXECUTABLE SOURCE_ROOT TABLE.cpp
# With --check it makes the table of the executable again and fails when it
# differs from TABLE.cpp, the table linked into it: the link that added the
# table moved code.
set -euo pipefail

check=no
if [ "$1" = --check ]; then
  check=yes
  shift
fi
prefix=$1 executable=$2 root=$3 output=$4

image_base=$("${prefix}objdump" -p "$executable" | awk '$1 == "ImageBase" { print $2 }')

# "ADDRESS END": END is 1 for the end of a sequence.
rows=$("${prefix}objdump" --dwarf=decodedline "$executable" |
  awk 'match($0, /[ \t]([0-9]+|-)[ \t]+0x[0-9a-f]+/) {
         split(substr($0, RSTART, RLENGTH), f, /[ \t]+/)
         print f[3], (f[2] == "-" ? 1 : 0)
       }' | sort -u)

starts=$(awk '$2 == 0 { print $1 }' <<<"$rows" | sort -u)

# "ADDRESS ROUTINE FILE LINE" for each start: addr2line -a prints the
# address, then a routine and a place for each inlined level, innermost first.
places=$("${prefix}addr2line" -a -f -i -e "$executable" <<<"$starts" |
  awk 'function flush() { if (address != "") print address, routine, place }
       /^0x[0-9a-f]+$/ { flush(); address = $0; routine = ""; place = ""; n = 0; next }
       { if (n % 2 == 0) routine = $0; else place = $0; n++ }
       END { flush() }')

table=$( { echo "$places"; awk '$2 == 1 { print $1, "??", "??:0" }' <<<"$rows"; } |
  awk -v base="$image_base" -v root="$root/" '
    function hex(s,   i, c, v) {
      s = tolower(s); sub(/^0x/, "", s); v = 0
      for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)) - 1; v = v * 16 + c }
      return v
    }
    {
      address = $1; routine = $2; place = $3
      sub(/ \(discriminator [0-9]+\)$/, "", place)
      colon = match(place, /:[0-9?]+$/)
      file = substr(place, 1, colon - 1); line = substr(place, colon + 1)
      if (line !~ /^[0-9]+$/) line = 0
      known = routine != "??" && index(file, root) == 1
      printf "%d %s %s %d\n", hex(address) - hex("0x" base), (known ? routine : "-"), (known ? file : "-"), (known ? line : 0)
    }' | sort -n -k1,1 -s |
  awk '
    # One row per offset (a start wins over an end there), and none that
    # repeats the row before it.
    { if ($1 == last_offset) { if ($2 != "-") rows[n] = $0; next } rows[++n] = $0; last_offset = $1 }
    END {
      for (i = 1; i <= n; i++) { split(rows[i], f, " "); key = f[2] " " f[3] " " f[4]; if (key != previous) print rows[i]; previous = key }
    }')

generate() {
  echo "// The code table of an executable, made by cmake/make-code-table.sh from"
  echo "// the debug information of its first link."
  echo '#include "runtime/platform/windows/code_table.h"'
  echo
  echo "namespace platform::windows {"
  echo
  echo "namespace {"
  awk '
    function name(s) { if (!(s in index_of)) { index_of[s] = size; order[count++] = s; size += length(s) + 1 } return index_of[s] }
    {
      if ($2 == "-") { routines[NR] = -1; files[NR] = -1 } else { routines[NR] = name($2); files[NR] = name($3) }
      offsets[NR] = $1; lines[NR] = $4
    }
    END {
      print ""
      print "constexpr char kNames[] ="
      if (count == 0) print "    \"\""
      for (i = 0; i < count; i++) { s = order[i]; gsub(/\\/, "\\\\", s); gsub(/"/, "\\\"", s); printf "    \"%s\\0\"%s\n", s, (i == count - 1 ? ";" : "") }
      if (count == 0) print ";"
      print ""
      print "constexpr CodeRow kRows[] = {"
      for (i = 1; i <= NR; i++) printf "    {0x%x, %d, %d, %d},\n", offsets[i], routines[i], files[i], lines[i]
      if (NR == 0) print "    {0, -1, -1, 0},"
      print "};"
    }' <<<"$table"
  echo
  echo "}  // namespace"
  echo
  echo "extern const CodeTable kCodeTable{kRows, sizeof kRows / sizeof kRows[0], kNames};"
  echo
  echo "}  // namespace platform::windows"
}

if [ "$check" = yes ]; then
  if ! generate | cmp -s - "$output"; then
    echo "make-code-table: the code of $executable moved when its table was linked in" >&2
    exit 1
  fi
else
  generate >"$output.tmp"
  mv "$output.tmp" "$output"
fi
