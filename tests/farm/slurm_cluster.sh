# shellcheck shell=bash
# A one-node Slurm cluster on this machine, for tests: munged, slurmctld and
# slurmd on 127.0.0.1, with their key, configuration, state, spool, pid files
# and logs in one private folder and on two free ports. Sourced by a test:
#
#   cluster_start DIR    starts the daemons and waits for the node to be idle;
#                        exports SLURM_CONF; returns non-zero (with the reason
#                        on stderr) when the cluster cannot start here
#   cluster_stop DIR     stops whatever of them runs, by their pid files
#
# Needs root (the daemons run as root, and so do the jobs). munged wants every
# folder above its socket searchable by all: DIR's parent must be, and DIR is
# made so.

# A TCP port nothing listens on, from the kernel's own table (no tools needed).
cluster_free_port() {
  local port hex
  while :; do
    port=$((20000 + RANDOM % 40000))
    printf -v hex ':%04X ' "$port"
    grep -q "$hex" /proc/net/tcp /proc/net/tcp6 2>/dev/null || break
  done
  echo "$port"
}

# Waits up to $2 seconds for the command "${@:3}" to succeed.
cluster_wait_for() {
  local what=$1 end=$((SECONDS + $2))
  shift 2
  until "$@"; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "cluster: gave up waiting for $what" >&2
      return 1
    fi
    sleep 0.2
  done
}

cluster_node_idle() {
  [ "$(sinfo -h -n "$1" -o %T 2>/dev/null)" = idle ]
}

cluster_log_tails() {
  local log
  for log in "$1"/log/*.log; do
    [ -f "$log" ] || continue
    echo "---- last lines of $log"
    tail -n 15 "$log"
  done >&2
}

cluster_write_conf() {
  local dir=$1 node=$2 ctld_port=$3 slurmd_port=$4
  : >"$dir/plugstack.conf"
  cat >"$dir/slurm.conf" <<EOF
ClusterName=lunsentest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
# cred_expire is also how long a requeued job waits before it may start again.
AuthInfo=socket=$dir/munge/socket,cred_expire=5
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
PlugStackConfig=$dir/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
# Finished jobs stay visible to scontrol for the test's whole run.
MinJobAge=600
KillWait=2
SchedulerParameters=sched_interval=2,bf_interval=1
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
NodeName=$node NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=farm Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
}

cluster_start() {
  local dir=$1 node
  node=$(hostname -s)
  local tool
  for tool in munged mungekey slurmctld slurmd sinfo; do
    command -v "$tool" >/dev/null || { echo "cluster: $tool is not installed" >&2; return 1; }
  done
  [ "$(id -u)" -eq 0 ] || { echo "cluster: the daemons need root" >&2; return 1; }

  mkdir -p "$dir/munge" "$dir/state" "$dir/spool" "$dir/log"
  chmod 711 "$dir"
  mungekey --create --keyfile="$dir/munge/munge.key" || return 1
  munged --key-file="$dir/munge/munge.key" --socket="$dir/munge/socket" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/log/munged.log" \
    --seed-file="$dir/munge/munged.seed" </dev/null >>"$dir/log/daemons.out" 2>&1 ||
    { echo "cluster: munged did not start" >&2; cluster_log_tails "$dir"; return 1; }

  local ctld_port slurmd_port
  ctld_port=$(cluster_free_port)
  slurmd_port=$(cluster_free_port)
  while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(cluster_free_port); done
  cluster_write_conf "$dir" "$node" "$ctld_port" "$slurmd_port"
  export SLURM_CONF=$dir/slurm.conf

  # Both daemons fork into the background; their output goes to the log
  # folder, so no pipe of the caller stays open.
  if ! slurmctld -f "$SLURM_CONF" </dev/null >>"$dir/log/daemons.out" 2>&1 ||
    ! slurmd -f "$SLURM_CONF" -N "$node" </dev/null >>"$dir/log/daemons.out" 2>&1; then
    echo "cluster: slurmctld or slurmd did not start" >&2
    cluster_log_tails "$dir"
    return 1
  fi
  cluster_wait_for "node $node to be idle" 30 cluster_node_idle "$node" ||
    { cluster_log_tails "$dir"; return 1; }
}

# Stops one daemon by its pid file, if that pid still is the daemon: TERM,
# then KILL after 10 s.
cluster_stop_daemon() {
  local pidfile=$1 name=$2 pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  [[ $pid =~ ^[0-9]+$ ]] || return 0
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$name" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

cluster_stop() {
  local dir=$1
  cluster_stop_daemon "$dir/slurmd.pid" slurmd
  cluster_stop_daemon "$dir/slurmctld.pid" slurmctld
  cluster_stop_daemon "$dir/munge/munged.pid" munged
}
