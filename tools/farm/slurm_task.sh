#!/usr/bin/env bash
# One task of a lunsen Slurm job array (submitted by slurm_submit.sh): renders
# the chunk of frames that its array index stands for and exits with the
# renderer's status, so a chunk with a failed frame shows as a failed task.
#
#   slurm_task.sh LUNSEN FIRST LAST CHUNK IN OUT [render options...]
#
# Task i renders frames FIRST + i*CHUNK .. min(FIRST + (i+1)*CHUNK - 1, LAST),
# with as many frames at a time as Slurm gave it CPUs. sbatch copies this file
# into its spool, so it must not depend on where it was submitted from.
set -euo pipefail

if [ $# -lt 6 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "slurm_task.sh: runs as a task of a job array from slurm_submit.sh" >&2
  exit 2
fi
lunsen=$1 first=$2 last=$3 chunk=$4 in=$5 out=$6
shift 6

from=$((first + SLURM_ARRAY_TASK_ID * chunk))
to=$((from + chunk - 1))
[ "$to" -gt "$last" ] && to=$last
if [ "$from" -gt "$last" ]; then
  echo "lunsen-farm: task $SLURM_ARRAY_TASK_ID is past the last frame $last" >&2
  exit 2
fi

echo "lunsen-farm: job ${SLURM_ARRAY_JOB_ID:-?} task $SLURM_ARRAY_TASK_ID on $(hostname -s):" \
  "frames $from-$to, restart ${SLURM_RESTART_COUNT:-0}"
# Outputs are renamed into place only when complete, so running a task again
# (a requeue) just writes its frames anew.
exec "$lunsen" render "$in" "$out" --frames "$from-$to" --jobs "${SLURM_CPUS_PER_TASK:-1}" "$@"
