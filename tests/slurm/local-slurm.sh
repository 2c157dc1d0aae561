#!/usr/bin/env bash
# A private single-node Slurm for tests: munged, slurmctld and slurmd as plain background
# processes of this script, with every file (configuration, keys, sockets, state, logs) in
# one folder, so that nothing of the machine's own is used or changed.
#
#   local-slurm.sh start DIR   starts it; prints "export SLURM_CONF=DIR/slurm.conf"
#   local-slurm.sh stop DIR    cancels its jobs and ends the processes it started
#
# DIR must be short: the sockets made in it have paths of at most 107 bytes. Needs root
# (slurmd starts jobs as their users) and the Debian packages slurmctld, slurmd,
# slurm-client and munge (scripts/setup.sh).
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 1; }
[ $# -eq 2 ] || usage
action=$1
dir=$(realpath -m "$2")
conf="$dir/slurm.conf"

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# A TCP port nothing listens on, from a range the kernel does not hand out by itself.
free_port() {
  local port
  for ((try = 0; try < 50; try++)); do
    port=$((20000 + RANDOM % 12000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  echo "no free port found" >&2
  exit 1
}

start() {
  for tool in munged slurmctld slurmd sbatch; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/setup.sh)" >&2; exit 1; }
  done
  [ "$(id -u)" -eq 0 ] || { echo "a private Slurm needs root" >&2; exit 1; }
  [ ! -e "$dir/pids" ] || { echo "$dir already holds a running Slurm" >&2; exit 1; }
  mkdir -p "$dir/munge" "$dir/ctld" "$dir/spool"
  # munged checks that the key is no one else's to read, and clients of every user reach
  # its socket.
  chmod 0755 "$dir" "$dir/munge"
  (umask 077 && head -c 1024 /dev/urandom >"$dir/munge/munge.key")
  local socket="$dir/munge/socket"
  if [ ${#socket} -gt 100 ] || [ ${#dir} -gt 60 ]; then
    echo "$dir is too long for the sockets made in it: choose a shorter folder" >&2
    exit 1
  fi
  local host cpus
  host=$(hostname -s)
  # More CPUs than the machine has, so that the tasks of a small array run at once.
  cpus=8
  cat >"$conf" <<EOF
ClusterName=quorvane-test
SlurmctldHost=$host
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$dir/ctld
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
# No cgroups here: with their plugins every job step fails while Slurm still records the
# job as COMPLETED with exit code 0.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
SchedulerParameters=batch_sched_delay=0
EnforcePartLimits=ALL
SlurmdParameters=config_overrides
ReturnToService=2
MinJobAge=30
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=4000 State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=30 State=UP
EOF
  export SLURM_CONF="$conf"
  munged --foreground --force --socket="$socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/seed" \
    >"$dir/munge/stdout.log" 2>&1 &
  echo $! >>"$dir/pids"
  wait_for 50 test -S "$socket" || { echo "munged did not start: $dir/munge/munged.log" >&2; stop; exit 1; }
  slurmctld -D -c -f "$conf" >"$dir/slurmctld.out" 2>&1 &
  echo $! >>"$dir/pids"
  slurmd -D -f "$conf" -N "$host" >"$dir/slurmd.out" 2>&1 &
  echo $! >>"$dir/pids"
  if ! wait_for 300 sh -c 'sinfo -h -o %T | grep -qx idle'; then
    echo "Slurm did not come up: $dir/slurmctld.log, $dir/slurmd.log" >&2
    stop
    exit 1
  fi
  echo "export SLURM_CONF=$conf"
}

# Whether a process runs (a zombie no longer does).
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [ "${state:0:1}" != Z ]
}

stop() {
  [ -e "$dir/pids" ] || return 0
  export SLURM_CONF="$conf"
  # slurmd going does not end the job steps it started: their jobs first.
  if [ -e "$dir/slurmctld.pid" ]; then
    scancel --full --quiet --cluster=quorvane-test --user="$(id -un)" 2>/dev/null || true
    wait_for 50 sh -c '[ -z "$(squeue -h -o %i)" ]' || true
  fi
  # The daemons in the reverse of their start, each by the pid this script started.
  local pids
  pids=$(tac "$dir/pids")
  for pid in $pids; do
    kill -TERM "$pid" 2>/dev/null || true
    wait_for 100 eval "! alive $pid" || kill -KILL "$pid" 2>/dev/null || true
  done
  rm -f "$dir/pids"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
