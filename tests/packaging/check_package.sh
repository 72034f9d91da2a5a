#!/usr/bin/env bash
# Packs the built program into a Debian package with the project's own command and checks what an office gets: its files and
# their modes, its declared dependencies, and then, installed for real, the operators' group,
# the first start on an empty database, an upgrade and a purge that keep the office's data, and
# the move of a config.ini an earlier version kept beside the program. The installation and the
# upgrade are the administrator's guide's own commands.
set -euo pipefail
build="$1"
work="$2"
version="$3"
guide="$4"
. "$(dirname "$0")/guide_blocks.sh"
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
package="$(dirname "$0")/../../scripts/package.sh"
made=$(bash "$package" --build "$build" "$work") || fail "scripts/package.sh failed"
deb="$work/capcheque_${version}_$(dpkg --print-architecture).deb"
[ "$made" = "$deb" ] || fail "package.sh made '$made', not $deb"

[ "$(dpkg-deb -f "$deb" Package)" = capcheque ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libpq5 libsqlite3-0 \
         libxlsxwriter4 qt6-qpa-plugins qt6-translations-l10n passwd libc6; do
  grep -qw -- "$d" <<<"$depends" || fail "dependency $d not declared"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "postgresql-client, sqlite3" ] || fail "Recommends"
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/capcheque/config.ini ] || fail "conffiles"

listing=$(dpkg-deb -c "$deb" | awk '{print $1, $6, $7, $8}' | sed 's/ *$//')
for line in '-rwxr-xr-x ./opt/capcheque/capcheque' '-rwxr-xr-x ./opt/capcheque/capdb' \
            'lrwxrwxrwx ./opt/capcheque/config.ini -> /etc/capcheque/config.ini' \
            'lrwxrwxrwx ./usr/bin/capcheque -> /opt/capcheque/capcheque' \
            'lrwxrwxrwx ./usr/bin/capdb -> /opt/capcheque/capdb' \
            '-rw-r----- ./etc/capcheque/config.ini' \
            '-rw-r--r-- ./usr/share/applications/capcheque.desktop' \
            '-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/capcheque.svg'; do
  grep -qxF -- "$line" <<<"$listing" || fail "'$line' not in the package"
done
if grep -q -- '/tst_\|/build\|\.o$' <<<"$listing"; then fail "build files in the package"; fi
# The operator's manual beside the program, where F1 finds it: every page, and every picture a
# page shows.
manual="$(dirname "$guide")/manual"
for page in "$manual"/*.md; do
  line="-rw-r--r-- ./opt/capcheque/docs/manual/$(basename "$page")"
  grep -qxF -- "$line" <<<"$listing" || fail "'$line' not in the package"
  for image in $(grep -o '\.\./screens/[A-Za-z0-9._-]*\.png' "$page"); do
    line="-rw-r--r-- ./opt/capcheque/docs/screens/${image#../screens/}"
    grep -qxF -- "$line" <<<"$listing" || fail "'$line' (shown by $(basename "$page")) not in the package"
  done
done

# Installed for real, one run on the machine at a time.
[ "$(id -u)" -eq 0 ] || fail "installing the package needs root"
exec 9>/run/lock/capcheque-tst-package.lock
flock 9
if dpkg-query -W -f='${Status}' capcheque 2>/dev/null | grep -q installed; then
  fail "capcheque is already installed on this machine: purge it first (dpkg -P capcheque)"
fi
[ ! -e /var/lib/capcheque ] && [ ! -e /etc/capcheque ] || fail "/var/lib/capcheque or /etc/capcheque left on this machine"
desk=capteste
hadgroup=$(getent group capcheque >/dev/null && echo yes || echo no)
cleanup() {
  dpkg -P capcheque >/dev/null 2>&1 || true
  rm -rf /var/lib/capcheque /etc/capcheque /opt/capcheque
  userdel "$desk" 2>/dev/null || true
  [ "$hadgroup" = yes ] || groupdel capcheque 2>/dev/null || true
}
trap cleanup EXIT
upgrade="$work/novo"
deb2=$(bash "$package" --build "$build" --versao "$version+1" "$upgrade") || fail "package.sh --versao failed"
mode() { stat -c '%A %U:%G' "$1"; }
# Block N of the guide's installation commands, run as root with the package made here.
guia() {
  local texto
  texto=$(bloco "$guide" pacote "$1" | sed -e 's/^sudo //' -e "s#\./capcheque_[^ ]*\.deb#$2#" -e "s/maria/$desk/")
  DEBIAN_FRONTEND=noninteractive bash -euc "$texto" </dev/null >"$work/guia$1.log" 2>&1 ||
    { cat "$work/guia$1.log"; fail "guide's block $1"; }
}
[ "$(blocos "$guide" pacote)" = 2 ] || fail "the guide's installation blocks changed: run them here"

useradd --system --no-create-home "$desk"
guia 1 "$deb"
conf=/etc/capcheque/config.ini db=/var/lib/capcheque/capcheque.db
[ "$(mode $conf)" = "-rw-r----- root:capcheque" ] || fail "config.ini is $(mode $conf)"
[ "$(mode /var/lib/capcheque)" = "drwxrws--- root:capcheque" ] || fail "data folder is $(mode /var/lib/capcheque)"
[ "$(mode $db)" = "-rw-rw---- root:capcheque" ] || fail "database is $(mode $db)"
[ "$(command -v capdb)" = /usr/bin/capdb ] && [ "$(command -v capcheque)" = /usr/bin/capcheque ] ||
  fail "capdb and capcheque not on the PATH"
# An operator of the group opens the empty database as the login does (for writing, the schema
# checked) and the program, started from the PATH, waits at its login window.
runuser -u "$desk" -- capdb --config /opt/capcheque/config.ini feriados 2030 >/dev/null ||
  fail "an operator of the group cannot write the new database"
set +e
runuser -u "$desk" -- env QT_QPA_PLATFORM=offscreen HOME=/tmp timeout 3 capcheque
status=$?
set -e
[ "$status" -eq 124 ] || fail "capcheque ended with status $status instead of waiting at login"
if runuser -u nobody -- cat $conf >/dev/null 2>&1; then fail "config.ini readable outside the group"; fi

# Upgrade and remove keep the configuration and the data; purge removes the configuration only.
echo '; mudado pelo administrador' >>$conf
before=$(md5sum $conf $db)
guia 2 "$deb2"
[ "$(dpkg-query -W -f='${Version}' capcheque)" = "$version+1" ] || fail "upgrade not installed"
[ "$(md5sum $conf $db)" = "$before" ] || fail "upgrade changed the configuration or the data"
dpkg -r capcheque >/dev/null
[ "$(md5sum $conf $db)" = "$before" ] || fail "remove changed the configuration or the data"
[ ! -e /usr/bin/capdb ] || fail "remove left /usr/bin/capdb"
dpkg -P capcheque >"$work/purge.log" 2>&1
[ ! -e $conf ] || fail "purge left $conf"
[ "$(md5sum $db)" = "$(grep capcheque.db <<<"$before")" ] || fail "purge touched the database"
grep -q 'pasta de dados /var/lib/capcheque foi mantida' "$work/purge.log" || fail "purge does not say the data is kept"

# A config.ini an earlier version kept beside the program becomes the configuration.
rm -rf /var/lib/capcheque
mkdir -p /opt/capcheque
printf '[DB]\nCAMINHO=%s\n' "$work/antigo.db" >/opt/capcheque/config.ini
dpkg -i "$deb" >"$work/migrate.log" 2>&1 || { cat "$work/migrate.log"; fail "install over the old layout"; }
grep -qx "CAMINHO=$work/antigo.db" $conf || fail "the earlier config.ini was not kept"
[ ! -e $db ] || fail "a new database was created beside the office's"
echo "package $deb checked"
