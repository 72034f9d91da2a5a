#include "core/Schema.h"

#include "core/Alineas.h"
#include "core/CadeiaAuditoria.h"
#include "core/DireitosServidor.h"
#include "core/Resumo.h"
#include "core/Senha.h"
#include "platform/data/Dialect.h"
#include "platform/data/TransactionGuard.h"

#include <QRegularExpression>
#include <vector>

namespace {

// Name: a text column whose lists are in the order of names; on SQLite its sort keys follow
// the table's columns.
enum class Kind { Key, Integer, Text, Name, Money, Date, Bool };

struct Column {
    const char* name;
    Kind kind;
    int width = 0; // Text and Name only
    bool notNull = false;
    const char* defaultValue = nullptr; // SQL literal; for Bool "true" or "false"
    const char* check = nullptr;        // a CHECK of its own, on both engines
};

struct Reference {
    const char* column;
    const char* parent;
    const char* parentKey;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<Reference> references;
    // Named UNIQUE constraints: name, then columns.
    std::vector<std::pair<const char*, std::vector<const char*>>> uniques;
};

struct Index {
    const char* name;
    const char* table;
    QString columns;             // column list or expression, as written inside the parentheses
    const char* where = nullptr; // a partial index: the rows it holds
};

constexpr bool NotNull = true;

// The audit trail (core/Auditoria), as version 7 made it. Only ever added to: the triggers of
// auditTriggersDdl refuse any change or removal. The lot is its number, kept as text without a
// reference, so that a deleted lot keeps its history.
const Table& auditoriaV7() {
    static const Table t{"auditoria",
                         {
                             {"cod_auditoria", Kind::Key},
                             {"dat_evento", Kind::Date, 0, NotNull}, // the database's clock
                             {"cod_usuario", Kind::Integer, 0, NotNull},
                             {"nom_estacao", Kind::Text, 255, NotNull}, // the desk's host name
                             {"idt_acao", Kind::Text, 30, NotNull},
                             {"num_lote", Kind::Text, 10},
                             {"dsc_objeto", Kind::Text, 4096},
                             {"dsc_detalhe", Kind::Text, 4000},
                             {"dsc_resumo", Kind::Text, 64}, // SHA-256 of a file written, in hex
                         },
                         {{"cod_usuario", "usuario", "cod_usuario"}},
                         {}};
    return t;
}

// The column of the server's transaction that wrote an entry (PostgreSQL; empty on SQLite),
// which tells a change made with no entry of the program's (core/DireitosServidor).
const Column numTransacao{"num_transacao", Kind::Text, 20};

// The audit trail as it is now: version 9 added the chain of digests (core/CadeiaAuditoria),
// version 10 the server's transaction.
const Table& auditoria() {
    static const Table t = [] {
        Table a = auditoriaV7();
        a.columns.push_back({"dsc_cadeia", Kind::Text, 64});
        a.columns.push_back(numTransacao);
        return a;
    }();
    return t;
}

const std::vector<Table>& tables() {
    static const std::vector<Table> t = {
        {"associado",
         {
             {"cod_associado", Kind::Key},
             {"idt_tpo_associado", Kind::Text, 1},
             {"nom_associado", Kind::Name, 80},
             {"num_cgc_cpf", Kind::Text, 14},
             {"num_bancoob", Kind::Text, 3},
             {"num_ag_bancoob", Kind::Text, 4},
             {"num_conv_bancoob", Kind::Text, 10},
             {"idt_dst_mov_bancoob", Kind::Text, 2, false, "'03'"},
         },
         {},
         {}},
        {"movimento",
         {
             {"cod_movimento", Kind::Key},
             {"cod_associado", Kind::Integer, 0, NotNull},
             {"num_cod_movimento", Kind::Text, 2},
             {"dsc_movimento", Kind::Text, 80},
         },
         {{"cod_associado", "associado", "cod_associado"}},
         {}},
        // The return reasons of the clearing rules; the administrator keeps the list current.
        {"alinea",
         {
             {"cod_alinea", Kind::Key},
             {"num_alinea", Kind::Text, 2, NotNull},
             {"dsc_alinea", Kind::Text, 200, NotNull},
             {"ind_reapresenta", Kind::Bool, 0, NotNull, "false"},
         },
         {},
         {{"uq_alinea_num_alinea", {"num_alinea"}}}},
        {"lote_cheque",
         {
             {"cod_lote", Kind::Key},
             // The capture screen saves a lot without validating its member.
             {"cod_associado", Kind::Integer},
             {"num_lote", Kind::Text, 10, NotNull},
             {"idt_dep_custodia", Kind::Text, 1, NotNull, "'D'"},
             {"ind_gerado", Kind::Bool, 0, NotNull, "false"},
             {"dat_lote", Kind::Date},
             {"dat_gerado", Kind::Date},
         },
         {{"cod_associado", "associado", "cod_associado"}},
         {{"uq_lote_cheque_num_lote", {"num_lote"}}}},
        {"cheque",
         {
             {"cod_cheque", Kind::Key},
             {"cod_lote", Kind::Integer, 0, NotNull},
             {"num_banco", Kind::Text, 3, NotNull},
             {"num_agencia", Kind::Text, 4, NotNull},
             {"num_dv2", Kind::Text, 1, NotNull},
             {"num_compe", Kind::Text, 3, NotNull},
             {"num_cheque", Kind::Text, 6, NotNull},
             {"num_tipificacao", Kind::Text, 1, NotNull},
             {"num_dv1", Kind::Text, 1, NotNull},
             {"num_conta", Kind::Text, 10, NotNull},
             {"num_dv3", Kind::Text, 1, NotNull},
             {"vlr_cheque", Kind::Money, 0, NotNull},
             {"dat_deposito", Kind::Date},
             {"ind_devolvido", Kind::Bool, 0, NotNull, "false"},
             {"dat_devolucao", Kind::Date},
             {"dat_reapresentacao", Kind::Date},
             {"dat_2reapresentacao", Kind::Date},
             // The reason of the last return, when the operator gave one.
             {"cod_alinea", Kind::Integer},
         },
         {{"cod_lote", "lote_cheque", "cod_lote"}, {"cod_alinea", "alinea", "cod_alinea"}},
         // The same CMC-7 line is the same cheque, whichever lot it was captured into.
         {{"uq_cheque_cmc7",
           {"num_banco", "num_agencia", "num_dv2", "num_compe", "num_cheque", "num_tipificacao",
            "num_dv1", "num_conta", "num_dv3"}}}},
        {"departamento",
         {
             {"cod_departamento", Kind::Key},
             {"cod_associado", Kind::Integer, 0, NotNull},
             {"nom_departamento", Kind::Name, 80},
         },
         {{"cod_associado", "associado", "cod_associado"}},
         {}},
        {"funcionario",
         {
             {"cod_funcionario", Kind::Key},
             // The employee screen validates neither member, department nor movement code.
             {"cod_associado", Kind::Integer},
             {"cod_departamento", Kind::Integer},
             {"cod_movimento", Kind::Integer},
             {"nom_funcionario", Kind::Name, 80},
             {"num_cpf", Kind::Text, 14},
             {"dat_nascimento", Kind::Date},
             {"num_identidade", Kind::Text, 15},
             {"dat_admissao", Kind::Date},
             {"dat_demissao", Kind::Date},
             {"vlr_salario", Kind::Money},
             {"num_cc_bancoob", Kind::Text, 10},
         },
         {{"cod_associado", "associado", "cod_associado"},
          {"cod_departamento", "departamento", "cod_departamento"},
          {"cod_movimento", "movimento", "cod_movimento"}},
         {}},
        {"feriado",
         {
             {"cod_feriado", Kind::Key},
             {"dat_feriado", Kind::Date},
             {"dsc_feriado", Kind::Text, 50},
             {"ind_dia_fixo", Kind::Bool},
         },
         {},
         {}},
        {"pagamento_funcionario",
         {
             {"cod_pagamento", Kind::Key},
             {"cod_funcionario", Kind::Integer, 0, NotNull},
             {"dat_geracao", Kind::Date, 0, NotNull},
             {"dat_pagamento", Kind::Date, 0, NotNull},
             {"mes_referencia", Kind::Text, 6, NotNull},
             {"num_cc_func_bancoob", Kind::Text, 10},
             {"vlr_salario", Kind::Money},
         },
         {{"cod_funcionario", "funcionario", "cod_funcionario"}},
         {}},
        // One row: the version of this schema the database is at.
        {"versao_esquema",
         {
             {"num_versao", Kind::Integer, 0, NotNull},
         },
         {},
         {}},
        // A bank file whose records are committed (or about to be) and which is not yet in place
        // under its name; the row goes once it is. See platform/files/RecordFile.
        {"arquivo_pendente",
         {
             {"cod_arquivo", Kind::Key},
             {"nom_arquivo", Kind::Text, 4096, NotNull},          // the path the file takes
             {"nom_temporario", Kind::Text, 4096, NotNull},       // where it is written first
             {"dsc_resumo", Kind::Text, 64},                      // SHA-256 of the content, in hex
             {"ind_confirmado", Kind::Bool, 0, NotNull, "false"}, // its records are committed
             {"nom_maquina", Kind::Text, 255, NotNull},           // the copy writing it
             {"num_processo", Kind::Integer, 0, NotNull},
             {"num_inicio_processo", Kind::Text, 20, NotNull},
             {"dat_criacao", Kind::Date, 0, NotNull},
         },
         {},
         {}},
        // Who may log in. The password only as its hash (core/Senha); five wrong ones within
        // 15 minutes lock the account until dat_bloqueio (core/Acesso).
        {"usuario",
         {
             {"cod_usuario", Kind::Key},
             {"nom_login", Kind::Text, 30, NotNull},
             {"nom_usuario", Kind::Text, 80, NotNull},
             {"idt_papel", Kind::Text, 13, NotNull, nullptr,
              "idt_papel IN ('operador', 'supervisor', 'administrador')"},
             {"ind_ativo", Kind::Bool, 0, NotNull, "true"},
             {"dsc_senha", Kind::Text, 255, NotNull},
             {"ind_troca_senha", Kind::Bool, 0, NotNull, "false"}, // must change at next login
             {"num_falhas", Kind::Integer, 0, NotNull, "0"},       // wrong passwords in the window
             {"dat_primeira_falha", Kind::Date},                   // the window's start
             {"dat_bloqueio", Kind::Date},                         // locked until
             // The panel "Resumo do dia" opens after the login.
             {"ind_mostra_resumo", Kind::Bool, 0, NotNull, "false"},
         },
         {},
         {{"uq_usuario_login", {"nom_login"}}}},
        auditoria(),
    };
    return t;
}

// The audit screen reads a period newest first, a lot's history, and capdb verifica a file's
// digest; the user column leads its own as every foreign key does.
const Index ix_auditoria[] = {
    {"ix_auditoria_data", "auditoria", QStringLiteral("dat_evento, cod_auditoria")},
    {"ix_auditoria_usuario", "auditoria", QStringLiteral("cod_usuario")},
    {"ix_auditoria_lote", "auditoria", QStringLiteral("num_lote"), "num_lote IS NOT NULL"},
    {"ix_auditoria_resumo", "auditoria", QStringLiteral("dsc_resumo"), "dsc_resumo IS NOT NULL"},
};
// The entries of one transaction of the server's.
const Index ix_auditoria_transacao{"ix_auditoria_transacao", "auditoria",
                                   QStringLiteral("num_transacao"), "num_transacao IS NOT NULL"};

// The panel "Resumo do dia" reads what waits among ten years of lots and cheques: partial
// indexes hold just those rows (a few hundred among millions), and a statement uses one only
// when it repeats its condition word for word. The returns chart finds the cheques returned or
// presented again in a period through the three dates' own partial indexes (a comparison with
// a date implies it is not null).
const Index ix_resumo[] = {
    {"ix_lote_cheque_pendente", "lote_cheque", QStringLiteral("cod_associado, dat_lote"),
     "ind_gerado = false"},
    {"ix_cheque_devolvido", "cheque", QStringLiteral("cod_lote"), "ind_devolvido = true"},
    {"ix_auditoria_arquivo", "auditoria", QStringLiteral("dat_evento"), Resumo::FiltroArquivos},
    {"ix_pagamento_referencia", "pagamento_funcionario",
     QStringLiteral("mes_referencia, cod_funcionario")},
    {"ix_cheque_devolucao", "cheque", QStringLiteral("dat_devolucao"), "dat_devolucao IS NOT NULL"},
    {"ix_cheque_reapresentacao", "cheque", QStringLiteral("dat_reapresentacao"),
     "dat_reapresentacao IS NOT NULL"},
    {"ix_cheque_2reapresentacao", "cheque", QStringLiteral("dat_2reapresentacao"),
     "dat_2reapresentacao IS NOT NULL"},
};

// The cheques of a lot, in the order they were captured.
QString chequeLote(Engine e) {
    return e == Engine::SQLite ? QStringLiteral("cod_lote, cod_cheque, vlr_cheque")
                               : QStringLiteral("cod_lote, cod_cheque");
}

// Every foreign key column leads an index (PostgreSQL does not index them by itself, and a
// refused delete looks the children up through it); the rest serve the screens' orderings
// and filters. Name columns are indexed in the order of names, the one their lists use.
std::vector<Index> indexes(Engine e) {
    const auto byName = [e](const char* column) {
        return Dialect::byName(e, QLatin1String(column));
    };
    return {
        {"ix_associado_nome", "associado", byName("nom_associado")},
        {"ix_movimento_associado", "movimento", QStringLiteral("cod_associado, num_cod_movimento")},
        {"ix_lote_cheque_associado", "lote_cheque", QStringLiteral("cod_associado, dat_lote")},
        {"ix_lote_cheque_data", "lote_cheque", QStringLiteral("dat_lote, num_lote")},
        {"ix_lote_cheque_gerado", "lote_cheque", QStringLiteral("dat_gerado")},
        // The next lot number is max() of this very expression; the text must match it.
        {"ix_lote_cheque_num_lote_valor", "lote_cheque",
         Dialect::castInteger(e, QStringLiteral("num_lote"))},
        // The lot lists read every lot of a member from here alone, already in their order
        // (number as text, descending, compared byte by byte on both engines).
        {"ix_lote_cheque_lista", "lote_cheque",
         e == Engine::PostgreSQL
             ? QStringLiteral("cod_associado, num_lote COLLATE \"C\" DESC, cod_lote, ind_gerado")
             : QStringLiteral("cod_associado, num_lote DESC, cod_lote, ind_gerado")},
        // On SQLite it also holds the value, so that the totals of the generation screen's lot
        // list are read from the index alone.
        {"ix_cheque_lote", "cheque", chequeLote(e)},
        // Only returned cheques have a reason: the index leaves out the millions without one,
        // which would make every update of a cheque that moves it slow on PostgreSQL.
        {"ix_cheque_alinea", "cheque", QStringLiteral("cod_alinea"), "cod_alinea IS NOT NULL"},
        {"ix_departamento_associado", "departamento",
         QStringLiteral("cod_associado, ") + byName("nom_departamento")},
        {"ix_departamento_nome", "departamento", byName("nom_departamento")},
        {"ix_funcionario_associado", "funcionario",
         QStringLiteral("cod_associado, ") + byName("nom_funcionario")},
        {"ix_funcionario_nome", "funcionario", byName("nom_funcionario")},
        {"ix_funcionario_departamento", "funcionario", QStringLiteral("cod_departamento")},
        {"ix_funcionario_movimento", "funcionario", QStringLiteral("cod_movimento")},
        {"ix_feriado_data", "feriado", QStringLiteral("dat_feriado")},
        {"ix_pagamento_funcionario", "pagamento_funcionario", QStringLiteral("cod_funcionario")},
        ix_auditoria[0],
        ix_auditoria[1],
        ix_auditoria[2],
        ix_auditoria[3],
        ix_auditoria_transacao,
        ix_resumo[0],
        ix_resumo[1],
        ix_resumo[2],
        ix_resumo[3],
        ix_resumo[4],
        ix_resumo[5],
        ix_resumo[6],
    };
}

// The PL/pgSQL functions of the trail's triggers, kept here so that the check can compare the
// ones in the database with them.
using Funcao = DireitosServidor::Funcao;
using DireitosServidor::funcaoDdl;

const Funcao& refusalFunction() {
    static const Funcao f{
        "fn_auditoria_somente_inclusao",
        QStringLiteral("BEGIN RAISE EXCEPTION '%1'; END").arg(CadeiaAuditoria::recusa()), false};
    return f;
}

// It reads the last entry and draws the next number, which a desk's role may not do itself.
const Funcao& chainFunction() {
    static const Funcao f{"fn_auditoria_cadeia", CadeiaAuditoria::corpoGatilho(), true};
    return f;
}

// The audit trail is only ever added to; the engine itself refuses the rest (as version 7 made
// it).
QStringList refusalTriggersDdl(Engine e) {
    const QString refusal = CadeiaAuditoria::recusa();
    if (e == Engine::SQLite)
        return {QStringLiteral("CREATE TRIGGER tg_auditoria_sem_alteracao BEFORE UPDATE ON "
                               "auditoria BEGIN SELECT RAISE(ABORT, '%1'); END")
                    .arg(refusal),
                QStringLiteral("CREATE TRIGGER tg_auditoria_sem_exclusao BEFORE DELETE ON "
                               "auditoria BEGIN SELECT RAISE(ABORT, '%1'); END")
                    .arg(refusal)};
    return {funcaoDdl(refusalFunction()),
            QStringLiteral("CREATE TRIGGER tg_auditoria_sem_alteracao BEFORE UPDATE OR DELETE ON "
                           "auditoria FOR EACH ROW EXECUTE PROCEDURE "
                           "fn_auditoria_somente_inclusao()"),
            QStringLiteral("CREATE TRIGGER tg_auditoria_sem_esvaziamento BEFORE TRUNCATE ON "
                           "auditoria FOR EACH STATEMENT EXECUTE PROCEDURE "
                           "fn_auditoria_somente_inclusao()")};
}

// On PostgreSQL the server numbers, dates and chains each entry; on SQLite the program does.
QStringList chainTriggerDdl(Engine e) {
    if (e == Engine::SQLite)
        return {};
    return {funcaoDdl(chainFunction()),
            QStringLiteral("CREATE TRIGGER tg_auditoria_cadeia BEFORE INSERT ON auditoria "
                           "FOR EACH ROW EXECUTE PROCEDURE fn_auditoria_cadeia()")};
}

QStringList auditTriggersDdl(Engine e) {
    return refusalTriggersDdl(e) + chainTriggerDdl(e);
}

// "YYYY-MM-DD HH:MM:SS", the only date text SQLite columns accept.
const QString SqliteDatePattern =
    QStringLiteral("'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'");

QString columnDdl(Engine e, const Column& c) {
    const QString name = QLatin1String(c.name);
    const bool pg = e == Engine::PostgreSQL;
    QString type;
    QString check;
    switch (c.kind) {
    case Kind::Key:
        return pg ? name + QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case Kind::Integer:
        type = pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
        if (!pg)
            check = QStringLiteral("typeof(%1) IN ('integer', 'null')").arg(name);
        break;
    case Kind::Text:
    case Kind::Name:
        type = (pg ? QStringLiteral("varchar(%1)") : QStringLiteral("VARCHAR(%1)")).arg(c.width);
        if (!pg)
            check = QStringLiteral("length(%1) <= %2").arg(name).arg(c.width);
        break;
    case Kind::Money:
        type = pg ? QStringLiteral("bigint") : QStringLiteral("BIGINT");
        if (!pg)
            check = QStringLiteral("typeof(%1) IN ('integer', 'null')").arg(name);
        break;
    case Kind::Date:
        type = pg ? QStringLiteral("timestamp without time zone") : QStringLiteral("TEXT");
        if (!pg)
            check = QStringLiteral("%1 GLOB %2").arg(name, SqliteDatePattern);
        break;
    case Kind::Bool:
        type = pg ? QStringLiteral("boolean") : QStringLiteral("BOOLEAN");
        if (!pg)
            check = QStringLiteral("%1 IN (0, 1)").arg(name);
        break;
    }
    QString out = name + QLatin1Char(' ') + type;
    if (c.notNull)
        out += QStringLiteral(" NOT NULL");
    if (c.defaultValue) {
        QString def = QLatin1String(c.defaultValue);
        if (c.kind == Kind::Bool && !pg)
            def = def == QLatin1String("true") ? QStringLiteral("1") : QStringLiteral("0");
        out += QStringLiteral(" DEFAULT ") + def;
    }
    if (c.check)
        check = check.isEmpty() ? QLatin1String(c.check)
                                : QStringLiteral("%1 AND %2").arg(check, QLatin1String(c.check));
    if (!check.isEmpty())
        out += QStringLiteral(" CHECK (%1)").arg(check);
    return out;
}

// The letters folded by the sort keys of names: those of Portuguese and a few of other
// languages common in Brazilian names, upper case, lower case and without the accent. Each
// letter is one nested replace(); SQLite's parser takes a few dozen levels at most, so the
// list stays well short of that.
const char* const Accented[][3] = {
    {"Á", "á", "a"}, {"À", "à", "a"}, {"Â", "â", "a"}, {"Ã", "ã", "a"}, {"Ä", "ä", "a"},
    {"É", "é", "e"}, {"Ê", "ê", "e"}, {"È", "è", "e"}, {"Í", "í", "i"}, {"Ó", "ó", "o"},
    {"Ô", "ô", "o"}, {"Õ", "õ", "o"}, {"Ö", "ö", "o"}, {"Ú", "ú", "u"}, {"Ü", "ü", "u"},
    {"Ç", "ç", "c"}, {"Ñ", "ñ", "n"},
};

// `expr` with every letter of Accented in column `from` replaced by the one in column `to`.
QString replaceAccented(QString expr, int from, int to) {
    for (const auto& letter : Accented)
        expr = QStringLiteral("replace(%1, '%2', '%3')")
                   .arg(expr, QString::fromUtf8(letter[from]), QString::fromUtf8(letter[to]));
    return expr;
}

// The two sort keys of a name column on SQLite, generated from it with SQLite's own functions
// (lower() knows only ASCII letters): the name in lower case with its accents, and that without
// the accents. They take no room in the table; the name indexes hold them.
QStringList sortKeysDdl(const QString& column) {
    const QString lower = column + QLatin1String(Dialect::NameLowerSuffix);
    const QString generated = QStringLiteral("%1 TEXT GENERATED ALWAYS AS (%2) VIRTUAL");
    return {generated.arg(lower, QStringLiteral("lower(%1)").arg(replaceAccented(column, 0, 1))),
            generated.arg(column + QLatin1String(Dialect::NameKeySuffix),
                          replaceAccented(lower, 1, 2))};
}

QString tableDdl(Engine e, const Table& t) {
    QStringList parts;
    for (const Column& c : t.columns)
        parts << columnDdl(e, c);
    if (e == Engine::SQLite)
        for (const Column& c : t.columns)
            if (c.kind == Kind::Name)
                parts << sortKeysDdl(QLatin1String(c.name));
    for (const auto& [name, cols] : t.uniques) {
        QStringList names;
        for (const char* c : cols)
            names << QLatin1String(c);
        parts << QStringLiteral("CONSTRAINT %1 UNIQUE (%2)")
                     .arg(QLatin1String(name), names.join(QStringLiteral(", ")));
    }
    for (const Reference& r : t.references)
        parts << QStringLiteral("CONSTRAINT fk_%1_%2 FOREIGN KEY (%2) REFERENCES %3 (%4) "
                                "ON DELETE RESTRICT")
                     .arg(QLatin1String(t.name), QLatin1String(r.column), QLatin1String(r.parent),
                          QLatin1String(r.parentKey));
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
        .arg(QLatin1String(t.name), parts.join(QStringLiteral(",\n  ")));
}

const Table* findTable(const QString& name) {
    for (const Table& t : tables())
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

void seedAlineas(const Connection& c) {
    for (const Alineas::Alinea& a : Alineas::lista())
        c.execute(QStringLiteral("insert into alinea (num_alinea, dsc_alinea, ind_reapresenta) "
                                 "values (?, ?, ?)"),
                  {a.numero, a.descricao, a.reapresenta});
}

// The administrator of a new database, with the installation's default password as `senha`
// keeps it (a hash, or on a server that checks passwords its verifier).
void seedAdministrator(const Connection& c, const QString& senha) {
    c.execute(QStringLiteral("insert into usuario (nom_login, nom_usuario, idt_papel, dsc_senha) "
                             "values (?, ?, ?, ?)"),
              {QStringLiteral("chefia"), QStringLiteral("Administrador"),
               QStringLiteral("administrador"), senha});
}

void recordVersion(const Connection& c, int version) {
    c.execute(QStringLiteral("delete from versao_esquema"));
    c.execute(QStringLiteral("insert into versao_esquema (num_versao) values (?)"), {version});
}

// One step of the schema's history: what it does, as capdb tells it, and the statements. The
// tables and columns a step adds are written here as they were at that version, so that a
// later change to tables() never changes an old step.
struct Step {
    int version; // the version the step brings the database to
    const char* description;
    // Adds to `notes` what the administrator must be told (new passwords to hand over).
    void (*apply)(const Connection& c, Engine e, QStringList& notes);
};

QString indexDdl(Engine e, const Index& i) {
    // PostgreSQL wants an expression in an index inside its own parentheses.
    const bool expression = i.columns.contains(QLatin1Char('('));
    QString sql = QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                      .arg(QLatin1String(i.name), QLatin1String(i.table),
                           e == Engine::PostgreSQL && expression
                               ? QLatin1Char('(') + i.columns + QLatin1Char(')')
                               : i.columns);
    if (i.where)
        sql += QStringLiteral(" WHERE ") + QLatin1String(i.where);
    return sql;
}

// The collations an index definition names, in order, as PostgreSQL and this file write them.
QStringList collationsOf(const QString& definition) {
    static const QRegularExpression collate(QStringLiteral("COLLATE\\s+(\"[^\"]+\"|\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QRegularExpressionMatch& m : collate.globalMatch(definition))
        out << m.captured(1);
    return out;
}

// Raises DbError naming the first index of the schema that the database lacks or holds with
// another definition: SQLite keeps the statement that made it, which must be the schema's own;
// PostgreSQL writes it its own way, where the order of names shows in the collations. Indexes
// added by the administrator are left alone.
void verifyIndexes(const Connection& c) {
    const Engine e = c.engine();
    const ResultSet rs =
        c.select(e == Engine::PostgreSQL
                     ? QStringLiteral("select indexname, indexdef from pg_indexes "
                                      "where schemaname = current_schema()")
                     : QStringLiteral("select name, sql from sqlite_master where type = 'index'"));
    QHash<QString, QString> found;
    for (const QVariantList& r : rs.rows)
        found.insert(r.value(0).toString().toLower(), r.value(1).toString());
    for (const Index& i : indexes(e)) {
        const QString name = QLatin1String(i.name);
        const auto it = found.constFind(name);
        if (it == found.constEnd())
            throw DbError(QStringLiteral("Índice %1 não encontrado no banco de dados.").arg(name));
        const QString expected = indexDdl(e, i);
        if (e == Engine::PostgreSQL ? collationsOf(*it) != collationsOf(expected) : *it != expected)
            throw DbError(
                QStringLiteral("Índice %1 do banco de dados difere do esquema deste programa.")
                    .arg(name));
    }
}

// Raises DbError naming the first trigger of the trail that the database lacks, holds switched
// off or made otherwise than the schema: on SQLite the statement that made it must be the
// schema's own (a trigger there cannot be switched off in the file); on PostgreSQL it must be
// enabled, without a condition, call the schema's function, and the functions' bodies must be
// the schema's own.
void verifyTriggers(const Connection& c) {
    static const QRegularExpression name(QStringLiteral("CREATE TRIGGER (\\w+)"));
    const bool pg = c.engine() == Engine::PostgreSQL;
    // Each trigger of the schema, the table it is on and the function it calls (PostgreSQL).
    QList<DireitosServidor::Gatilho> triggers;
    QStringList sqliteDdl;
    for (const QString& ddl : auditTriggersDdl(c.engine())) {
        const QString trigger = name.match(ddl).captured(1);
        if (trigger.isEmpty())
            continue;
        const QString function = ddl.section(QStringLiteral("PROCEDURE "), 1).section('(', 0, 0);
        triggers << DireitosServidor::Gatilho{trigger, QStringLiteral("auditoria"), function};
        sqliteDdl << ddl;
    }
    if (pg)
        triggers << DireitosServidor::gatilhos();
    for (int i = 0; i < triggers.size(); ++i) {
        const DireitosServidor::Gatilho& t = triggers.at(i);
        const ResultSet rs = c.select(
            pg ? QStringLiteral("select t.tgenabled, t.tgqual is null and n.nspname = "
                                "current_schema(), p.proname from pg_trigger t join pg_proc p on "
                                "p.oid = t.tgfoid join pg_namespace n on n.oid = p.pronamespace "
                                "where t.tgname = ? and t.tgrelid = ?::regclass")
               : QStringLiteral("select sql from sqlite_master where type = 'trigger' and name = ? "
                                "and tbl_name = ?"),
            {t.nome, t.tabela});
        if (rs.rows.isEmpty())
            throw DbError(
                QStringLiteral("Gatilho %1 não encontrado no banco de dados.").arg(t.nome));
        const QVariantList& r = rs.rows.first();
        if (pg && r[0].toString() == QLatin1String("D"))
            throw DbError(QStringLiteral("Gatilho %1 desligado no banco de dados.").arg(t.nome));
        const bool same =
            pg ? r[1].toBool() && r[2].toString() == t.funcao : r[0].toString() == sqliteDdl.at(i);
        if (!same)
            throw DbError(QStringLiteral("Gatilho %1 do banco de dados difere do esquema deste "
                                         "programa.")
                              .arg(t.nome));
    }
    if (!pg)
        return;
    QList<Funcao> functions{refusalFunction(), chainFunction()};
    functions << DireitosServidor::funcoes();
    for (const Funcao& f : std::as_const(functions)) {
        const ResultSet rs = c.select(
            QStringLiteral("select p.prosrc, p.prosecdef, pg_get_function_arguments(p.oid), "
                           "pg_get_function_result(p.oid) from pg_proc p join pg_namespace n on "
                           "n.oid = p.pronamespace where n.nspname = current_schema() and "
                           "p.proname = ?"),
            {QLatin1String(f.nome)});
        if (rs.rows.isEmpty())
            throw DbError(QStringLiteral("Função %1 não encontrada no banco de dados.")
                              .arg(QLatin1String(f.nome)));
        const QVariantList& r = rs.rows.first();
        if (rs.rows.size() != 1 || r.value(0).toString() != f.corpo ||
            r.value(1).toBool() != f.definidor || r.value(2).toString() != f.parametros ||
            r.value(3).toString() != QLatin1String(f.retorno))
            throw DbError(QStringLiteral("Função %1 do banco de dados difere do esquema deste "
                                         "programa.")
                              .arg(QLatin1String(f.nome)));
    }
}

void toVersion2(const Connection& c, Engine e, QStringList&) {
    const Table alinea{"alinea",
                       {
                           {"cod_alinea", Kind::Key},
                           {"num_alinea", Kind::Text, 2, NotNull},
                           {"dsc_alinea", Kind::Text, 200, NotNull},
                           {"ind_reapresenta", Kind::Bool, 0, NotNull, "false"},
                       },
                       {},
                       {{"uq_alinea_num_alinea", {"num_alinea"}}}};
    c.execute(tableDdl(e, alinea));
    seedAlineas(c);
    c.execute(QStringLiteral("ALTER TABLE cheque ADD COLUMN %1 CONSTRAINT fk_cheque_cod_alinea "
                             "REFERENCES alinea (cod_alinea) ON DELETE RESTRICT")
                  .arg(columnDdl(e, {"cod_alinea", Kind::Integer})));
    c.execute(QStringLiteral("CREATE INDEX ix_cheque_alinea ON cheque (cod_alinea)"));
    c.execute(tableDdl(e, {"versao_esquema", {{"num_versao", Kind::Integer, 0, NotNull}}, {}, {}}));
}

void toVersion3(const Connection& c, Engine e, QStringList&) {
    c.execute(indexDdl(
        e, {"ix_lote_cheque_lista", "lote_cheque",
            e == Engine::PostgreSQL
                ? QStringLiteral("cod_associado, num_lote COLLATE \"C\" DESC, cod_lote, ind_gerado")
                : QStringLiteral("cod_associado, num_lote DESC, cod_lote, ind_gerado")}));
    c.execute(QStringLiteral("DROP INDEX ix_cheque_alinea"));
    c.execute(indexDdl(
        e, {"ix_cheque_alinea", "cheque", QStringLiteral("cod_alinea"), "cod_alinea IS NOT NULL"}));
}

// The order of names by ICU's rules for Portuguese (Brazil), whatever the server's locale.
QString nameCollationDdl() {
    return QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = 'pt-BR')")
        .arg(QLatin1String(Dialect::NameCollation));
}

// The name indexes of the first version were plain (and on SQLite a later one used an order
// that only the program knew); two of them came without a step. All five are made again.
void toVersion4(const Connection& c, Engine e, QStringList&) {
    const auto byName = [e](const char* column) {
        return Dialect::byName(e, QLatin1String(column));
    };
    const std::vector<Index> names = {
        {"ix_associado_nome", "associado", byName("nom_associado")},
        {"ix_departamento_associado", "departamento",
         QStringLiteral("cod_associado, ") + byName("nom_departamento")},
        {"ix_departamento_nome", "departamento", byName("nom_departamento")},
        {"ix_funcionario_associado", "funcionario",
         QStringLiteral("cod_associado, ") + byName("nom_funcionario")},
        {"ix_funcionario_nome", "funcionario", byName("nom_funcionario")},
    };
    for (const Index& i : names)
        c.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(i.name)));
    if (e == Engine::PostgreSQL) {
        c.execute(nameCollationDdl());
    } else {
        const std::pair<const char*, const char*> columns[] = {
            {"associado", "nom_associado"},
            {"departamento", "nom_departamento"},
            {"funcionario", "nom_funcionario"},
        };
        for (const auto& [table, column] : columns)
            for (const QString& key : sortKeysDdl(QLatin1String(column)))
                c.execute(
                    QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QLatin1String(table), key));
    }
    for (const Index& i : names)
        c.execute(indexDdl(e, i));
}

void toVersion5(const Connection& c, Engine e, QStringList&) {
    const Table pendente{
        "arquivo_pendente",
        {
            {"cod_arquivo", Kind::Key},
            {"nom_arquivo", Kind::Text, 4096, NotNull},          // the path the file takes
            {"nom_temporario", Kind::Text, 4096, NotNull},       // where it is written first
            {"dsc_resumo", Kind::Text, 64},                      // SHA-256 of the content, in hex
            {"ind_confirmado", Kind::Bool, 0, NotNull, "false"}, // its records are committed
            {"nom_maquina", Kind::Text, 255, NotNull},           // the copy writing it
            {"num_processo", Kind::Integer, 0, NotNull},
            {"num_inicio_processo", Kind::Text, 20, NotNull},
            {"dat_criacao", Kind::Date, 0, NotNull},
        },
        {},
        {}};
    c.execute(tableDdl(e, pendente));
}

void toVersion6(const Connection& c, Engine e, QStringList&) {
    const Table usuario{"usuario",
                        {
                            {"cod_usuario", Kind::Key},
                            {"nom_login", Kind::Text, 30, NotNull},
                            {"nom_usuario", Kind::Text, 80, NotNull},
                            {"idt_papel", Kind::Text, 13, NotNull, nullptr,
                             "idt_papel IN ('operador', 'supervisor', 'administrador')"},
                            {"ind_ativo", Kind::Bool, 0, NotNull, "true"},
                            {"dsc_senha", Kind::Text, 255, NotNull},
                            {"ind_troca_senha", Kind::Bool, 0, NotNull, "false"},
                            {"num_falhas", Kind::Integer, 0, NotNull, "0"},
                            {"dat_primeira_falha", Kind::Date},
                            {"dat_bloqueio", Kind::Date},
                        },
                        {},
                        {{"uq_usuario_login", {"nom_login"}}}};
    c.execute(tableDdl(e, usuario));
    seedAdministrator(c, Senha::hashPadrao());
}

void toVersion7(const Connection& c, Engine e, QStringList&) {
    c.execute(tableDdl(e, auditoriaV7()));
    for (const Index& i : ix_auditoria)
        c.execute(indexDdl(e, i));
    for (const QString& t : refusalTriggersDdl(e))
        c.execute(t);
}

void toVersion8(const Connection& c, Engine e, QStringList&) {
    c.execute(QStringLiteral("ALTER TABLE usuario ADD COLUMN %1")
                  .arg(columnDdl(e, {"ind_mostra_resumo", Kind::Bool, 0, NotNull, "false"})));
    for (const Index& i : ix_resumo)
        c.execute(indexDdl(e, i));
}

// The chain is written over the entries already there with the refusal triggers put aside, in
// the upgrade's one transaction, which no other copy sees until it commits.
void toVersion9(const Connection& c, Engine e, QStringList&) {
    c.execute(QStringLiteral("ALTER TABLE auditoria ADD COLUMN %1")
                  .arg(columnDdl(e, {"dsc_cadeia", Kind::Text, 64})));
    static const QRegularExpression trigger(QStringLiteral("CREATE TRIGGER (\\w+)"));
    const QStringList refusals = refusalTriggersDdl(e);
    for (const QString& ddl : refusals) {
        const QString name = trigger.match(ddl).captured(1);
        if (!name.isEmpty())
            c.execute(QStringLiteral("DROP TRIGGER %1%2")
                          .arg(name, e == Engine::PostgreSQL ? QStringLiteral(" ON auditoria")
                                                             : QString()));
    }
    CadeiaAuditoria::encadeia(c);
    for (const QString& ddl : refusals)
        if (trigger.match(ddl).hasMatch())
            c.execute(ddl);
    for (const QString& ddl : chainTriggerDdl(e))
        c.execute(ddl);
}

// On PostgreSQL the server takes over the roles: every user becomes a role of its own, with a
// password to hand over.
void toVersion10(const Connection& c, Engine e, QStringList& notes) {
    c.execute(
        QStringLiteral("ALTER TABLE auditoria ADD COLUMN %1").arg(columnDdl(e, numTransacao)));
    c.execute(indexDdl(e, ix_auditoria_transacao));
    if (e != Engine::PostgreSQL)
        return;
    for (const QString& ddl : chainTriggerDdl(e))
        if (ddl.startsWith(QLatin1String("CREATE OR REPLACE FUNCTION")))
            c.execute(ddl);
    DireitosServidor::instala(c);
    notes << DireitosServidor::criaPapeisDosUsuarios(c);
}

// On PostgreSQL a cheque is captured by one call of a function of the server's (its check, its
// insert and its audit entry in one round trip), run with the caller's rights.
void toVersion11(const Connection& c, Engine e, QStringList&) {
    if (e == Engine::PostgreSQL)
        c.execute(DireitosServidor::funcaoDdl(DireitosServidor::funcaoCaptura()));
}

// On SQLite the sum and count of a lot's cheques are read from the index of the lot's
// cheques: the generation screen's first block of lots no longer reads each cheque's row.
void toVersion12(const Connection& c, Engine e, QStringList&) {
    if (e != Engine::SQLite)
        return;
    c.execute(QStringLiteral("DROP INDEX ix_cheque_lote"));
    c.execute(indexDdl(
        e, {"ix_cheque_lote", "cheque", QStringLiteral("cod_lote, cod_cheque, vlr_cheque")}));
}

const std::vector<Step>& steps() {
    static const std::vector<Step> s = {
        {2,
         "tabela alinea com as alíneas de devolução; coluna cheque.cod_alinea; registro da "
         "versão do esquema",
         &toVersion2},
        {3, "índice da relação de lotes por associado", &toVersion3},
        {4,
         "chaves de ordenação dos nomes e índices de nomes refeitos, legíveis por qualquer "
         "ferramenta do SQLite",
         &toVersion4},
        {5, "tabela arquivo_pendente dos arquivos do banco a concluir", &toVersion5},
        {6, "tabela usuario, com o administrador chefia e a senha padrão de instalação",
         &toVersion6},
        {7, "tabela auditoria, que o banco de dados não deixa alterar nem apagar", &toVersion7},
        {8,
         "coluna usuario.ind_mostra_resumo e índices do resumo do dia (lotes a gerar, cheques "
         "devolvidos, arquivos gerados, pagamentos do mês) e das datas de devolução e "
         "reapresentação",
         &toVersion8},
        {9,
         "cadeia de resumos SHA-256 da auditoria (coluna auditoria.dsc_cadeia), calculada para "
         "as entradas existentes",
         &toVersion9},
        {10,
         "no PostgreSQL, cada usuário um usuário do servidor, com os direitos do seu papel "
         "garantidos pelo servidor; coluna auditoria.num_transacao",
         &toVersion10},
        {11,
         "no PostgreSQL, a captura de um cheque numa só chamada ao servidor (função "
         "fn_captura_cheque, com os direitos de quem a chama)",
         &toVersion11},
        {12,
         "no SQLite, índice dos cheques por lote com o valor, de onde se leem os totais da "
         "relação de lotes",
         &toVersion12},
    };
    return s;
}

} // namespace

namespace Schema {

QStringList tableNames() {
    QStringList out;
    for (const Table& t : tables())
        out << QLatin1String(t.name);
    return out;
}

QStringList columnNames(const QString& table) {
    QStringList out;
    if (const Table* t = findTable(table))
        for (const Column& c : t->columns)
            out << QLatin1String(c.name);
    return out;
}

int width(const QString& table, const QString& column) {
    if (const Table* t = findTable(table))
        for (const Column& c : t->columns)
            if (column == QLatin1String(c.name))
                return c.kind == Kind::Text || c.kind == Kind::Name ? c.width : 0;
    return 0;
}

FieldDef& textField(Dataset& query, const QString& table, const QString& column,
                    const QString& label) {
    FieldDef& f = query.defineField(column, FieldKind::String, label);
    f.size = width(table, column);
    return f;
}

QList<ForeignKey> foreignKeys() {
    QList<ForeignKey> out;
    for (const Table& t : tables())
        for (const Reference& r : t.references)
            out << ForeignKey{QLatin1String(t.name), QLatin1String(r.column),
                              QLatin1String(r.parent), QLatin1String(r.parentKey)};
    return out;
}

QStringList ddl(Engine engine) {
    QStringList out;
    if (engine == Engine::PostgreSQL)
        out << nameCollationDdl();
    for (const Table& t : tables())
        out << tableDdl(engine, t);
    for (const Index& i : indexes(engine))
        out << indexDdl(engine, i);
    out << auditTriggersDdl(engine);
    return out;
}

void create(Connection& c) {
    if (c.engine() == Engine::None)
        throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta."));
    const auto run = [&c] {
        for (const QString& s : ddl(c.engine()))
            c.execute(s);
        if (c.engine() == Engine::PostgreSQL)
            DireitosServidor::instala(c);
        seedAlineas(c);
        seedAdministrator(c, c.engine() == Engine::PostgreSQL ? Senha::verificadorPadrao()
                                                              : Senha::hashPadrao());
        recordVersion(c, Versao);
    };
    if (c.inTransaction())
        return run();
    TransactionGuard tx(c);
    run();
    tx.commit();
}

int versao(const Connection& c) {
    if (c.tableColumns(QStringLiteral("versao_esquema")).isEmpty())
        return c.tableColumns(QStringLiteral("cheque")).isEmpty() ? 0 : 1;
    return c.selectValue(QStringLiteral("select max(num_versao) from versao_esquema")).toInt();
}

QStringList atualiza(Connection& c) {
    if (!c.isOpen())
        throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta."));
    QStringList done;
    TransactionGuard tx(c);
    const int from = versao(c);
    if (from == 0)
        throw DbError(QStringLiteral("O banco de dados não tem as tabelas do sistema; crie-o com "
                                     "o capdb init."));
    if (from > Versao)
        throw DbError(QStringLiteral("O banco de dados está na versão %1 do esquema, mais nova "
                                     "que a deste programa (%2).")
                          .arg(from)
                          .arg(Versao));
    for (const Step& s : steps()) {
        if (s.version <= from)
            continue;
        QStringList notes;
        s.apply(c, c.engine(), notes);
        recordVersion(c, s.version);
        done
            << QStringLiteral("Versão %1: %2.").arg(s.version).arg(QString::fromUtf8(s.description))
            << notes;
    }
    tx.commit();
    return done;
}

void verify(const Connection& c) {
    if (!c.isOpen())
        throw DbError(QStringLiteral("A conexão com o banco de dados não está aberta."));
    // A database without any of the tables is told below by the first table it lacks.
    const int version = versao(c);
    if (version != 0 && version < Versao)
        throw DbError(QStringLiteral("O banco de dados está na versão %1 do esquema e este "
                                     "programa usa a versão %2. Peça ao administrador do sistema "
                                     "que execute capdb atualiza neste banco de dados.")
                          .arg(version)
                          .arg(Versao));
    if (version > Versao)
        throw DbError(QStringLiteral("O banco de dados está na versão %1 do esquema, mais nova "
                                     "que a deste programa (%2). Instale a versão atual do "
                                     "programa.")
                          .arg(version)
                          .arg(Versao));
    const Engine e = c.engine();
    for (const Table& t : tables()) {
        const QString table = QLatin1String(t.name);
        const QStringList columns = c.tableColumns(table);
        if (columns.isEmpty())
            throw DbError(QStringLiteral("Tabela %1 não encontrada no banco de dados.").arg(table));
        // The generated sort keys are not among the columns the engine lists by default.
        QStringList generated;
        if (e == Engine::SQLite)
            for (const QVariantList& r :
                 c.select(QStringLiteral("select name from pragma_table_xinfo(?) where hidden > 1"),
                          {table})
                     .rows)
                generated << r.value(0).toString().toLower();
        for (const Column& col : t.columns) {
            QStringList expected{QLatin1String(col.name)};
            if (e == Engine::SQLite && col.kind == Kind::Name)
                expected << expected.first() + QLatin1String(Dialect::NameLowerSuffix)
                         << expected.first() + QLatin1String(Dialect::NameKeySuffix);
            for (const QString& name : expected)
                if (!columns.contains(name) && !generated.contains(name))
                    throw DbError(QStringLiteral("Coluna %1.%2 não encontrada no banco de dados.")
                                      .arg(table, name));
        }
    }
    verifyIndexes(c);
    verifyTriggers(c);
    if (c.engine() == Engine::PostgreSQL &&
        c.selectValue(QStringLiteral("select count(*) from pg_collation where collname = ?"),
                      {QLatin1String(Dialect::NameCollation)})
                .toInt() == 0)
        throw DbError(QStringLiteral("O banco de dados não tem a ordem de nomes %1; crie-o "
                                     "novamente com o capdb.")
                          .arg(QLatin1String(Dialect::NameCollation)));
}

} // namespace Schema
