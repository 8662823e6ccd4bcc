#!/usr/bin/env bash
# The program on Wine's console in a tmux pane: the example run with F1 at
# the key wait and the result file's bytes; keys that tmux cannot send as a
# console's keyboard would (the Alt-number entry, AltGr, an emoji, accented
# letters), typed ahead as the console's own input records by the
# type_keys helper; data lines typed at the console; the standard handles
# redirected while the console has the pages; a console smaller than the
# page; a buffer narrowed and grown back during the run; an error stop shown on the console, and its caller lines limited
# there; the key table as the console's own input records (the key_table
# helper); the screen size on buffers whose width and height differ
# (screen_size).
# Usage: console_run.sh WINE_RUN PREFIX PORLANKA_EXE TEST_PROGRAMS_DIR
set -euo pipefail
wine_run=$1 prefix=$2 program=$3 helpers=$4

work=$(mktemp -d)
# Each step has a tmux server of its own: a new session started on the server
# whose last session was just killed could meet that server exiting.
step=0
socket=porlanka-wine-$$-$step
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A file that a failing step shows besides the pane.
report=

fail() {
  echo "FAIL: $*" >&2
  tmux -L "$socket" capture-pane -p -t run >&2 || true
  [ -z "$report" ] || cat "$report" >&2 || true
  exit 1
}

# Runs COMMAND in a new 80 x 25 pane in the work folder, on a new server; its
# exit code shows on the pane as "exit=N".
start() { start_sized 80 25 "$@"; }

# The same in a pane of COLUMNS x ROWS.
start_sized() {
  local columns=$1 rows=$2
  shift 2
  tmux -L "$socket" kill-server 2>/dev/null || true
  step=$((step + 1))
  socket=porlanka-wine-$$-$step
  tmux -L "$socket" -f /dev/null new-session -d -s run -x "$columns" -y "$rows" -c "$work" \
    "$* ; echo exit=\$?; sleep 600"
}

screen() { tmux -L "$socket" capture-pane -p -t run; }
# Row N (from 1) of the pane with its colours (SGR) and trailing blanks.
screen_row() { tmux -L "$socket" capture-pane -p -e -N -S $(($1 - 1)) -E $(($1 - 1)) -t run; }

# The program under Windows' own name for it, for a command line of cmd.
windows_program="Z:${program//\//\\}"

# Runs the program after typing KEYS ahead (see type_keys.cpp).
start_typed() {
  local keys=$1
  shift
  start "$wine_run" "$prefix" "$helpers/type_keys.exe" "'$keys'" "${@:-$program}"
}

# Polls the pane until TEXT shows (Wine's first start in a prefix is slow).
wait_for() {
  local text=$1
  for _ in $(seq 1 600); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "\"$text\" never showed"
}

# Polls until row ROW of the pane, with its colours, is TEXT; else fails
# with WHAT.
wait_row() {
  local row=$1 text=$2 what=$3
  for _ in $(seq 1 600); do
    if [ "$(screen_row "$row")" = "$text" ]; then return 0; fi
    sleep 0.1
  done
  fail "$what: $(screen_row "$row" | od -c | head -3)"
}

keys() { tmux -L "$socket" send-keys -t run "$@"; }
type_text() { keys -l "$1"; }

same_bytes() {
  local file=$1 expected=$2
  printf '%b' "$expected" | cmp -s - "$work/$file" || fail "$file holds $(od -c "$work/$file" | head -3)"
}

printf '3 5\r\n2 3\r\n3 4\r\n4 5\r\n' >"$work/adat.txt"
{
  printf '11 10\r\n'
  for _ in $(seq 1 11); do printf '1 1\r\n'; done
} >"$work/sok.txt"

# 1. The example run. F1 at the key wait leaves its code 59 (";") pending
# for the next line input, where Backspace takes it back.
start "$wine_run" "$prefix" "$program"
wait_for "Adatfájl-név:"
tmux -L "$socket" capture-pane -p -e -t run | head -1 | grep -qF $'\e[30m\e[47m' ||
  fail "the page is not black on light grey"
type_text adat.txt
keys Enter
wait_for "3.:   4|  5"
wait_for "N:3, H:5"
keys F1
wait_for "Kimeneti fájl neve:;"
keys BSpace
type_text ki.txt
keys Enter
wait_for "Maximális érték:7"
screen | grep -qF "Db:2" || fail "no Db:2"
keys Enter
wait_for "exit=0"
same_bytes ki.txt '2\r\n2 1 \r\n7\r\n'
echo "ok: the example run, F1 at the key wait, the result file"

# 2. Alt held, keypad 6 and 5, Alt released: the letter A, typed ahead.
start_typed '{65}'
wait_for "Adatfájl-név:A"
type_text dat.txt
keys Enter
wait_for "3.:   4|  5"
keys Enter
wait_for "Kimeneti fájl neve:"
type_text ki2.txt
keys Enter
wait_for "Maximális érték:7"
keys Enter
wait_for "exit=0"
same_bytes ki2.txt '2\r\n2 1 \r\n7\r\n'
echo "ok: the Alt-number entry"

# 3. Characters that code page 852 lacks (AltGr+E for the euro sign, an
# emoji) type nothing: they do not end the key wait, nor come into the name.
start_typed 'adat.txt|€😀|ki3.txt||'
wait_for "exit="
screen | grep -qF "exit=0" || fail "the run did not end by itself"
wait_for "Kimeneti fájl neve:ki3.txt"
same_bytes ki3.txt '2\r\n2 1 \r\n7\r\n'
echo "ok: characters without a CP852 byte type nothing"

# 4. Accented letters typed as their characters open the files of those names.
cp "$work/adat.txt" "$work/ár.txt"
start_typed 'ár.txt||eré.txt||'
wait_for "exit="
screen | grep -qF "exit=0" || fail "the run did not end by itself"
wait_for "Kimeneti fájl neve:eré.txt"
same_bytes eré.txt '2\r\n2 1 \r\n7\r\n'
echo "ok: accented letters in the names"

# 5. The empty data name takes the data lines typed at the console, each as
# soon as its Enter is typed: the echo rows follow them at once. The lines
# that the console echoed stay on the page when it is drawn again: at the
# key wait the buffer is cut to 10 x 5 (a Shift typed then, which the wait
# drops, shows when the program has seen that size), then grown back, and
# the whole page shows again (drawn from the top down, so the last echo row,
# cut before, comes last).
start "$wine_run" "$prefix" "$helpers/type_keys.exe" "'|3 5|2 3|3 4|4 5|'" "$program" \
  "'wait:3.:   4|  5'" "'wait:N:3, H:5'" size:10x5 "'keys:^'" read size:80x25 \
  "'wait:3.:   4|  5'" "'wait:3 5'" "'wait:3 4'" "'wait:4 5'" "'keys:|'" \
  "'wait:Kimeneti fájl neve:'" "'keys:ki5.txt|'" "'wait:Maximális érték:7'" "'keys:|'"
wait_for "exit="
screen | grep -qF "exit=0" || fail "data lines typed at the console: $(screen | grep -F exit=)"
same_bytes ki5.txt '2\r\n2 1 \r\n7\r\n'
echo "ok: data lines typed at the console"

# 6. Standard input and output redirected, the pages and keys on the
# console: the empty names read the data from the one file and write the
# result to the other.
start_typed '||||' "'cmd /c $windows_program <adat.txt >ki6.txt'"
wait_for "exit="
screen | grep -qF "exit=0" || fail "the redirected run did not end by itself"
wait_for "Maximális érték:7"
same_bytes ki6.txt '2\r\n2 1 \r\n7\r\n'
echo "ok: redirected standard handles beside the console"

# 7. A console smaller than the page (70 x 12): the page is all of it. Ten
# items scroll it: the last item stands on its next-to-last row and the row
# scrolled in below, the last, is the page's (black on light grey).
{
  printf '10 10\r\n'
  for i in $(seq 1 10); do printf '%d 1\r\n' "$i"; done
} >"$work/tiz.txt"
start_sized 70 12 "$wine_run" "$prefix" "$helpers/type_keys.exe" "'tiz.txt|'" "$program"
page_colours=$'\e[30m\e[47m'
wait_row 11 "$page_colours 10.:  10|  1$(printf '%57s' '')" "row 11 is not the last item in the page colours"
wait_row 12 "$page_colours$(printf '%70s' '')" "row 12 is not a blank row in the page colours"
keys Enter
wait_for "Kimeneti fájl neve:"
type_text ki7.txt
keys Enter
wait_for "Maximális érték:4"
keys Enter
wait_for "exit=0"
echo "ok: a console smaller than the page"

# 8. The buffer narrowed to 60 columns at the key wait (as a console that
# wraps on a resize does when its window is narrowed): a name typed past
# column 60 shows with the cursor after it, the page's columns left of it
# out of view; grown back during the next key wait, the whole page shows
# again. The helper watches the console's buffer and cursor.
name=$(printf 'keskeny%.0s' 1 2 3 4 5 6)1234.txt  # 50 characters: the cursor at column 70
start "$wine_run" "$prefix" "$helpers/type_keys.exe" "'adat.txt|'" "$program" \
  "'wait:3.:   4|  5'" size:60x25 "'keys:|'" "'wait:Kimeneti fájl neve:'" "'keys:$name'" \
  "'wait:ájl neve:$name'" cursor:60,2 size:80x25 "'wait:Kimeneti fájl neve:$name'" \
  cursor:70,2 "'keys:|'" "'wait:Maximális érték:7'" "'keys:|'"
wait_for "exit="
screen | grep -qF "exit=0" || fail "the narrowed console: $(screen | grep -F exit=)"
same_bytes "$name" '2\r\n2 1 \r\n7\r\n'
echo "ok: a console narrowed and grown back"

# 9. An eleventh item stops with 201; the message is on the console.
start "$wine_run" "$prefix" "$program"
wait_for "Adatfájl-név:"
type_text sok.txt
keys Enter
wait_for "exit=201"
screen | grep -qE 'Runtime error 201 at \$[0-9A-F]{8}' || fail "no error message"
screen | grep -qE '  \$[0-9A-F]{8}  BEOLVASAS,  line [0-9]+ of Porlanka_V2_DP' ||
  fail "no BEOLVASAS line"
echo "ok: an error stop on the console"

# 10. On the console the walk shows at most 9 caller lines.
start "$wine_run" "$prefix" "$helpers/stop_program.exe" deep 300
wait_for "exit=201"
lines=$(screen | grep -cE '^  \$[0-9A-F]{8}')
[ "$lines" -eq 10 ] || fail "$lines backtrace lines on the console, not the place and 9 callers"
echo "ok: the caller lines on the console"

# 11. The key table: every stroke as the console's input records, read by the
# console layer at a key wait and in a line input.
report=$work/keys.txt
start "$wine_run" "$prefix" "$helpers/key_table.exe" keys.txt
wait_for "exit="
screen | grep -qF "exit=0" || fail "the key table"
echo "ok: the key table, $(grep -c '^ok ' "$work/keys.txt") cases"

# 12. The screen size of buffers wider than high and higher than wide.
report=$work/sizes.txt
start "$wine_run" "$prefix" "$helpers/screen_size.exe" sizes.txt
wait_for "exit="
screen | grep -qF "exit=0" || fail "the screen sizes"
echo "ok: the screen size, $(grep -c '^ok ' "$work/sizes.txt") buffers"
