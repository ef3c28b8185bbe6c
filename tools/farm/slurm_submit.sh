#!/usr/bin/env bash
# Submits a lunsen render of a frame sequence to Slurm as a job array: one
# task per chunk of frames, each running `lunsen render IN OUT --frames A-B`
# (slurm_task.sh beside this file). A task whose chunk has a missing or
# damaged frame exits 1 and shows as FAILED; its log names the frame. Repair
# the frame and requeue just that task (`scontrol requeue JOB_TASK`): outputs
# are written whole or not at all, so a task can always run again.
#
# Prints the array's job id on standard output.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: slurm_submit.sh [OPTIONS] IN OUT FIRST-LAST [RENDER OPTIONS...]

Submits a Slurm job array rendering frames FIRST..LAST of IN into OUT (frame
patterns such as 'shot/f_####.exr', quoted), CHUNK frames per task. RENDER
OPTIONS go to every `lunsen render` as they are (--threshold, --softness,
--bias, --key, ...); --frames and --jobs are set per task.

Options:
  --chunk N       frames per task (default 10)
  --cpus N        CPUs per task, which are the frames a task renders at once
                  (default 1)
  --logs DIR      where the task logs go, one file per task,
                  NAME-JOB_TASK.log (default: farm-logs)
  --name NAME     the job's name (default lunsen)
  --lunsen PATH   the renderer; it must be at the same path on every node
                  (default: lunsen on PATH, else build/release/lunsen of this
                  checkout)
  --sbatch OPT    one more option for sbatch, e.g. --sbatch --partition=render
                  (repeatable)
  --dry-run       print the sbatch command instead of running it
  -h, --help      show this help

Each task's log gets everything the renderer prints, and one header line
naming the job, task, node and frames; a requeued task appends to its log.
Relative paths are taken from the folder this is run in, which is where the
tasks run too.
EOF
}

fail() {
  echo "slurm_submit.sh: $*" >&2
  exit 2
}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
chunk=10 cpus=1 logs=farm-logs name=lunsen lunsen="" dry_run=0
sbatch_opts=()
while [ $# -gt 0 ]; do
  case $1 in
    --chunk) [ $# -ge 2 ] || fail "--chunk needs a value"; chunk=$2; shift 2 ;;
    --cpus) [ $# -ge 2 ] || fail "--cpus needs a value"; cpus=$2; shift 2 ;;
    --logs) [ $# -ge 2 ] || fail "--logs needs a value"; logs=$2; shift 2 ;;
    --name) [ $# -ge 2 ] || fail "--name needs a value"; name=$2; shift 2 ;;
    --lunsen) [ $# -ge 2 ] || fail "--lunsen needs a value"; lunsen=$2; shift 2 ;;
    --sbatch) [ $# -ge 2 ] || fail "--sbatch needs a value"; sbatch_opts+=("$2"); shift 2 ;;
    --dry-run) dry_run=1; shift ;;
    -h | --help) usage; exit 0 ;;
    --) shift; break ;;
    -*) fail "unknown option $1 (see --help)" ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || { usage >&2; exit 2; }
in=$1 out=$2 range=$3
shift 3
for opt in "$@"; do
  case $opt in
    --frames | --frames=* | --jobs | --jobs=*) fail "$opt is set per task; give the range as FIRST-LAST and --cpus" ;;
  esac
done

[[ $range =~ ^([0-9]+)-([0-9]+)$ ]] || fail "frame range must be FIRST-LAST (got '$range')"
first=$((10#${BASH_REMATCH[1]})) last=$((10#${BASH_REMATCH[2]}))
[ "$first" -le "$last" ] || fail "frame range $range runs backwards"
[[ $chunk =~ ^[1-9][0-9]*$ ]] || fail "--chunk must be a whole number of frames, 1 or more (got '$chunk')"
[[ $cpus =~ ^[1-9][0-9]*$ ]] || fail "--cpus must be 1 or more (got '$cpus')"
[[ $name =~ ^[A-Za-z0-9._-]+$ ]] || fail "--name may hold letters, digits and ._- (got '$name')"

if [ -z "$lunsen" ]; then
  lunsen=$(command -v lunsen || true)
  [ -n "$lunsen" ] || lunsen=$here/../../build/release/lunsen
fi
[ -x "$lunsen" ] || fail "no renderer at $lunsen (give --lunsen PATH)"
lunsen=$(realpath "$lunsen")

tasks=$(((last - first) / chunk + 1))
logs=$(realpath -m "$logs")

cmd=(sbatch --parsable --job-name="$name" --array="0-$((tasks - 1))" --cpus-per-task="$cpus"
  --chdir="$PWD" --output="$logs/%x-%A_%a.log" --open-mode=append "${sbatch_opts[@]}"
  "$here/slurm_task.sh" "$lunsen" "$first" "$last" "$chunk" "$in" "$out" "$@")
if [ "$dry_run" -eq 1 ]; then
  printf '%q ' "${cmd[@]}"
  echo
  exit 0
fi
# Slurm opens the logs in an existing folder only, and the renderer writes
# into one.
mkdir -p "$logs" "$(dirname "$out")"
job=$("${cmd[@]}")
job=${job%%;*}
echo "slurm_submit.sh: job $job, $tasks tasks of up to $chunk frames (frames $first-$last); logs in $logs/$name-${job}_TASK.log" >&2
echo "$job"
