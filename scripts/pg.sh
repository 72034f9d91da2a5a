#!/usr/bin/env bash
# pg.sh start DIR PORT [not-durable]: starts a throwaway PostgreSQL server with its data in DIR,
#   on loopback. "not-durable" is for a server that no test crashes (the suite's shared one):
#   its commits skip the flushes to the disk (fsync, synchronous_commit and full_page_writes
#   off), which makes the suite far quicker, and a crash of it may lose acknowledged commits.
# pg.sh standby PRIMARYDIR DIR PORT: makes DIR a streaming standby of the server of PRIMARYDIR
#   (pg_basebackup -R), starts it, and makes the primary's commits wait for it (synchronous
#   replication): a commit the primary acknowledged is on the standby's disk too.
# pg.sh promote DIR: makes the standby of DIR a primary that accepts writes.
# pg.sh crash DIR: stops the server at once, as a power cut would (pg_ctl stop -m immediate):
#   it recovers from its write-ahead log at the next start.
# pg.sh pause DIR: stops it, keeping its data (a server gone away, for the tests).
# pg.sh resume DIR PORT: starts it again on its data.
# pg.sh stop DIR: stops it and removes DIR.
# Otherwise the servers keep the durable settings (fsync, synchronous_commit and full_page_writes
# on): a commit they acknowledge survives a crash, so that the tests that crash them can tell.
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
cmd=$1 dir=$2
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
ctl() {
  as_pg "$bindir/pg_ctl" -D "$dir/data" "$@" >/dev/null
}
newdir() {
  rm -rf "$1"
  mkdir -p "$1"
  [ "$(id -u)" -eq 0 ] && chown postgres "$1"
  return 0
}
serve() {
  echo "$1" >"$dir/port"
  # A server that does not start says why.
  ctl -l "$dir/log" -w -t 60 -o "-p $1 -k $dir -c listen_addresses=127.0.0.1 $(cat "$dir/flags" 2>/dev/null)" start ||
    { tail -n 5 "$dir/log" >&2; return 1; }
}
case "$cmd" in
start)
  newdir "$dir"
  as_pg "$bindir/initdb" -D "$dir/data" -U cap --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  # The superuser cap comes in (and replicates) without a password; every other role (the
  # program's users, a replication role) by its password, as on an office's server.
  printf '%s\n' 'local all all trust' 'host all cap 127.0.0.1/32 trust' \
    'host all all 127.0.0.1/32 scram-sha-256' 'local replication all trust' \
    'host replication cap 127.0.0.1/32 trust' 'host replication all 127.0.0.1/32 scram-sha-256' \
    >"$dir/data/pg_hba.conf"
  flags=""
  [ "${4:-}" = not-durable ] && flags="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  echo "$flags" >"$dir/flags"
  serve "$3"
  ;;
standby)
  primary=$2 dir=$3
  newdir "$dir"
  cp "$primary/flags" "$dir/flags"
  # The primary's pg_hba.conf lets the superuser replicate over loopback.
  as_pg "$bindir/pg_basebackup" -h 127.0.0.1 -p "$(cat "$primary/port")" -U cap -D "$dir/data" \
    -R -X stream -c fast
  serve "$4"
  as_pg "$bindir/psql" -q -h 127.0.0.1 -p "$(cat "$primary/port")" -U cap -d postgres \
    -c "ALTER SYSTEM SET synchronous_standby_names = '*'" -c "SELECT pg_reload_conf()" >/dev/null
  ;;
promote)
  ctl -w -t 60 promote
  ;;
crash)
  ctl -m immediate -w stop
  ;;
pause)
  ctl -m fast -w stop
  ;;
resume)
  serve "$3"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    ctl -m fast -w stop 2>/dev/null || true
  fi
  rm -rf "$dir"
  ;;
esac
