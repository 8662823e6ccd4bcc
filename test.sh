#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests, also
# under the sanitizers, then bounded fuzz runs, then the Windows build and
# its tests under Wine. One line a stage; each stage's whole output goes to
# build/test-logs/, and a failed stage shows its log's tail. The last line
# counts the stages: "N passed, M failed"; the exit status is 1 if any failed.
set -uo pipefail
cd "$(dirname "$0")"
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
# Everything the steps below need, asked for at once before anything is
# built. What is installed is named here, apt's output goes to the log; the
# line to run as root (when not root) comes as it is.
if ! scripts/ensure-packages.sh $(scripts/packages.sh tests fuzz windows) 2>&1 </dev/null |
    tee "$logs/packages.log" | sed -n "s|^Installing: .*|& (apt's output: $logs/packages.log)|p"; then
  grep -v '^Installing: ' "$logs/packages.log" >&2
  exit 1
fi
jobs=$(nproc)

passed=0
failed=0
# stage_line NAME PASS|FAIL DETAIL [LOG]: the stage's line; a failure shows
# the tail of its log and where the whole of it is.
stage_line() {
  printf '%-24s %-4s %s\n' "$1" "$2" "$3"
  if [ "$2" = PASS ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    if [ -n "${4:-}" ]; then
      tail -n 30 "$4" | sed 's/^/    | /'
      echo "    whole output: $4"
    fi
  fi
}

# build PRESET: configures and builds the preset.
build() {
  local log="$logs/build-$1.log" start=$SECONDS
  if { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; } >"$log" 2>&1 </dev/null; then
    stage_line "build $1" PASS "$((SECONDS - start)) s"
    return 0
  fi
  stage_line "build $1" FAIL "$((SECONDS - start)) s" "$log"
  return 1
}

# tests PRESET: runs the preset's tests at once, then one line for each test
# executable (a concern: the tests' names start with it), from ctest's lines
# "N/M Test #K: concern.Suite.Case .... Passed" and what follows a failed one.
tests() {
  local preset=$1 log="$logs/tests-$1.log" status=0
  ctest --preset "$preset" -j "$jobs" >"$log" 2>&1 </dev/null || status=$?
  local counts
  counts=$(awk -v dir="$logs" -v preset="$preset" '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      name = $0; sub(/^.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
      concern = name; sub(/\..*/, "", concern)
      number = $0; sub(/^.*Test +#/, "", number); sub(/:.*/, "", number)
      if (!(concern in first) || number + 0 < first[concern]) first[concern] = number + 0
      if ($0 ~ / Passed /) pass[concern]++
      else if ($0 ~ /Skipped|Not Run \(Disabled\)/) skip[concern]++
      else fail[concern]++
      current = dir "/tests-" preset "-" concern ".log"
    }
    /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ || /^The following tests/ { current = "" }
    current != "" { print > current }
    END {
      for (c in first) printf "%d %s %d %d %d\n", first[c], c, pass[c], fail[c], skip[c]
    }' "$log" | sort -n | cut -d" " -f2-)
  local concern pass fail skip any_failed=0
  while read -r concern pass fail skip; do
    [ -n "$concern" ] || continue
    local detail="$pass passed, $fail failed"
    [ "$skip" -eq 0 ] || detail+=", $skip skipped"
    if [ "$fail" -eq 0 ]; then
      stage_line "$preset $concern" PASS "$detail"
    else
      stage_line "$preset $concern" FAIL "$detail" "$logs/tests-$preset-$concern.log"
      any_failed=1
    fi
  done <<<"$counts"
  # ctest failed, yet no test did: no tests found, a list that failed.
  if [ "$status" -ne 0 ] && [ "$any_failed" -eq 0 ]; then
    stage_line "$preset tests" FAIL "ctest ended with $status" "$log"
  fi
}

# The normal build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer.
for preset in default asan; do
  if build "$preset"; then tests "$preset"; fi
done

# Bounded fuzz runs (fuzz/run): one line for each target, with its runs.
if [ -x fuzz/run ]; then
  seconds="${FUZZ_SECONDS:-30}"
  log="$logs/fuzz.log"
  touch "$logs/fuzz.start"
  status=0
  FUZZ_SECONDS="$seconds" fuzz/run >"$log" 2>&1 </dev/null || status=$?
  ran=0
  for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    target_log="fuzz-out/$name/log"
    [ "$target_log" -nt "$logs/fuzz.start" ] || continue
    ran=1
    cp "$target_log" "$logs/fuzz-$name.log"
    runs=$(sed -n 's/^stat::number_\(of_\)\{0,1\}executed_units: *//p' "$target_log" | tail -n 1)
    if [ -e "fuzz-out/$name/failed" ]; then
      stage_line "fuzz $name" FAIL "${runs:-?} runs; crash input in fuzz-out/$name/crashes/" \
        "$logs/fuzz-$name.log"
    else
      stage_line "fuzz $name" PASS "${runs:-?} runs in $seconds s"
    fi
  done
  if [ "$status" -ne 0 ] && [ "$ran" -eq 0 ]; then
    stage_line "fuzz build" FAIL "fuzz/run ended with $status" "$log"
  fi
  rm -f "$logs/fuzz.start"
fi

# The Windows build and its tests under Wine, one line: their tests counted
# from ctest's record of each test's output (GoogleTest's summaries, the
# console runs' "ok:" and "FAIL:" lines; a test that died without one counts
# as one failed), else ctest's own summary of test programs.
log="$logs/windows.log"
start=$SECONDS
status=0
touch "$logs/windows.start"
scripts/test-windows.sh >"$log" 2>&1 </dev/null || status=$?
record=build-windows/Testing/Temporary/LastTest.log
counts=""
if [ "$record" -nt "$logs/windows.start" ]; then
  counts=$(awk '
    function close_test() {
      if (open && !ok && gone == 0) gone = 1
      pass += done; fail += gone; done = 0; gone = 0; open = 0
    }
    /^[0-9]+\/[0-9]+ Testing: / { close_test(); open = 1; ok = 0 }
    /^\[==========\] [0-9]+ tests? from .* ran/ { done += $2 }
    /^\[  FAILED  \] [0-9]+ tests?, listed below/ { done -= $4; gone += $4 }
    /^ok: / { done++ }
    /^FAIL: / { gone++ }
    /^Test Passed\./ { ok = 1 }
    END { close_test(); print pass, fail }' "$record")
fi
if [ -z "$counts" ] || [ "$counts" = "0 0" ]; then
  counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log" |
    awk '{ f += $1; t += $2; n++ } END { if (n) print t - f, f }')
fi
if [ -z "$counts" ]; then
  stage_line windows FAIL "no tests ran, $((SECONDS - start)) s" "$log"
else
  read -r pass fail <<<"$counts"
  if [ "$status" -eq 0 ] && [ "$fail" -eq 0 ]; then
    stage_line windows PASS "$pass passed, $fail failed, $((SECONDS - start)) s"
  else
    stage_line windows FAIL "$pass passed, $fail failed, $((SECONDS - start)) s" "$log"
  fi
fi
rm -f "$logs/windows.start"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
