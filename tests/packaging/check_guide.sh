#!/usr/bin/env bash
# Runs the commands of the administrator's guide, as it writes them, against a temporary office:
# its folders under a temporary root instead of /var/lib, /etc, /srv and /mnt, the built capdb,
# an operators' account in the capcheque group, and, when CAP_TEST_PG names a server, its roles,
# database, backup and restore on that server (its superuser standing for postgres), and the
# standby's section on a primary and a standby of its own. Every block
# of the guide is marked with what runs it; the installation's are run by check_package.sh.
set -euo pipefail
guide=$(realpath "$1")
build=$(realpath "$2")
. "$(dirname "$0")/guide_blocks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "the guide's commands need root (a group and an operator's account)"
[ "$(grep -c '^ *```[a-z]' "$guide")" = "$(grep -c '<!-- teste: ' "$guide")" ] ||
  fail "a block of the guide is not marked with what runs it"

root=$(mktemp -d /tmp/cap-guia.XXXXXX)
chmod 755 "$root"
desk=capguia
hadgroup=$(getent group capcheque >/dev/null && echo yes || echo no)
pgsh=$(realpath "$(dirname "$0")/../../scripts/pg.sh")
pg=${CAP_TEST_PG:-}
if [ -n "$pg" ]; then
  [[ "$pg" =~ ^postgresql://([^:@/]+)@([^:/]+):([0-9]+)/ ]] || fail "CAP_TEST_PG: $pg"
  super=${BASH_REMATCH[1]} host=${BASH_REMATCH[2]} port=${BASH_REMATCH[3]}
fi
# No office on the server: neither the database nor its roles (the owner, the desks' old role,
# the groups and the users, all named after the database).
sem_cap() {
  PGOPTIONS=--client-min-messages=warning psql -q "$pg" -c 'DROP DATABASE IF EXISTS cap' >/dev/null
  psql -qAt "$pg" -c "SELECT quote_ident(rolname) FROM pg_roles WHERE rolname LIKE 'cap.%' OR
      rolname IN ('cap_mesa', 'cap_dono', 'cap_operador', 'cap_supervisor', 'cap_administrador')
      ORDER BY rolname LIKE 'cap.%' DESC" | while read -r r; do
    psql -q "$pg" -c "DROP ROLE $r" >/dev/null
  done
}
espera_dirs=()
cleanup() {
  for d in "${espera_dirs[@]}"; do bash "$pgsh" stop "$d"; done
  rm -rf "$root"
  userdel "$desk" 2>/dev/null || true
  [ "$hadgroup" = yes ] || groupdel capcheque 2>/dev/null || true
  [ -z "$pg" ] || sem_cap
}
trap cleanup EXIT
getent group capcheque >/dev/null || groupadd --system capcheque
useradd --system --no-create-home --groups capcheque "$desk"

# The guide's paths moved under the root, its server made the test's; sudo is root here, and
# "sudo -u postgres" the server's superuser.
local_() {
  sed -e "s#\([ =]\)/\(var/lib\|etc\|srv\|mnt\)/#\1$root/\2/#g" -e "s#servidor:5432#${host:-}:${port:-}#g"
}
usados=()
roda() {
  local tag=$1 n=$2 texto
  usados+=("$tag $n")
  texto=$(bloco "$guide" "$tag" "$n" | local_)
  [ -n "$texto" ] || fail "block $n of $tag not found"
  case "$3" in
  sql) psql -q -v ON_ERROR_STOP=1 "$pg" <<<"$texto" >/dev/null ;;
  *) (cd "$root" && PATH="$build/tools/capdb:$PATH" bash -euo pipefail -c "
        sudo() { if [ \"\$1\" = -u ]; then shift 2; PGHOST=${host:-} PGPORT=${port:-} PGUSER=${super:-} PGDATABASE=postgres \"\$@\"; else \"\$@\"; fi; }
        $texto") >"$root/saida" 2>&1 || { cat "$root/saida"; fail "block $n of $tag"; } ;;
  esac
}
capdb() { PATH="$build/tools/capdb:$PATH" command capdb "$@"; }
# An operator of the group writes the database, as the login does.
mesa() { runuser -u "$desk" -- "$build/tools/capdb/capdb" feriados "$1" 2030 >/dev/null || fail "an operator cannot write $1"; }

# One desk on SQLite, laid out as the package leaves it.
dados=$root/var/lib/capcheque
mkdir -p "$root/etc/capcheque" "$root/mnt/backup"
install -d -m 2770 -g capcheque "$dados"
capdb init "$dados/capcheque.db" >/dev/null
printf '[DB]\nCAMINHO=%s\n' "$dados/capcheque.db" >"$root/etc/capcheque/config.ini"
roda sqlite 1 sh
mesa "$root/srv/capcheque/cap.db"
roda sqlite 2 sh
[ "$(ls "$root/mnt/backup")" = cap-2024-06-14.db ] || fail "the checked backup left $(ls "$root/mnt/backup")"
roda sqlite 3 sh
ls "$dados"/capcheque.db.anterior-* >/dev/null || fail "the replaced database was not kept"
[ "$(stat -c '%a %U:%G' "$dados/capcheque.db")" = "660 root:capcheque" ] || fail "restored as $(stat -c '%a %U:%G' "$dados/capcheque.db")"
mesa "$dados/capcheque.db"
roda sqlite 4 sh

if [ -n "$pg" ]; then
  # The owner's password where the guide's administrator keeps it.
  printf '*:*:*:cap_dono:senha-do-dono\n' >"$root/pgpass"
  chmod 600 "$root/pgpass"
  export PGPASSFILE=$root/pgpass
  # A desk logs in as its user's own role (chefia, with the installation's password), works,
  # and creates no table; its config.ini names neither user nor password.
  mesa_pg() {
    local chefia="postgresql://cap.chefia:chavemax@$host:$port/cap"
    psql -qAt "$chefia" -c 'SELECT count(*) FROM lote_cheque' >/dev/null ||
      fail "chefia cannot use the database"
    if psql -q "$chefia" -c 'CREATE TABLE x (i int)' 2>/dev/null; then
      fail "a user of the program creates tables"
    fi
    ! grep -q '@' "$root/mesa.ini" || fail "the desks' config.ini names a user"
  }
  sem_cap
  roda postgresql 1 sh
  grep -qx '[1-9][0-9]*' <(tail -n 1 "$root/saida") || fail "no ICU collation: $(cat "$root/saida")"
  roda postgresql 2 sql
  roda postgresql 3 sh
  # The server here has no TLS: the desks' config.ini as the guide writes it, without requiring it.
  bloco "$guide" postgresql 4 | local_ | sed 's/sslmode=require/sslmode=prefer/' >"$root/mesa.ini"
  usados+=("postgresql 4")
  mesa_pg
  roda postgresql 5 sh
  # A new server: neither the database nor its roles.
  sem_cap
  roda postgresql 6 sh
  mesa_pg
  # An office still on the desks' one role, as the guide once set it up, upgraded.
  psql -q -v ON_ERROR_STOP=1 -h "$host" -p "$port" -U "$super" -d cap \
    -c "CREATE ROLE cap_mesa LOGIN" -c "GRANT USAGE ON SCHEMA public TO cap_mesa" \
    -c "ALTER DEFAULT PRIVILEGES FOR ROLE cap_dono IN SCHEMA public GRANT SELECT ON TABLES TO cap_mesa" \
    -c "GRANT SELECT ON ALL TABLES IN SCHEMA public TO cap_mesa" >/dev/null
  roda postgresql 8 sql
  roda postgresql 7 sh
  roda postgresql 9 sql
  [ -z "$(psql -qAt "$pg" -c "SELECT 1 FROM pg_roles WHERE rolname = 'cap_mesa'")" ] ||
    fail "the desks' old role is still there"
  mesa_pg
fi

if [ -n "$pg" ]; then
  # The standby's section on two servers of its own (scripts/pg.sh), each standing for one
  # machine: its folder for /var/lib/postgresql/15/main, "systemctl stop|start postgresql" for
  # stopping and starting it, "sudo -u postgres" for its superuser on it. Their ports are two
  # no server holds (another test's may hold the ones next to the suite's), below the range the
  # system gives the client ends of connections, which a server could not bind either.
  livre() {
    local p
    while :; do
      p=$((20000 + RANDOM % 12000))
      [ "$p" != "${p1:-}" ] && ! (exec 3<>"/dev/tcp/$host/$p") 2>/dev/null && break
    done
    echo "$p"
  }
  p1=$(livre)
  p2=$(livre)
  s1=$root/servidor1 s2=$root/servidor2
  espera_dirs=("$s1" "$s2")
  mkdir -p "$s2"
  chown postgres "$s2"
  # The replication role's password in the postgres user's file of passwords, as the guide says.
  printf '*:*:*:cap_replica:senha-da-replica\n' >"$root/pgpass-postgres"
  chown postgres "$root/pgpass-postgres"
  chmod 600 "$root/pgpass-postgres"
  bash "$pgsh" start "$s1" "$p1"
  psql -q "postgresql://$super@$host:$p1/postgres" -c 'CREATE DATABASE cap'
  capdb init "postgresql://$super@$host:$p1/cap" >/dev/null
  # The two machines' names and ports made the servers'.
  servidores() {
    sed -e "s#-h servidor1 -p 5432#-h $host -p $p1#" -e "s#-h servidor2 -p 5432#-h $host -p $p2#" \
      -e "s#servidor1:5432#$host:$p1#g" -e "s#servidor2:5432#$host:$p2#g"
  }
  # espera N MACHINE sh|sql: runs the Nth block of the section on machine 1 or 2.
  espera() {
    local n=$1 dir=$root/servidor$2 porta texto
    porta=$([ "$2" = 1 ] && echo "$p1" || echo "$p2")
    usados+=("espera $n")
    texto=$(bloco "$guide" espera "$n" | servidores | sed "s#/var/lib/postgresql/15/main#$dir/data#g")
    [ -n "$texto" ] || fail "block $n of espera not found"
    if [ "$3" = sql ]; then
      psql -At -v ON_ERROR_STOP=1 "postgresql://$super@$host:$porta/postgres" <<<"$texto" >"$root/saida"
      return
    fi
    (cd "$root" && bash -euo pipefail -c "
      sudo() {
        if [ \"\$1\" = -u ]; then
          local u=\$2; shift 2
          runuser -u \"\$u\" -- env PGHOST=$host PGPORT=$porta PGUSER=$super PGDATABASE=postgres \\
            PGPASSFILE=$root/pgpass-postgres \"\$@\"
        elif [ \"\$1 \$2\" = 'systemctl stop' ]; then bash $pgsh pause $dir 2>/dev/null || true
        elif [ \"\$1 \$2\" = 'systemctl start' ]; then bash $pgsh resume $dir $porta
        else \"\$@\"; fi
      }
      $texto") >"$root/saida" 2>&1 || { cat "$root/saida"; fail "block $n of espera"; }
  }
  # The standby connects, and the primary reads its new setting, a moment after they start.
  sincrono() {
    for _ in $(seq 50); do
      espera 4 "$1" sql
      grep -q '|sync$' "$root/saida" && return
      sleep 0.2
    done
    fail "no synchronous standby on servidor$1: $(cat "$root/saida")"
  }
  espera 1 1 sql
  espera 2 2 sh
  espera 3 1 sql
  sincrono 1
  # The server here has no TLS, and its superuser stands for a user of the program (capdb).
  bloco "$guide" espera 5 | servidores | sed -e "s#postgresql://#postgresql://$super@#" \
    -e 's/sslmode=require/sslmode=prefer/' >"$root/espera.ini"
  usados+=("espera 5")
  capdb --config "$root/espera.ini" feriados 2030 >/dev/null || fail "the desks cannot write through both servers"
  # The primary lost as by a power cut: the standby promoted takes the desks' writes.
  bash "$pgsh" crash "$s1"
  espera 6 2 sh
  capdb --config "$root/espera.ini" feriados 2031 >/dev/null || fail "the desks do not write on the promoted standby"
  # The old primary back as the new one's standby, synchronous.
  espera 7 1 sh
  espera 3 2 sql
  sincrono 2
  capdb --config "$root/espera.ini" check >"$root/saida" || fail "the desks cannot use the database: $(cat "$root/saida")"
  grep -q '2031' <(psql -At "postgresql://$super@$host:$p1/cap" -c 'SELECT max(dat_feriado) FROM feriado') ||
    fail "the old primary, a standby now, lacks what the new one wrote"
fi

for tag in sqlite postgresql espera; do
  [ "$tag" != sqlite ] && [ -z "$pg" ] && continue
  [ "$(printf '%s\n' "${usados[@]}" | sort -u | grep -c "^$tag ")" = "$(blocos "$guide" "$tag")" ] ||
    fail "a block of $tag in the guide is not run"
done
echo "guide $guide run"
