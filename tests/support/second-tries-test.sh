#!/usr/bin/env bash
# Checks second-tries.sh on the output of a real ctest run with retries: the
# tests that failed and then passed are named (a timeout, a crash and an
# abort among the failures, dots in the names), while tests that failed both
# tries, were skipped or passed at once are not, nor a test's own output that
# looks like a result line, nor the result lines of a ctest run inside a
# failed test whose numbers are those of other tests. A run with no retries
# names none.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../fixtures/second_tries
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/second-tries.sh" "$fixtures/retried-run.txt" "$work/list" >"$work/printed"
diff -u "$fixtures/retried-run.expected" "$work/list"
grep -q "PASSED ONLY ON A SECOND TRY (4)" "$work/printed"
grep -q "Display.ATestWithAVeryLongNameThatRunsPastTheDotsOfTheColumn.WithDots   (first try: Timeout)" \
  "$work/printed"
grep -q "Suite.CrashesOnceThenPasses   (first try: Exception: SegFault)" "$work/printed"

grep -v "OnceThenPasses\|WithDots" "$fixtures/retried-run.txt" >"$work/no-retries.txt"
echo stale >"$work/list"
"$here/second-tries.sh" "$work/no-retries.txt" "$work/list" >"$work/printed"
[ ! -s "$work/list" ] || { echo "a run without retries listed: $(cat "$work/list")"; exit 1; }
[ ! -s "$work/printed" ] || { echo "a run without retries printed:"; cat "$work/printed"; exit 1; }
echo ok
