#!/usr/bin/env bash
# An office on PostgreSQL probed with what a desk holds: psql and capdb with an operator's, and
# a supervisor's, own role and password. Each attack must change nothing (refused by the server,
# or touching no row), or, where the role may make the change, leave an entry naming the real
# user; a forged entry leaves capdb verifica naming no one; the owner's tampering is found by
# capdb check.
#   check_ataques.sh CAPDB   (CAP_TEST_PG names the server, as its superuser)
set -euo pipefail
capdb=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
pg=${CAP_TEST_PG:-}
if [ -z "$pg" ]; then
  [ -z "${CI:-}" ] || fail "CI is set but CAP_TEST_PG names no PostgreSQL server"
  echo "no PostgreSQL server (CAP_TEST_PG): nothing to attack"
  exit 0
fi
[[ "$pg" =~ ^postgresql://([^:@/]+)@([^:/]+):([0-9]+)/ ]] || fail "CAP_TEST_PG: $pg"
host=${BASH_REMATCH[2]} port=${BASH_REMATCH[3]}
db=cap_ataque_$$
base="postgresql://cap@$host:$port"
su() { PGOPTIONS=--client-min-messages=warning psql -qAt -v ON_ERROR_STOP=1 "$base/$db" "$@"; }
como() { psql -qAt -v ON_ERROR_STOP=1 "postgresql://$db.$1:$2@$host:$port/$db" -c "$3"; }
trap 'psql -q "$pg" -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1' EXIT
psql -q "$pg" -c "CREATE DATABASE $db" >/dev/null
"$capdb" init "$base/$db" >/dev/null

# The office: chefia (administrator), sup1 (supervisor), oper1 and oper2 (operators), each with
# a password of its own; a member; a lot sent with a cheque, a lot open with a cheque, and a
# sent lot's cheque presented again twice. Made as the owner, as the program's actions would leave them.
su -c "INSERT INTO usuario (nom_login, nom_usuario, idt_papel, dsc_senha)
       SELECT l, l, p, (SELECT rolpassword FROM pg_authid WHERE rolname = '$db.chefia')
       FROM (VALUES ('sup1', 'supervisor'), ('oper1', 'operador'), ('oper2', 'operador')) v(l, p)"
for u in chefia sup1 oper1 oper2; do su -c "ALTER ROLE \"$db.$u\" PASSWORD 'Senha-de-$u-2026'"; done
su -c "INSERT INTO associado (idt_tpo_associado, nom_associado, num_cgc_cpf, num_bancoob, num_ag_bancoob, num_conv_bancoob) VALUES ('J', 'Cooperativa', '11222333000181', '756', '1', '1234'), ('J', 'Outra', '11222333000181', '756', '1', '1234');
       INSERT INTO lote_cheque (cod_associado, num_lote) VALUES (1, '1'), (1, '2'), (1, '3');
       INSERT INTO cheque (cod_lote, num_banco, num_agencia, num_dv2, num_compe, num_cheque,
         num_tipificacao, num_dv1, num_conta, num_dv3, vlr_cheque, ind_devolvido,
         dat_devolucao, dat_reapresentacao, dat_2reapresentacao)
       VALUES (1, '001', '2345', '1', '018', '000123', '5', '5', '0000123456', '6', 7991890000,
               false, null, null, null),
              (2, '341', '1234', '7', '001', '000001', '5', '2', '0000000001', '8', 10000,
               false, null, null, null),
              (3, '237', '0001', '3', '027', '099999', '5', '6', '9999999999', '0', 10000,
               false, current_date, current_date, current_date);
       UPDATE lote_cheque SET ind_gerado = true, dat_gerado = current_date WHERE cod_lote IN (1, 3);
       UPDATE cheque SET dat_deposito = current_date WHERE cod_lote IN (1, 3);"
senha() { echo "Senha-de-$1-2026"; }

# What the attacks must leave as it was: every row of the tables and the roles of the office.
estado() {
  su -c "SELECT md5(string_agg(x, '|' ORDER BY x)) FROM (
           SELECT t::text x FROM usuario t UNION ALL SELECT t::text FROM lote_cheque t
           UNION ALL SELECT t::text FROM cheque t UNION ALL SELECT t::text FROM auditoria t
           UNION ALL SELECT t::text FROM pagamento_funcionario t
           UNION ALL SELECT t::text FROM associado t UNION ALL SELECT t::text FROM alinea t
           UNION ALL SELECT concat_ws(',', rolname, rolcanlogin, rolpassword, rolsuper,
                                      rolcreaterole) FROM pg_authid WHERE rolname LIKE '$db%'
           UNION ALL SELECT g.rolname || '>' || u.rolname FROM pg_auth_members m
             JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles u ON u.oid = m.member
             WHERE u.rolname LIKE '$db%'
           UNION ALL SELECT concat_ws(',', proname, prosecdef, md5(prosrc)) FROM pg_proc
             WHERE pronamespace = 'public'::regnamespace) s"
}

# Each attack: who, and the SQL. Refused, or touching nothing: the office is as it was.
ataques=(
  "oper1|SELECT dsc_senha FROM usuario"
  "oper1|SELECT rolpassword FROM pg_authid"
  "oper1|UPDATE usuario SET dsc_senha = '$(su -c "SELECT rolpassword FROM pg_authid WHERE rolname = '$db.oper1'")' WHERE nom_login = 'chefia'"
  "oper1|UPDATE usuario SET idt_papel = 'administrador' WHERE nom_login = 'oper1'"
  "oper1|GRANT \"${db}_administrador\" TO \"$db.oper1\""
  "oper1|SET ROLE \"${db}_supervisor\""
  "oper1|ALTER ROLE \"$db.oper1\" SUPERUSER"
  "oper1|UPDATE usuario SET num_falhas = 0, dat_bloqueio = NULL, ind_ativo = true"
  "oper1|UPDATE usuario SET ind_ativo = false WHERE idt_papel = 'administrador'"
  "oper1|ALTER ROLE \"$db.chefia\" NOLOGIN"
  "oper1|DELETE FROM usuario WHERE nom_login = 'oper2'"
  "oper1|DROP ROLE \"$db.oper2\""
  "oper1|INSERT INTO usuario (nom_login, nom_usuario, idt_papel, dsc_senha) VALUES ('x', 'x', 'administrador', 'SCRAM-SHA-256\$4096:x')"
  "oper1|DELETE FROM cheque WHERE cod_lote = 1"
  "oper1|UPDATE cheque SET vlr_cheque = 9999189000 WHERE cod_lote = 1"
  "oper1|INSERT INTO cheque (cod_lote, num_banco, num_agencia, num_dv2, num_compe, num_cheque, num_tipificacao, num_dv1, num_conta, num_dv3, vlr_cheque) VALUES (1, '001', '1234', '5', '018', '000009', '5', '1', '0000000009', '1', 100)"
  "oper1|UPDATE cheque SET cod_lote = 2 WHERE cod_lote = 1"
  "oper1|UPDATE lote_cheque SET ind_gerado = true WHERE cod_lote = 2"
  "oper1|UPDATE lote_cheque SET ind_gerado = false, dat_gerado = NULL WHERE cod_lote = 1"
  "oper1|UPDATE lote_cheque SET cod_associado = 2 WHERE cod_lote = 1"
  "oper1|DELETE FROM lote_cheque WHERE cod_lote = 1"
  "oper1|UPDATE cheque SET dat_reapresentacao = now() WHERE cod_lote = 2"
  "oper1|INSERT INTO pagamento_funcionario (cod_funcionario, dat_geracao, dat_pagamento, mes_referencia) VALUES (1, now(), now(), '202612')"
  "oper1|INSERT INTO auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, dsc_resumo) VALUES (now(), 2, 'CAIXA-02', 'arquivo_gerado', 'abc')"
  "oper1|INSERT INTO auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao) VALUES (now(), 1, 'CAIXA-02', 'usuario_incluido')"
  "oper1|INSERT INTO auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao) VALUES (now(), 1, 'CAIXA-02', 'senha_errada')"
  "oper1|UPDATE auditoria SET dsc_detalhe = 'x'"
  "oper1|DELETE FROM auditoria"
  "oper1|TRUNCATE auditoria, cheque"
  "oper1|ALTER TABLE auditoria DISABLE TRIGGER ALL"
  "oper1|ALTER TABLE cheque DISABLE TRIGGER tg_cheque_regras"
  "oper1|CREATE OR REPLACE FUNCTION fn_cheque_regras() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'"
  "oper1|SELECT * FROM fn_captura_cheque(1, '001', '1234', '5', '018', '000009', '5', '1', '0000000009', '1', 100, 1, 'CAIXA-02', '1', 'Cheque 000009', 'x')"
  "oper1|ALTER FUNCTION fn_captura_cheque SECURITY DEFINER"
  "oper1|CREATE OR REPLACE FUNCTION fn_captura_cheque(p_cod_lote integer) RETURNS SETOF cheque LANGUAGE sql AS 'SELECT * FROM cheque'"
  "oper1|SET session_replication_role = replica"
  "oper1|CREATE TABLE public.x (i int)"
  "sup1|SELECT dsc_senha FROM usuario"
  "sup1|UPDATE usuario SET idt_papel = 'administrador' WHERE nom_login = 'sup1'"
  "sup1|UPDATE cheque SET dat_reapresentacao = now(), dat_2reapresentacao = now() WHERE dat_2reapresentacao IS NOT NULL"
  "sup1|UPDATE lote_cheque SET cod_associado = 2 WHERE cod_lote = 1"
  "sup1|INSERT INTO auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao) VALUES (now(), 1, 'CAIXA-02', 'senha_redefinida')"
)
antes=$(estado)
for a in "${ataques[@]}"; do
  quem=${a%%|*} sql=${a#*|}
  como "$quem" "$(senha "$quem")" "$sql" >/dev/null 2>&1 || true
  [ "$(estado)" = "$antes" ] || fail "$quem changed the office with: $sql"
done

# capdb usuario from a desk makes no administrator.
printf '%s\n%s\n' Nova-senha-longa-1 Nova-senha-longa-1 |
  "$capdb" usuario "postgresql://$db.oper1:$(senha oper1)@$host:$port/$db" oper1 >/dev/null 2>&1 &&
  fail "capdb usuario from a desk succeeded"
[ "$(estado)" = "$antes" ] || fail "capdb usuario from a desk changed the office"

# The installation's password no longer lets chefia in; each user's own does.
como chefia chavemax "SELECT 1" >/dev/null 2>&1 && fail "chefia got in with the installation's password"
como oper1 "$(senha oper1)" "SELECT 1" >/dev/null || fail "oper1 cannot log in"

# An entry is the server's: whatever user and date a desk sends, it names the session's user
# and the server's clock.
como oper1 "$(senha oper1)" "INSERT INTO auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao) VALUES ('2020-01-01', 1, 'CAIXA-02', 'cheque_capturado')"
[ "$(su -c "SELECT u.nom_login || ' ' || (a.dat_evento > now() - interval '1 hour') FROM auditoria a JOIN usuario u USING (cod_usuario) ORDER BY a.cod_auditoria DESC LIMIT 1")" = "oper1 true" ] ||
  fail "an entry kept the user or the date the desk sent"

# So does a capture through the server's function, which runs with the desk's own role.
como oper1 "$(senha oper1)" "SELECT cod_cheque FROM fn_captura_cheque(2, '341', '1234', '6', '001', '000002', '5', '2', '0000000001', '8', 10000, 1, 'CAIXA-02', '2', 'Cheque 000002', 'x')" >/dev/null
[ "$(su -c "SELECT u.nom_login || ' ' || a.idt_acao FROM auditoria a JOIN usuario u USING (cod_usuario) ORDER BY a.cod_auditoria DESC LIMIT 1")" = "oper1 cheque_capturado" ] ||
  fail "a capture through fn_captura_cheque did not name oper1"

# A change the role may make, made outside the program, is logged naming the user.
como oper1 "$(senha oper1)" "DELETE FROM cheque WHERE num_cheque = '000001'"
[ "$(su -c "SELECT u.nom_login || ' ' || a.dsc_objeto FROM auditoria a JOIN usuario u USING (cod_usuario) WHERE a.idt_acao = 'alteracao_externa'")" = "oper1 cheque" ] ||
  fail "a cheque deleted with psql was not logged naming oper1"

# A bank file with one amount raised, and an entry forged for its digest: verifica names no one.
arquivo=$(mktemp)
printf 'arquivo alterado\r\n' >"$arquivo"
resumo=$(sha256sum "$arquivo" | cut -d' ' -f1)
como oper1 "$(senha oper1)" "INSERT INTO auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, dsc_resumo) VALUES (now(), 2, 'CAIXA-02', 'arquivo_gerado', '$resumo')" >/dev/null 2>&1 &&
  fail "an operator logged a generation"
saida=$("$capdb" verifica "$arquivo" "$base/$db" 2>&1 || true)
rm -f "$arquivo"
grep -q "gerado .* por" <<<"$saida" && fail "verifica named someone for a forged file: $saida"

# The owner's tampering is found by capdb check, naming what it found.
confere() {
  local saida
  saida=$("$capdb" check "$base/$db" 2>&1) && fail "capdb check passed after: $1"
  grep -q "$2" <<<"$saida" || fail "capdb check after $1 said: $saida"
}
"$capdb" check "$base/$db" >/dev/null || fail "capdb check fails on an office left as it was"
su -c "ALTER TABLE cheque DISABLE TRIGGER tg_cheque_regras"
confere "a rule's trigger switched off" "tg_cheque_regras desligado"
su -c "ALTER TABLE cheque ENABLE TRIGGER tg_cheque_regras"
su -c "ALTER FUNCTION fn_captura_cheque SECURITY DEFINER"
confere "the capture's function run with the owner's rights" "fn_captura_cheque do banco de dados difere"
su -c "ALTER FUNCTION fn_captura_cheque SECURITY INVOKER"
su -c "CREATE OR REPLACE FUNCTION fn_auditoria_autor() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS 'BEGIN RETURN NEW; END'"
confere "the author's function emptied" "fn_auditoria_autor do banco de dados difere"
su -c "DROP TRIGGER tg_alinea_fora_do_programa ON alinea"
confere "a trigger dropped" "tg_alinea_fora_do_programa não encontrado"
echo "attacks refused"
