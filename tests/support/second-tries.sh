#!/usr/bin/env bash
# Reads the console output of a ctest run with "--repeat until-pass:N" and
# names every test that failed at first and then passed on a later try: the
# run counts it as passed, but it fails now and then and is to be fixed.
#   second-tries.sh <ctest output> [<list file>]
# Prints the tests with the result of their failed tries, writes their names
# one a line to the list file (emptied when there are none), and always exits 0.
set -euo pipefail
output=$1
list=${2:-}
# "    Start 12: Suite.Name" starts a try; "3/40 Test #12: Suite.Name .....***Failed  1.0 sec"
# and "    Test #12: Suite.Name ....   Passed  0.5 sec" give its result. Test names
# may hold dots themselves: a name is what stands before the run of dots.
found=$(awk '
  match($0, /^ *Start +[0-9]+: /) {
    started[substr($0, RSTART + RLENGTH)] = 1
    next
  }
  # The result follows the run of dots after the name. A test is known by its
  # name, not its number: the output of a failed test may hold the result
  # lines of a ctest run of its own, whose numbers are those of other tests.
  match($0, /^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: /) {
    rest = substr($0, RSTART + RLENGTH)
    if (!match(rest, / \.\.\.+/)) next
    test = substr(rest, 1, RSTART - 1)
    result = substr(rest, RSTART + RLENGTH)
    if (!(test in started) || result !~ / +[0-9.]+ sec$/) next
    sub(/ +[0-9.]+ sec$/, "", result)
    gsub(/\*\*\*/, " ", result); sub(/^ +/, "", result); sub(/ +$/, "", result)
    if (result == "Passed") {
      if (test in failed && !(test in reported)) {
        reported[test] = 1
        print test "\t" failed[test]
      }
    } else if (result != "Skipped" && result != "Not Run") {
      if (test in failed) result = failed[test] "; " result
      failed[test] = result
    }
  }
' "$output")
if [ -n "$list" ]; then
  if [ -n "$found" ]; then cut -f1 <<<"$found" >"$list"; else : >"$list"; fi
fi
[ -n "$found" ] || exit 0
count=$(wc -l <<<"$found")
echo
echo "==================================================================="
echo "PASSED ONLY ON A SECOND TRY ($count): a failure hidden by the retry, to be fixed"
while IFS=$'\t' read -r test first; do
  echo "  $test   (first try: $first)"
done <<<"$found"
echo "==================================================================="
