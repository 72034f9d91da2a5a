#include "core/DireitosServidor.h"

#include "core/Auditoria.h"
#include "core/LinhaCheque.h"
#include "core/Senha.h"

#include <QMap>

namespace {

const Papel Papeis[] = {Papel::Operador, Papel::Supervisor, Papel::Administrador};

QString identificador(const QString& nome) {
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString literal(const QString& texto) {
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The program user the server knows this session as: the row whose role logged in.
const char* const UsuarioDaSessao =
    "FROM usuario WHERE nom_login = substr(session_user, length(current_database()) + 2) "
    "AND session_user = current_database() || '.' || nom_login";

// The program role of the session's user; null for a role that is no program user (the
// schema's owner), whom the rules trust.
QString corpoPapel() {
    return QStringLiteral("BEGIN RETURN (SELECT idt_papel %1); END").arg(UsuarioDaSessao);
}

// The entries a role may not make, by what Auditoria::exigencia says of each action.
QString acoesRecusadas() {
    QStringList nenhum;
    QMap<Permissao, QStringList> porPermissao;
    for (Auditoria::Acao a : Auditoria::acoes()) {
        const Auditoria::Exigencia e = Auditoria::exigencia(a);
        if (e.nenhumUsuario)
            nenhum << literal(Auditoria::codigo(a));
        else if (e.permissao)
            porPermissao[*e.permissao] << literal(Auditoria::codigo(a));
    }
    QStringList partes{
        QStringLiteral("NEW.idt_acao IN (%1)").arg(nenhum.join(QStringLiteral(", ")))};
    for (auto it = porPermissao.cbegin(); it != porPermissao.cend(); ++it) {
        QStringList papeis;
        for (Papel p : Papeis)
            if (Sessao::permite(p, it.key()))
                papeis << literal(Sessao::textoPapel(p));
        partes << QStringLiteral("(NEW.idt_acao IN (%1) AND autor.idt_papel NOT IN (%2))")
                      .arg(it.value().join(QStringLiteral(", ")),
                           papeis.join(QStringLiteral(", ")));
    }
    return partes.join(QStringLiteral(" OR "));
}

// Before the chain: the entry's user is the session's, whatever the desk sent, and the number
// of the server's transaction goes with it (how a change without an entry is told).
QString corpoAutor() {
    return QStringLiteral("DECLARE autor record; "
                          "BEGIN "
                          "NEW.num_transacao := txid_current()::text; "
                          "SELECT cod_usuario, idt_papel INTO autor %1; "
                          "IF NOT FOUND THEN RETURN NEW; END IF; "
                          "NEW.cod_usuario := autor.cod_usuario; "
                          "IF %2 THEN "
                          "RAISE EXCEPTION 'O papel % não registra a ação %.', autor.idt_papel, "
                          "NEW.idt_acao; "
                          "END IF; "
                          "RETURN NEW; "
                          "END")
        .arg(QLatin1String(UsuarioDaSessao), acoesRecusadas());
}

// A row of usuario and its role are one: the role is made, renamed, given the password's
// verifier, let in or kept out, and put in its role's group as the row says. The password
// reaches the table only as a verifier and stays only in the server's own catalogue; anything
// else written there leaves the role without a password (no one logs in with it) and is not
// kept, but for the column's own mark, which leaves the role's password as it is.
QString corpoUsuario() {
    return QStringLiteral(
        "DECLARE banco text := current_database(); papel text; velho text; novo text; "
        "BEGIN "
        "IF TG_OP = 'DELETE' THEN "
        "EXECUTE format('DROP ROLE IF EXISTS %I', banco || '.' || OLD.nom_login); "
        "RETURN OLD; "
        "END IF; "
        "novo := banco || '.' || NEW.nom_login; "
        "IF TG_OP = 'UPDATE' THEN "
        "velho := banco || '.' || OLD.nom_login; "
        "IF novo <> velho AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = velho) THEN "
        "EXECUTE format('ALTER ROLE %I RENAME TO %I', velho, novo); "
        "END IF; "
        "IF NEW.ind_troca_senha < OLD.ind_troca_senha AND NEW.dsc_senha = OLD.dsc_senha "
        "AND fn_direitos_papel() <> 'administrador' THEN "
        "RAISE EXCEPTION 'Só uma senha nova dispensa a troca de senha de %.', NEW.nom_login; "
        "END IF; "
        "END IF; "
        "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = novo) THEN "
        "EXECUTE format('CREATE ROLE %I', novo); "
        "END IF; "
        "IF TG_OP = 'INSERT' OR NEW.dsc_senha <> OLD.dsc_senha THEN "
        "IF NEW.dsc_senha LIKE 'SCRAM-SHA-256$%' THEN "
        "EXECUTE format('ALTER ROLE %I PASSWORD %L', novo, NEW.dsc_senha); "
        "NEW.dsc_senha := 'no servidor'; "
        "ELSIF NEW.dsc_senha <> 'no servidor' THEN "
        "EXECUTE format('ALTER ROLE %I PASSWORD NULL', novo); "
        "NEW.dsc_senha := 'sem senha'; "
        "END IF; "
        "END IF; "
        "EXECUTE format('ALTER ROLE %I %s', novo, "
        "CASE WHEN NEW.ind_ativo THEN 'LOGIN' ELSE 'NOLOGIN' END); "
        "FOREACH papel IN ARRAY ARRAY['operador', 'supervisor', 'administrador'] LOOP "
        "IF papel = NEW.idt_papel THEN "
        "EXECUTE format('GRANT %I TO %I', banco || '_' || papel, novo); "
        "ELSIF EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
        "JOIN pg_roles u ON u.oid = m.member WHERE g.rolname = banco || '_' || papel "
        "AND u.rolname = novo) THEN "
        "EXECUTE format('REVOKE %I FROM %I', banco || '_' || papel, novo); "
        "END IF; "
        "END LOOP; "
        "RETURN NEW; "
        "END");
}

// A sent lot is no longer the desks' to change: it keeps its member and kind, and it is not
// deleted; only a role that generates files marks or releases it. The schema's owner (who
// loads history, restores, and could take the trigger off anyway) is not held to it.
QString corpoLote() {
    return QStringLiteral(
        "DECLARE papel text := fn_direitos_papel(); "
        "BEGIN "
        "IF papel IS NULL THEN "
        "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; "
        "RETURN NEW; "
        "END IF; "
        "IF TG_OP = 'DELETE' THEN "
        "IF OLD.ind_gerado THEN "
        "RAISE EXCEPTION 'O lote % já foi gerado e não pode ser excluído.', OLD.num_lote; "
        "END IF; "
        "RETURN OLD; "
        "END IF; "
        "IF papel = 'operador' AND (CASE WHEN TG_OP = 'INSERT' "
        "THEN NEW.ind_gerado OR NEW.dat_gerado IS NOT NULL "
        "ELSE (NEW.ind_gerado, NEW.dat_gerado) IS DISTINCT FROM (OLD.ind_gerado, OLD.dat_gerado) "
        "END) THEN "
        "RAISE EXCEPTION 'O papel operador não marca nem libera a geração de um lote.'; "
        "END IF; "
        "IF TG_OP = 'UPDATE' AND OLD.ind_gerado AND NEW.ind_gerado AND "
        "(NEW.cod_associado, NEW.idt_dep_custodia) IS DISTINCT FROM "
        "(OLD.cod_associado, OLD.idt_dep_custodia) THEN "
        "RAISE EXCEPTION 'O lote % já foi gerado: o associado e o tipo não mudam.', "
        "OLD.num_lote; "
        "END IF; "
        "RETURN NEW; "
        "END");
}

// A cheque of a sent lot neither leaves it nor changes; a sent lot takes no cheque; a cheque
// presented again twice is not presented again; only a role that generates files dates a
// deposit or a presentation. The schema's owner is not held to it.
QString corpoCheque() {
    const QString linha =
        QStringLiteral("(%1.num_banco, %1.num_agencia, %1.num_dv2, %1.num_compe, %1.num_cheque, "
                       "%1.num_tipificacao, %1.num_dv1, %1.num_conta, %1.num_dv3, %1.vlr_cheque)");
    const QString datas =
        QStringLiteral("(%1.dat_deposito, %1.dat_reapresentacao, %1.dat_2reapresentacao)");
    return QStringLiteral(
               "DECLARE papel text := fn_direitos_papel(); gerado boolean; "
               "BEGIN "
               "IF papel IS NULL THEN "
               "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; "
               "RETURN NEW; "
               "END IF; "
               "IF TG_OP <> 'INSERT' THEN "
               "SELECT ind_gerado INTO gerado FROM lote_cheque WHERE cod_lote = OLD.cod_lote; "
               "IF gerado AND (TG_OP = 'DELETE' OR NEW.cod_lote <> OLD.cod_lote OR "
               "%1 IS DISTINCT FROM %2) THEN "
               "RAISE EXCEPTION 'O lote do cheque % já foi gerado: o cheque não sai dele nem "
               "muda.', OLD.num_cheque; "
               "END IF; "
               "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; "
               "END IF; "
               "IF TG_OP = 'INSERT' OR NEW.cod_lote <> OLD.cod_lote THEN "
               "SELECT ind_gerado INTO gerado FROM lote_cheque WHERE cod_lote = NEW.cod_lote; "
               "IF gerado THEN "
               "RAISE EXCEPTION 'O lote já foi gerado e não recebe o cheque %.', NEW.num_cheque; "
               "END IF; "
               "END IF; "
               "IF TG_OP = 'UPDATE' AND OLD.dat_2reapresentacao IS NOT NULL AND "
               "(NEW.dat_reapresentacao, NEW.dat_2reapresentacao) IS DISTINCT FROM "
               "(OLD.dat_reapresentacao, OLD.dat_2reapresentacao) THEN "
               "RAISE EXCEPTION 'O cheque % já foi reapresentado duas vezes.', OLD.num_cheque; "
               "END IF; "
               "IF papel = 'operador' AND (CASE WHEN TG_OP = 'INSERT' "
               "THEN %3 IS DISTINCT FROM (NULL::timestamp, NULL::timestamp, NULL::timestamp) "
               "ELSE %3 IS DISTINCT FROM %4 END) THEN "
               "RAISE EXCEPTION 'O papel operador não data o depósito nem a reapresentação de "
               "um cheque.'; "
               "END IF; "
               "RETURN NEW; "
               "END")
        .arg(linha.arg(QStringLiteral("NEW")), linha.arg(QStringLiteral("OLD")),
             datas.arg(QStringLiteral("NEW")), datas.arg(QStringLiteral("OLD")));
}

// At the commit: a change by a program user in a transaction that wrote no entry was made
// outside the program's actions (psql, another tool) and is logged, naming that user, once
// for the transaction. A user's own choice of the day's panel is no such change.
QString corpoExterna() {
    return QStringLiteral(
               "DECLARE autor integer; "
               "BEGIN "
               "SELECT cod_usuario INTO autor %1; "
               "IF autor IS NULL OR EXISTS (SELECT 1 FROM auditoria "
               "WHERE num_transacao = txid_current()::text) THEN "
               "RETURN NULL; "
               "END IF; "
               "IF TG_TABLE_NAME = 'usuario' AND TG_OP = 'UPDATE' AND "
               "to_jsonb(NEW) - 'ind_mostra_resumo' = to_jsonb(OLD) - 'ind_mostra_resumo' THEN "
               "RETURN NULL; "
               "END IF; "
               "INSERT INTO auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, "
               "dsc_objeto, dsc_detalhe) VALUES (localtimestamp(0), autor, "
               "coalesce(host(inet_client_addr()), 'local'), %2, TG_TABLE_NAME, "
               "left(TG_OP || ' sem registro do programa: ' || CASE WHEN TG_OP = 'DELETE' "
               "THEN to_jsonb(OLD) ELSE to_jsonb(NEW) END::text, 4000)); "
               "RETURN NULL; "
               "END")
        .arg(QLatin1String(UsuarioDaSessao),
             literal(Auditoria::codigo(Auditoria::Acao::AlteracaoExterna)));
}

// The parameters of fn_captura_cheque, as the server writes them back: the lot, the line's groups
// in their order, the value, and the audit entry's user, desk, lot number, object and detail.
QString parametrosCaptura() {
    QStringList p{QStringLiteral("p_cod_lote integer")};
    for (const GrupoLinhaCheque& g : GruposLinhaCheque)
        p << QStringLiteral("p_%1 character varying").arg(QLatin1String(g.coluna));
    p << QStringLiteral("p_vlr_cheque bigint") << QStringLiteral("p_cod_usuario integer");
    for (const char* t : {"nom_estacao", "num_lote", "dsc_objeto", "dsc_detalhe"})
        p << QStringLiteral("p_%1 character varying").arg(QLatin1String(t));
    return p.join(QStringLiteral(", "));
}

// The statements of a capture, as the program sends them one by one on SQLite, in one call: the
// lot's state read and held against a generation, the cheque, its entry (numbered, stamped and
// chained by the trail's triggers as any other). A lot no longer there is left to the cheque's
// reference to refuse; a duplicate, to its unique key.
QString corpoCaptura() {
    QStringList colunas, valores;
    for (const GrupoLinhaCheque& g : GruposLinhaCheque) {
        colunas << QLatin1String(g.coluna);
        valores << QStringLiteral("p_") + QLatin1String(g.coluna);
    }
    return QStringLiteral(
               "DECLARE gerado boolean; novo cheque; "
               "BEGIN "
               "SELECT ind_gerado INTO gerado FROM lote_cheque WHERE cod_lote = p_cod_lote "
               "FOR SHARE; "
               "IF gerado THEN RETURN; END IF; "
               "INSERT INTO cheque (cod_lote, %1, vlr_cheque, ind_devolvido) "
               "VALUES (p_cod_lote, %2, p_vlr_cheque, false) RETURNING * INTO novo; "
               "INSERT INTO auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, num_lote, "
               "dsc_objeto, dsc_detalhe) VALUES (localtimestamp(0), p_cod_usuario, p_nom_estacao, "
               "%3, p_num_lote, p_dsc_objeto, p_dsc_detalhe); "
               "RETURN NEXT novo; "
               "END")
        .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")),
             literal(Auditoria::codigo(Auditoria::Acao::ChequeCapturado)));
}

// The tables whose changes the program always logs.
const char* const TabelasAuditadas[] = {
    "associado",    "movimento",   "alinea",  "lote_cheque",           "cheque",
    "departamento", "funcionario", "feriado", "pagamento_funcionario", "usuario"};

} // namespace

namespace DireitosServidor {

QString grupo(const QString& banco, Papel p) {
    return banco + QLatin1Char('_') + Sessao::textoPapel(p);
}

QString papelDoUsuario(const QString& banco, const QString& login) {
    return banco + QLatin1Char('.') + login;
}

Credentials credenciais(const QString& target, const QString& login, const QString& senha) {
    return {papelDoUsuario(Connection::databaseOf(target), login), senha};
}

const QList<Funcao>& funcoes() {
    static const QList<Funcao> f = {
        {"fn_direitos_papel", corpoPapel(), true, "text"},
        {"fn_auditoria_autor", corpoAutor(), true},
        {"fn_usuario_papel", corpoUsuario(), true},
        {"fn_lote_regras", corpoLote(), false},
        {"fn_cheque_regras", corpoCheque(), false},
        {"fn_alteracao_externa", corpoExterna(), true},
        funcaoCaptura(),
    };
    return f;
}

const Funcao& funcaoCaptura() {
    static const Funcao f{"fn_captura_cheque", corpoCaptura(), false, "SETOF cheque",
                          parametrosCaptura()};
    return f;
}

const QList<Gatilho>& gatilhos() {
    static const QList<Gatilho> g = [] {
        QList<Gatilho> l = {
            {QStringLiteral("tg_auditoria_autor"), QStringLiteral("auditoria"),
             QStringLiteral("fn_auditoria_autor")},
            {QStringLiteral("tg_usuario_papel"), QStringLiteral("usuario"),
             QStringLiteral("fn_usuario_papel")},
            {QStringLiteral("tg_lote_cheque_regras"), QStringLiteral("lote_cheque"),
             QStringLiteral("fn_lote_regras")},
            {QStringLiteral("tg_cheque_regras"), QStringLiteral("cheque"),
             QStringLiteral("fn_cheque_regras")},
        };
        for (const char* t : TabelasAuditadas)
            l << Gatilho{QStringLiteral("tg_%1_fora_do_programa").arg(QLatin1String(t)),
                         QLatin1String(t), QStringLiteral("fn_alteracao_externa")};
        return l;
    }();
    return g;
}

QString funcaoDdl(const Funcao& f) {
    // A definer's search path is fixed, its temporary schema last, so that no object a user
    // makes stands in for the schema's own.
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1(%2) RETURNS %3 LANGUAGE plpgsql%4 AS '%5'")
        .arg(QLatin1String(f.nome), f.parametros, QLatin1String(f.retorno),
             f.definidor ? QStringLiteral(" SECURITY DEFINER SET search_path = public, pg_temp")
                         : QString(),
             QString(f.corpo).replace(QLatin1Char('\''), QStringLiteral("''")));
}

void instala(const Connection& c) {
    const QString banco = c.selectValue(QStringLiteral("select current_database()")).toString();
    QStringList grupos;
    for (Papel p : Papeis) {
        const QString g = grupo(banco, p);
        if (c.select(QStringLiteral("select 1 from pg_roles where rolname = ?"), {g})
                .rows.isEmpty())
            c.execute(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(identificador(g)));
        grupos << identificador(g);
    }
    const QString& op = grupos[0];
    const QString& sup = grupos[1];
    const QString& adm = grupos[2];
    QStringList s;
    s << QStringLiteral("GRANT %1 TO %2").arg(op, sup)
      << QStringLiteral("GRANT %1 TO %2").arg(sup, adm);
    for (const Funcao& f : funcoes())
        s << funcaoDdl(f);
    const QHash<QString, QString> momento = {
        {QStringLiteral("fn_auditoria_autor"), QStringLiteral("BEFORE INSERT")},
        {QStringLiteral("fn_usuario_papel"), QStringLiteral("BEFORE INSERT OR UPDATE OR DELETE")},
        {QStringLiteral("fn_lote_regras"), QStringLiteral("BEFORE INSERT OR UPDATE OR DELETE")},
        {QStringLiteral("fn_cheque_regras"), QStringLiteral("BEFORE INSERT OR UPDATE OR DELETE")},
    };
    for (const Gatilho& g : gatilhos()) {
        s << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(g.nome, g.tabela);
        s << (momento.contains(g.funcao)
                  ? QStringLiteral("CREATE TRIGGER %1 %2 ON %3 FOR EACH ROW EXECUTE PROCEDURE %4()")
                        .arg(g.nome, momento[g.funcao], g.tabela, g.funcao)
                  : QStringLiteral("CREATE CONSTRAINT TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE "
                                   "ON %2 DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                                   "PROCEDURE %3()")
                        .arg(g.nome, g.tabela, g.funcao));
    }
    // Everyone reads the users' list; a user changes only their own password and panel
    // choice; the administrators the rest. The password's column is nobody's to read.
    s << QStringLiteral("ALTER TABLE usuario ENABLE ROW LEVEL SECURITY");
    for (const char* p : {"usuario_leitura", "usuario_proprio", "usuario_administrador"})
        s << QStringLiteral("DROP POLICY IF EXISTS %1 ON usuario").arg(QLatin1String(p));
    s << QStringLiteral("CREATE POLICY usuario_leitura ON usuario FOR SELECT USING (true)")
      << QStringLiteral("CREATE POLICY usuario_proprio ON usuario FOR UPDATE USING (session_user "
                        "= current_database() || '.' || nom_login)")
      << QStringLiteral("CREATE POLICY usuario_administrador ON usuario FOR ALL USING "
                        "(fn_direitos_papel() = 'administrador')");
    // The rights, from nothing: each group has what its work needs and what the one below has.
    for (const QString& g : grupos)
        s << QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(g);
    s << QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC")
      << QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(op)
      << QStringLiteral("GRANT SELECT ON associado, movimento, alinea, lote_cheque, cheque, "
                        "departamento, funcionario, feriado, pagamento_funcionario, "
                        "versao_esquema, arquivo_pendente TO %1")
             .arg(op)
      << QStringLiteral(
             "GRANT INSERT, UPDATE, DELETE ON associado, movimento, lote_cheque, cheque, "
             "departamento, funcionario, feriado, arquivo_pendente TO %1")
             .arg(op)
      << QStringLiteral("GRANT SELECT (cod_usuario, nom_login, nom_usuario, idt_papel, ind_ativo, "
                        "ind_troca_senha, num_falhas, dat_primeira_falha, dat_bloqueio, "
                        "ind_mostra_resumo) ON usuario TO %1")
             .arg(op)
      << QStringLiteral("GRANT UPDATE (dsc_senha, ind_troca_senha, ind_mostra_resumo) ON usuario "
                        "TO %1")
             .arg(op)
      // Every role reads the trail: the day's panel lists the files generated. The audit
      // screen is the program's to refuse.
      << QStringLiteral("GRANT SELECT, INSERT ON auditoria TO %1").arg(op)
      << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON pagamento_funcionario TO %1").arg(sup)
      << QStringLiteral("GRANT INSERT, UPDATE ON usuario TO %1").arg(adm)
      << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON alinea TO %1").arg(adm);
    for (const QString& sql : std::as_const(s))
        c.execute(sql);
}

QStringList criaPapeisDosUsuarios(const Connection& c) {
    const QString banco = c.selectValue(QStringLiteral("select current_database()")).toString();
    QStringList linhas;
    const ResultSet rs = c.select(QStringLiteral("select cod_usuario, nom_login, dsc_senha from "
                                                 "usuario order by nom_login"));
    for (const QVariantList& r : rs.rows) {
        const QString login = r.value(1).toString();
        if (!c.select(QStringLiteral("select 1 from pg_roles where rolname = ?"),
                      {papelDoUsuario(banco, login)})
                 .rows.isEmpty() &&
            r.value(2).toString() == QLatin1String("no servidor"))
            continue;
        const bool padrao = r.value(2).toString() == Senha::hashPadrao();
        const QString senha = padrao ? QString() : Senha::provisoria();
        c.execute(
            QStringLiteral("update usuario set dsc_senha = ?, ind_troca_senha = ? where "
                           "cod_usuario = ?"),
            {padrao ? Senha::verificadorPadrao() : c.passwordVerifier(senha), !padrao, r.value(0)});
        Auditoria::registra(c, r.value(0).toInt(),
                            {Auditoria::Acao::SenhaRedefinida,
                             login,
                             {},
                             QStringLiteral("Usuário do servidor %1 criado pelo capdb atualiza%2.")
                                 .arg(papelDoUsuario(banco, login),
                                      padrao ? QStringLiteral(", com a senha de instalação")
                                             : QStringLiteral(", com uma senha provisória")),
                             {}});
        linhas << (padrao ? QStringLiteral("Usuário %1: senha de instalação, a trocar na "
                                           "primeira entrada.")
                                .arg(login)
                          : QStringLiteral("Usuário %1: senha provisória %2, a trocar na "
                                           "primeira entrada.")
                                .arg(login, senha));
    }
    return linhas;
}

} // namespace DireitosServidor
