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
# "    Start 12: Suite.Name" names test 12; "3/40 Test #12: Suite.Name .....***Failed  1.0 sec"
# and "    Test #12: Suite.Name ....   Passed  0.5 sec" give a try's result. A name
# comes from its start line: test names may hold dots themselves.
found=$(awk '
  match($0, /^ *Start +[0-9]+: /) {
    number = $0; sub(/^ *Start +/, "", number); sub(/:.*/, "", number)
    name[number] = substr($0, RSTART + RLENGTH)
    next
  }
  # The result follows the run of dots after the name.
  match($0, /^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: /) && match($0, / \.\.\.+/) {
    result = substr($0, RSTART + RLENGTH)
    if (result !~ / +[0-9.]+ sec$/) next
    sub(/ +[0-9.]+ sec$/, "", result)
    gsub(/\*\*\*/, " ", result); sub(/^ +/, "", result); sub(/ +$/, "", result)
    number = $0; sub(/^[^#]*#/, "", number); sub(/:.*/, "", number)
    if (result == "Passed") {
      if (number in failed && !(number in reported)) {
        reported[number] = 1
        print name[number] "\t" failed[number]
      }
    } else if (result != "Skipped" && result != "Not Run") {
      if (number in failed) result = failed[number] "; " result
      failed[number] = result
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
