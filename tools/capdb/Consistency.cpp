#include "Consistency.h"

#include "core/CadeiaAuditoria.h"
#include "core/Documentos.h"
#include "core/LinhaCheque.h"
#include "core/Schema.h"
#include "platform/data/DateCodec.h"
#include "platform/data/Money.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <vector>

namespace {

[[noreturn]] void fail(const QString& message) {
    throw DbError(message);
}

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

QString dateText(const DateCodec::Momento& d) {
    return d.isValid() ? d.data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                             d.hora.toString(QStringLiteral("HH:mm:ss"))
                       : QStringLiteral("vazia");
}

// A date column as the check reads it: the stored text, the same on both engines.
QString dateColumn(Engine e, const QString& column) {
    return e == Engine::PostgreSQL
               ? QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(column)
               : column;
}

constexpr int Page = 1000;

// Calls `each` for every row of `sql` a page at a time, so that tables of years are never held
// whole: the select's first column is its key, `%1` where the condition of the pages after the
// first goes ("where `key` > ?"), and it ends ordered by that key.
void eachRow(const Connection& c, const QString& sql, const QString& key,
             const std::function<void(const QVariantList&)>& each) {
    const QString limit = QStringLiteral(" limit %1").arg(Page);
    const QString first = sql.arg(QString()) + limit;
    const QString next = sql.arg(QStringLiteral("where %1 > ?").arg(key)) + limit;
    QVariantList after;
    for (;;) {
        const ResultSet rs = c.select(after.isEmpty() ? first : next, after);
        for (const QVariantList& r : rs.rows)
            each(r);
        if (rs.rows.size() < Page)
            return;
        after = {rs.rows.last().first()};
    }
}

const QStringList Destinations = {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                  QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08")};

void checkMembers(const Connection& c) {
    const ResultSet rs = c.select(
        QStringLiteral("select cod_associado, idt_tpo_associado, num_cgc_cpf, idt_dst_mov_bancoob "
                       "from associado order by cod_associado"));
    for (const QVariantList& r : rs.rows) {
        const QString code = text(r[0]);
        const QString kind = text(r[1]);
        const QString number = text(r[2]);
        const QString destination = text(r[3]);
        if (kind != QLatin1String("F") && kind != QLatin1String("J"))
            fail(QStringLiteral("Associado %1: tipo \"%2\" não é F nem J.").arg(code, kind));
        // The member screen picks the rule by the number's length, whatever the type.
        const bool valid = number.size() == 11   ? ValidaCPF(number)
                           : number.size() == 14 ? ValidaCNPJ(number)
                                                 : false;
        if (!valid)
            fail(QStringLiteral("Associado %1: Cnpj/Cpf \"%2\" inválido.").arg(code, number));
        if (!Destinations.contains(destination))
            fail(QStringLiteral("Associado %1: destino do movimento \"%2\" inválido.")
                     .arg(code, destination));
    }
}

void checkEmployees(const Connection& c) {
    const ResultSet rs = c.select(QStringLiteral(
        "select cod_funcionario, num_cpf from funcionario order by cod_funcionario"));
    // As the employee screen saves it: 11 digits with the check digits right.
    for (const QVariantList& r : rs.rows)
        if (text(r[1]).size() != 11 || !ValidaCPF(text(r[1])))
            fail(
                QStringLiteral("Funcionário %1: Cpf \"%2\" inválido.").arg(text(r[0]), text(r[1])));
}

void checkLots(const Connection& c) {
    static const QRegularExpression positive(QStringLiteral("^[1-9][0-9]*$"));
    // Only the numbers used more than once are remembered on the way.
    QSet<QString> repeated;
    for (const QVariantList& r :
         c.select(QStringLiteral(
                      "select num_lote from lote_cheque group by num_lote having count(*) > 1"))
             .rows)
        repeated << text(r[0]);
    QSet<QString> seen;
    eachRow(c,
            QStringLiteral("select cod_lote, num_lote, ind_gerado, %1 from lote_cheque %2 order by "
                           "cod_lote")
                .arg(dateColumn(c.engine(), QStringLiteral("dat_gerado")), QStringLiteral("%1")),
            QStringLiteral("cod_lote"), [&](const QVariantList& r) {
                const QString number = text(r[1]);
                const bool generated = r[2].toBool();
                const DateCodec::Momento generatedOn = DateCodec::momentoFromDb(r[3]);
                if (!positive.match(number).hasMatch())
                    fail(QStringLiteral("Lote de código %1: número \"%2\" não é um número inteiro "
                                        "positivo sem zeros à esquerda.")
                             .arg(text(r[0]), number));
                if (repeated.contains(number)) {
                    if (seen.contains(number))
                        fail(QStringLiteral("Lote %1: número repetido.").arg(number));
                    seen << number;
                }
                if (generated && !generatedOn.isValid())
                    fail(QStringLiteral("Lote %1: gerado, mas sem data de geração.").arg(number));
                if (generated && generatedOn.hora != QTime(0, 0))
                    fail(QStringLiteral("Lote %1: data de geração %2 com hora do dia.")
                             .arg(number, dateText(generatedOn)));
                if (!generated && generatedOn.isValid())
                    fail(QStringLiteral("Lote %1: não gerado, mas com data de geração %2.")
                             .arg(number, dateText(generatedOn)));
            });
}

// The column of the check digit that ValidaLinhaCheque found wrong.
QString faultyDigit(QChar result) {
    switch (result.unicode()) {
    case u'1':
        return QStringLiteral("num_dv2");
    case u'2':
        return QStringLiteral("num_dv1");
    case u'3':
        return QStringLiteral("num_dv3");
    default:
        return {};
    }
}

// Each cheque is read with its lot's number and generation, so that nothing of either table is
// held beyond a page.
void checkCheques(const Connection& c) {
    const auto date = [&c](const char* column) {
        return dateColumn(c.engine(), QLatin1String(column));
    };
    std::vector<int> widths;
    for (const GrupoLinhaCheque& g : GruposLinhaCheque)
        widths.push_back(Schema::width(QStringLiteral("cheque"), QLatin1String(g.coluna)));
    const int groups = int(GruposLinhaCheque.size());
    const int value = 4 + groups;
    eachRow(
        c,
        QStringLiteral("select ch.cod_cheque, l.num_lote, l.ind_gerado, %1, %2, ch.vlr_cheque, "
                       "%3, ch.ind_devolvido, %4, %5, %6 from cheque ch left join lote_cheque l "
                       "on l.cod_lote = ch.cod_lote %7 order by ch.cod_cheque")
            .arg(date("l.dat_gerado"), ColunasLinhaCheque(QStringLiteral("ch.")).join(u", "),
                 date("ch.dat_deposito"), date("ch.dat_devolucao"), date("ch.dat_reapresentacao"),
                 date("ch.dat_2reapresentacao"), QStringLiteral("%1")),
        QStringLiteral("ch.cod_cheque"), [&](const QVariantList& r) {
            const QString lotNumber = text(r[1]);
            const bool lotGenerated = r[2].toBool();
            const DateCodec::Momento lotGeneratedOn = DateCodec::momentoFromDb(r[3]);
            const auto refuse = [&](const QString& what) {
                fail(QStringLiteral("Cheque %1 do lote %2: ").arg(text(r[0]), lotNumber) + what);
            };
            QString line;
            bool aligned = true;
            for (int g = 0; g < groups; ++g) {
                const QString group = text(r[4 + g]);
                aligned = aligned && group.size() == widths[g];
                for (QChar d : group)
                    aligned = aligned && d >= QLatin1Char('0') && d <= QLatin1Char('9');
                line += group;
            }
            if (!aligned)
                refuse(QStringLiteral("linha CMC-7 \"%1\" não tem 30 dígitos nos seus grupos.")
                           .arg(line));
            const QString fault = faultyDigit(ValidaLinhaCheque(line));
            if (!fault.isEmpty())
                refuse(QStringLiteral("linha CMC-7 %1 com dígito verificador inválido (%2).")
                           .arg(line, fault));
            if (Money::fromVariant(r[value]).isZero())
                refuse(QStringLiteral("valor zero."));

            const DateCodec::Momento deposited = DateCodec::momentoFromDb(r[value + 1]);
            const bool standsReturned = r[value + 2].toBool();
            const DateCodec::Momento returned = DateCodec::momentoFromDb(r[value + 3]);
            const DateCodec::Momento represented = DateCodec::momentoFromDb(r[value + 4]);
            const DateCodec::Momento representedAgain = DateCodec::momentoFromDb(r[value + 5]);
            if (lotGenerated && deposited != lotGeneratedOn)
                refuse(QStringLiteral("data boa %1 diferente da data de geração do lote %2.")
                           .arg(dateText(deposited), dateText(lotGeneratedOn)));
            // A lot with a returned or re-presented cheque cannot be released for regeneration.
            if (!lotGenerated && (standsReturned || returned.isValid() || represented.isValid() ||
                                  representedAgain.isValid()))
                refuse(QStringLiteral("lote não gerado, mas o cheque consta como devolvido ou "
                                      "reapresentado."));
            if (standsReturned && !returned.isValid())
                refuse(QStringLiteral("devolvido sem data de devolução."));
            if (represented.isValid() && !returned.isValid())
                refuse(QStringLiteral("reapresentado sem data de devolução."));
            if (representedAgain.isValid() && !represented.isValid())
                refuse(QStringLiteral("segunda reapresentação sem a primeira."));
            if (standsReturned && representedAgain.isValid())
                refuse(QStringLiteral("devolvido depois da segunda reapresentação."));
        });
}

// Rows whose parent is gone: left by a program that wrote with the foreign keys off, or by a
// copy of the file made before they were declared. The engines' own checks never look back.
void checkReferences(const Connection& c) {
    for (const Schema::ForeignKey& fk : Schema::foreignKeys()) {
        const QString key = Schema::columnNames(fk.table).first();
        const ResultSet rs = c.select(
            QStringLiteral("select t.%1, t.%2 from %3 t where t.%2 is not null and not exists "
                           "(select 1 from %4 p where p.%5 = t.%2) order by t.%1 limit 1")
                .arg(key, fk.column, fk.table, fk.parent, fk.parentKey));
        if (rs.rows.isEmpty())
            continue;
        fail(QStringLiteral("Registro %1 de %2: %3 = %4 não existe em %5.")
                 .arg(text(rs.rows[0][0]), fk.table, fk.column, text(rs.rows[0][1]), fk.parent));
    }
}

// What the engine itself can tell of the stored pages: a disk, a copy or a crash that damaged
// the file or the server's data. Gives what it could not look at.
QStringList checkStorage(const Connection& c) {
    if (c.engine() == Engine::SQLite) {
        // Every page, record and index entry, the name indexes included: every connection of
        // the program knows their collation. A page it cannot even read stops it with an error.
        QStringList found;
        try {
            for (const QVariantList& r :
                 c.select(QStringLiteral("PRAGMA integrity_check(10)")).rows)
                found << text(r.value(0)).simplified();
        } catch (const DbError& e) {
            if (e.kind() != DbError::Kind::NotADatabase)
                throw;
            found << e.engineText().simplified();
        }
        if (found != QStringList{QStringLiteral("ok")})
            fail(QStringLiteral("O arquivo do banco de dados está danificado (SQLite: %1%2). Use "
                                "a última cópia em ordem.")
                     .arg(found.value(0),
                          found.size() > 1
                              ? QStringLiteral("; e mais %1 problema(s)").arg(found.size() - 1)
                              : QString()));
        return {};
    }
    // An index whose building was cut short is left unusable.
    const ResultSet invalid = c.select(
        QStringLiteral("select c.relname from pg_index i join pg_class c on c.oid = i.indexrelid "
                       "where c.relnamespace = current_schema()::regnamespace "
                       "and not (i.indisvalid and i.indisready and i.indislive) order by 1"));
    if (!invalid.rows.isEmpty())
        fail(QStringLiteral("Índice %1 inválido no banco de dados: recrie-o com REINDEX INDEX %1.")
                 .arg(text(invalid.rows[0][0])));
    // Every row read whole, long values included: a damaged page or value fails the read.
    for (const QString& t : Schema::tableNames())
        c.select(QStringLiteral("select sum(length(t::text)) from %1 t").arg(t));
    // The checks of index pages need the amcheck extension, which only a superuser installs.
    QStringList notChecked{QStringLiteral("a estrutura interna dos índices (o pg_amcheck do "
                                          "servidor a confere)")};
    if (c.selectValue(QStringLiteral("show data_checksums")).toString() != QLatin1String("on"))
        notChecked << QStringLiteral("danos que ainda deixam as páginas legíveis (o servidor não "
                                     "tem data_checksums)");
    return notChecked;
}

} // namespace

namespace Consistency {

QStringList check(Connection& c) {
    Schema::verify(c);
    const QStringList notChecked = checkStorage(c);
    const CadeiaAuditoria::Resultado cadeia = CadeiaAuditoria::confere(c);
    if (cadeia.ruptura)
        throw DbError(cadeia.ruptura->texto());
    CadeiaAuditoria::confereProtecao(c);
    checkReferences(c);
    checkMembers(c);
    checkEmployees(c);
    checkLots(c);
    checkCheques(c);
    return notChecked;
}

Counts counts(const Connection& c) {
    Counts out;
    for (const QString& t : Schema::tableNames())
        out << qMakePair(t, c.selectValue(QStringLiteral("select count(*) from ") + t).toInt());
    return out;
}

QString describe(const Counts& counts) {
    QStringList parts;
    for (const auto& [table, n] : counts)
        parts << QStringLiteral("%1 %2").arg(n).arg(table);
    return parts.join(QStringLiteral(", "));
}

} // namespace Consistency
