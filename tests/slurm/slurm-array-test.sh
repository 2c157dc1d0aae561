#!/usr/bin/env bash
# A campaign through a real (private, single-node) Slurm: a 4-shard job array gives the
# same table as batch on one machine, a corrupt recording keeps its row and reason, a shard
# whose task failed is named by merge (and its merge job never runs), and submitting that
# shard again completes the table (and the merge job writes the campaign's summary).
#
#   slurm-array-test.sh QUORVANE_CLI
#
# Exits 77 (skipped) when Slurm is not installed or this is not root.
set -euo pipefail

cli=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v slurmctld >/dev/null || ! command -v slurmd >/dev/null || ! command -v munged >/dev/null; then
  echo "SKIPPED: slurmctld, slurmd or munged is not installed (scripts/setup.sh installs them)"
  exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: a private Slurm needs root"
  exit 77
fi

# Short: the sockets of Slurm and munge are made under it.
work=$(mktemp -d /tmp/qsa.XXXXXX)
cleanup() {
  "$here/local-slurm.sh" stop "$work/s" || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  for log in "$work"/plan/logs/*; do
    [ -e "$log" ] && { echo "== $log"; cat "$log"; } >&2
  done
  exit 1
}

# Until the queue is empty (sbatch --wait polls far more slowly than this).
wait_for_queue() {
  for ((i = 0; i < 600; i++)); do
    [ -z "$(squeue -h -o %i)" ] && return 0
    sleep 0.1
  done
  fail "the jobs did not end within 60 s: $(squeue)"
}

# A table's JSON Lines rows, one a line, sorted.
rows() { sort "$1"; }

cd "$work"
mkdir rec
"$here/local-slurm.sh" start "$work/s" >/dev/null &
slurm_start=$!
for ppm in 1 2 3 4 5; do
  "$cli" generate "rec/r$ppm.wav" --sample-rate-khz 200 --time 1 --ppm "$ppm" >/dev/null
done
# A name a shell would run something from, were it not quoted.
cp rec/r1.wav "rec/it's \$(touch pwned) \"x\".wav"
head -c 3000 rec/r2.wav >rec/cut.wav
wait "$slurm_start" || fail "Slurm did not start: $(cat "$work"/s/*.log 2>/dev/null)"
export SLURM_CONF="$work/s/slurm.conf"

code=0
"$cli" batch rec --table one --jobs 2 || code=$?
[ "$code" -eq 2 ] || fail "batch on one machine exited $code, not 2"

"$cli" batch rec --plan 4 --slurm plan --summary summary >/dev/null
[ "$(ls plan/shards | wc -l)" -eq 4 ] || fail "not 4 shard lists: $(ls plan/shards)"
grep -q '^#SBATCH --array=0-3$' plan/array.sbatch || fail "the array is not 0-3"

# Shard 2's task fails: its list is not there when it runs.
mv plan/shards/shard-2.list held.list
plan/submit.sh >/dev/null
wait_for_queue
[ ! -e plan/table.jsonl ] || fail "the merge job ran although a task failed"
[ ! -e plan/parts/part-2.jsonl ] || fail "the failed task left a part"
code=0
"$cli" merge plan 2>merge.err || code=$?
[ "$code" -eq 3 ] || fail "merge with a shard missing exited $code, not 3"
grep -q "shard 2 of 4 not done" merge.err || fail "merge did not name shard 2: $(cat merge.err)"
grep -q "submit.sh' 2$" merge.err || fail "merge did not say how to submit shard 2 again: $(cat merge.err)"

# Submitted again, the missing shard alone completes the table.
mv held.list plan/shards/shard-2.list
plan/submit.sh 2 >/dev/null
wait_for_queue
[ -e plan/table.jsonl ] || fail "the merge job did not write the table"
[ -e summary/index.html ] && [ -e summary/share.png ] || fail "the merge job did not write the summary"
[ "$(ls plan/logs/shard-0-* | wc -l)" -eq 1 ] || fail "shard 0 ran again"
code=0
"$cli" merge plan --table again >/dev/null || code=$?
[ "$code" -eq 2 ] || fail "merge of a table with a refused row exited $code, not 2"

[ "$(wc -l <plan/table.jsonl)" -eq 7 ] || fail "the merged table has not 7 rows"
diff <(rows one.jsonl) <(rows plan/table.jsonl) || fail "the merged table differs from the one-machine table"
diff <(sort one.csv) <(sort plan/table.csv) || fail "the merged CSV differs from the one-machine CSV"
python3 - plan/table.jsonl <<'EOF' || fail "the corrupt recording's row is not as it should be"
import json, sys
rows = {row["file"]: row for row in map(json.loads, open(sys.argv[1]))}
cut = rows["rec/cut.wav"]
assert cut["status"] == "refused" and cut["reason"], cut
assert all(row["status"] == "done" for name, row in rows.items() if name != "rec/cut.wav"), rows
EOF
[ ! -e pwned ] && [ ! -e rec/pwned ] || fail "a file name ran a command"
echo "slurm array test: passed"
