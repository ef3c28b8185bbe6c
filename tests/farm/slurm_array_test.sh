#!/usr/bin/env bash
# A sequence rendered as a Slurm job array on a one-node cluster that this
# test starts and stops itself (tests/farm/slurm_cluster.sh):
#
#   40 frames in chunks of 7 (six tasks, the last of 5 frames), frame 19
#   truncated. Task 2 (frames 15-21) alone fails, exit status 1, and its log
#   names the frame; the other 39 outputs are byte-identical to a local
#   render of the sequence and frame 19 has none. Once the frame is repaired,
#   a requeue of task 2 alone completes the sequence, all 40 identical.
#
#   slurm_array_test.sh LUNSEN SOURCE_DIR
#
# Exits 77 (skipped) when the cluster cannot start on this machine.
set -euo pipefail

lunsen=$(realpath "$1")
source_dir=$(realpath "$2")
# shellcheck source=tests/farm/slurm_cluster.sh
source "$source_dir/tests/farm/slurm_cluster.sh"

readonly kSkipped=77
readonly kDeadline=170  # seconds for the whole test, below the ctest timeout
frames=40 chunk=7 damaged=19
damaged_task=$(((damaged - 1) / chunk))
damaged_chunk="$((damaged_task * chunk + 1))-$(((damaged_task + 1) * chunk))"
tasks=$(((frames - 1) / chunk + 1))

work=$(mktemp -d "${TMPDIR:-/tmp}/lunsen-farm.XXXXXX")
chmod 711 "$work"  # searchable, for munged's socket below it; not listable
job=""
finish() {
  local status=$?
  trap - EXIT
  set +e  # clean up all the way, whatever fails
  [ -n "$job" ] && scancel "$job" 2>/dev/null
  cluster_stop "$work/cluster"
  if [ "$status" -ne 0 ] && [ "$status" -ne "$kSkipped" ]; then
    for log in "$work"/logs/*.log; do
      [ -f "$log" ] && { echo "---- $log"; cat "$log"; }
    done
    cluster_log_tails "$work/cluster"
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# "TASK STATE EXITCODE" for each record of the array; a part of the array not
# yet started shows as one record with a range of tasks, "2-5 PENDING 0:0".
task_states() {
  scontrol show job -o "$job" | sed -n \
    's/.*ArrayTaskId=\([0-9-]*\) .* JobState=\([A-Z_]*\) .* ExitCode=\([0-9:]*\).*/\1 \2 \3/p' | sort -n
}

array_finished() {
  local states
  states=$(task_states) || return 1
  [ -n "$states" ] && ! grep -q -v -E ' (COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL|OUT_OF_MEMORY) ' <<<"$states"
}

wait_for_array() {
  local left=$((kDeadline - SECONDS))
  [ "$left" -gt 0 ] || fail "out of time before waiting for $1"
  cluster_wait_for "$1 to finish" "$left" array_finished || fail "task states: $(task_states | tr '\n' ';')"
}

# The expected "TASK STATE EXITCODE" lines, one failed task or none.
expected_states() {
  local failed=$1 t
  for ((t = 0; t < tasks; t++)); do
    if [ "$t" = "$failed" ]; then echo "$t FAILED 1:0"; else echo "$t COMPLETED 0:0"; fi
  done
}

# Every frame but those named is byte-identical to the local render; those
# named have no output.
check_outputs() {
  local n name
  for ((n = 1; n <= frames; n++)); do
    printf -v name 'f_%04d.png' "$n"
    if [[ " $* " == *" $n "* ]]; then
      [ ! -e "out/$name" ] || fail "out/$name written although its input is damaged"
    else
      [ -f "out/$name" ] || fail "out/$name missing"
      cmp -s "out/$name" "ref/$name" || fail "out/$name differs from the local render"
    fi
  done
  if find out -name '*.lunsen-*' | grep -q .; then fail "temporary files left in out/"; fi
}

if ! cluster_start "$work/cluster"; then
  echo "SKIPPED: a one-node Slurm cluster cannot start on this machine (see above)"
  exit "$kSkipped"
fi

# Frames: crops of the sample picture at offsets that move with the frame
# number, so that every frame differs.
mkdir -p "$work/shot/in" "$work/shot/ref"
cd "$work/shot"
oiiotool --frames "1-$frames" "$source_dir/samples/cel.png" \
  --cut "96x64+{FRAME_NUMBER*11}+{FRAME_NUMBER*5}" -o 'in/f_#.png'
"$lunsen" render 'in/f_####.png' 'ref/f_####.png' --frames "1-$frames" --quiet ||
  fail "the local render of the sequence failed"

printf -v damaged_in 'in/f_%04d.png' "$damaged"
cp "$damaged_in" "$work/good.png"
head -c 400 "$work/good.png" >"$damaged_in"  # cut short, as by an interrupted copy

job=$("$source_dir/tools/farm/slurm_submit.sh" --chunk "$chunk" --logs "$work/logs" --name shot \
  --lunsen "$lunsen" 'in/f_####.png' 'out/f_####.png' "1-$frames")
[[ $job =~ ^[0-9]+$ ]] || fail "no job id from slurm_submit.sh (got '$job')"
wait_for_array "job array $job"
log=$work/logs/shot-${job}_$damaged_task.log

# Only the task holding the damaged frame failed, and its log says which.
[ "$(task_states)" = "$(expected_states "$damaged_task")" ] ||
  fail "task states after the first run: $(task_states | tr '\n' ';')"
grep -q -F "frames $damaged_chunk, restart 0" "$log" || fail "task $damaged_task did not render frames $damaged_chunk"
grep -q -F "lunsen: $damaged_in: cannot read image" "$log" || fail "the log of task $damaged_task does not name $damaged_in"
grep -q -F "lunsen: $((chunk - 1)) of $chunk frames rendered" "$log" ||
  fail "the log of task $damaged_task has no summary of $((chunk - 1)) of $chunk frames"
for ((t = 0; t < tasks; t++)); do
  [ -f "$work/logs/shot-${job}_$t.log" ] || fail "task $t has no log"
  [ "$t" = "$damaged_task" ] && continue
  if grep -q -F "$damaged_in" "$work/logs/shot-${job}_$t.log"; then fail "task $t names $damaged_in"; fi
done
check_outputs "$damaged"

# Repair the frame and run its task again: the sequence is complete.
cp "$work/good.png" "$damaged_in"
scontrol requeue "${job}_$damaged_task"
wait_for_array "requeued task ${job}_$damaged_task"
[ "$(task_states)" = "$(expected_states none)" ] ||
  fail "task states after the requeue: $(task_states | tr '\n' ';')"
grep -q -F "frames $damaged_chunk, restart 1" "$log" || fail "the log of task $damaged_task has no second run"
grep -q -F "lunsen: $damaged_in: cannot read image" "$log" || fail "the second run of task $damaged_task replaced the log of the first"
grep -q -F "lunsen: $chunk of $chunk frames rendered" "$log" ||
  fail "the second run of task $damaged_task did not render $chunk frames"
check_outputs

echo "slurm job array: $tasks tasks, task $damaged_task failed on $damaged_in and its requeue completed the sequence ($SECONDS s)"
