#include "core/CadeiaAuditoria.h"

#include "platform/data/DateCodec.h"
#include "platform/data/TransactionGuard.h"

#include <functional>
#include <sodium.h>

namespace {

// A field of the content: "-" for NULL, otherwise its length in bytes of UTF-8, a colon and
// the text, so that no two different sets of fields give the same content. Appended as UTF-8,
// each text converted once.
void campo(QByteArray& conteudo, const QString& v) {
    const QByteArray texto = v.toUtf8();
    conteudo += QByteArray::number(texto.size());
    conteudo += ':';
    conteudo += texto;
}

void campo(QByteArray& conteudo, const std::optional<QString>& v) {
    if (v)
        campo(conteudo, *v);
    else
        conteudo += '-';
}

// The same, in SQL, for the trigger.
QString campoSql(const QString& expressao) {
    return QStringLiteral("CASE WHEN %1 IS NULL THEN '-' ELSE octet_length(convert_to(%1, 'UTF8')) "
                          "|| ':' || %1 END")
        .arg(expressao);
}

std::optional<QString> texto(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

QString dataSql(Engine e) {
    return e == Engine::PostgreSQL ? QStringLiteral("to_char(dat_evento, 'YYYY-MM-DD HH24:MI:SS')")
                                   : QStringLiteral("dat_evento");
}

constexpr int Pagina = 5000;

// Up to a page of entries after the number `depois`, each with its stored digest.
QList<std::pair<CadeiaAuditoria::Elo, std::optional<QString>>> pagina(const Connection& c,
                                                                      qint64 depois) {
    const ResultSet rs = c.select(
        QStringLiteral("select cod_auditoria, %1, cod_usuario, nom_estacao, idt_acao, num_lote, "
                       "dsc_objeto, dsc_detalhe, dsc_resumo, dsc_cadeia from auditoria "
                       "where cod_auditoria > ? order by cod_auditoria limit %2")
            .arg(dataSql(c.engine()))
            .arg(Pagina),
        {depois});
    QList<std::pair<CadeiaAuditoria::Elo, std::optional<QString>>> out;
    out.reserve(rs.rows.size());
    for (const QVariantList& r : rs.rows)
        out.append({{r[0].toLongLong(), r[1].toString(), r[2].toLongLong(), r[3].toString(),
                     r[4].toString(), texto(r[5]), texto(r[6]), texto(r[7]), texto(r[8])},
                    texto(r[9])});
    return out;
}

// Each entry in number order, with its stored digest, read a page at a time; `passo` false
// stops the walk.
void percorre(
    const Connection& c,
    const std::function<bool(const CadeiaAuditoria::Elo&, const std::optional<QString>&)>& passo) {
    qint64 depois = 0;
    QList<std::pair<CadeiaAuditoria::Elo, std::optional<QString>>> p;
    do {
        p = pagina(c, depois);
        for (const auto& [e, gravado] : p) {
            if (!passo(e, gravado))
                return;
            depois = e.numero;
        }
    } while (p.size() == Pagina);
}

QDateTime quando(const QString& texto) {
    return DateCodec::fromDb(texto);
}

} // namespace

namespace CadeiaAuditoria {

QString resumo(const std::optional<QString>& anterior, const Elo& e) {
    QByteArray conteudo;
    conteudo.reserve(512);
    campo(conteudo, anterior);
    campo(conteudo, QString::number(e.numero));
    campo(conteudo, e.quando);
    campo(conteudo, QString::number(e.usuario));
    campo(conteudo, e.estacao);
    campo(conteudo, e.acao);
    campo(conteudo, e.lote);
    campo(conteudo, e.objeto);
    campo(conteudo, e.detalhe);
    campo(conteudo, e.resumo);
    // libsodium's SHA-256, the same digest as the toolkit's in half the time: a return of a
    // thousand cheques chains a thousand entries.
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(conteudo.constData()),
                       quint64(conteudo.size()));
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

QString corpoGatilho() {
    // The lock makes the appends of every session take turns until each one's transaction
    // ends, so that the entry read as the last one is the last one committed. An entry whose
    // number was drawn before an entry committed ahead of it takes a new one, so that the
    // numbers follow the chain.
    const QString conteudo =
        QStringList{campoSql(QStringLiteral("anterior")),
                    campoSql(QStringLiteral("NEW.cod_auditoria::text")),
                    campoSql(QStringLiteral("to_char(NEW.dat_evento, 'YYYY-MM-DD HH24:MI:SS')")),
                    campoSql(QStringLiteral("NEW.cod_usuario::text")),
                    campoSql(QStringLiteral("NEW.nom_estacao::text")),
                    campoSql(QStringLiteral("NEW.idt_acao::text")),
                    campoSql(QStringLiteral("NEW.num_lote::text")),
                    campoSql(QStringLiteral("NEW.dsc_objeto::text")),
                    campoSql(QStringLiteral("NEW.dsc_detalhe::text")),
                    campoSql(QStringLiteral("NEW.dsc_resumo::text"))}
            .join(QStringLiteral(" || "));
    return QStringLiteral(
               "DECLARE ultimo integer; anterior text; "
               "BEGIN "
               "PERFORM pg_advisory_xact_lock(-1); "
               "SELECT cod_auditoria, dsc_cadeia INTO ultimo, anterior FROM auditoria "
               "ORDER BY cod_auditoria DESC LIMIT 1; "
               "IF NEW.cod_auditoria IS NULL OR NEW.cod_auditoria <= ultimo THEN "
               "NEW.cod_auditoria := greatest(nextval(pg_get_serial_sequence('auditoria', "
               "'cod_auditoria')), ultimo + 1); "
               "END IF; "
               "NEW.dat_evento := localtimestamp(0); "
               "NEW.dsc_cadeia := encode(sha256(convert_to(%1, 'UTF8')), 'hex'); "
               "RETURN NEW; "
               "END")
        .arg(conteudo);
}

QString Ruptura::texto() const {
    const QString onde = quando.isValid()
                             ? QStringLiteral("%1, de %2")
                                   .arg(numero)
                                   .arg(quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                             : QString::number(numero);
    return QStringLiteral("A cadeia da auditoria está rompida na entrada %1: %2.")
        .arg(onde, motivo);
}

Resultado confere(const Connection& c) {
    const bool sqlite = c.engine() == Engine::SQLite;
    Resultado out;
    std::optional<QString> anterior;
    percorre(c, [&](const Elo& e, const std::optional<QString>& gravado) {
        const auto rompe = [&](const QString& motivo) {
            out.ruptura = Ruptura{e.numero, quando(e.quando), motivo};
        };
        // SQLite numbers without gaps: a rolled back insert gives its number back.
        if (sqlite && e.numero != out.cabeca.numero + 1)
            rompe(e.numero - 1 == out.cabeca.numero + 1
                      ? QStringLiteral("falta a entrada %1").arg(e.numero - 1)
                      : QStringLiteral("faltam as entradas de %1 a %2")
                            .arg(out.cabeca.numero + 1)
                            .arg(e.numero - 1));
        else if (!gravado)
            rompe(QStringLiteral("a entrada não tem o resumo da cadeia"));
        else if (*gravado != resumo(anterior, e))
            rompe(QStringLiteral("o resumo gravado não confere com a entrada e a anterior "
                                 "(entrada alterada, incluída, removida ou renumerada)"));
        if (out.ruptura)
            return false;
        anterior = gravado;
        out.cabeca = {e.numero, quando(e.quando), *gravado};
        return true;
    });
    if (out.ruptura)
        return out;
    if (sqlite) {
        const qint64 numerado =
            c.selectValue(
                 QStringLiteral("select seq from sqlite_sequence where name = 'auditoria'"))
                .toLongLong();
        if (numerado > out.cabeca.numero)
            out.ruptura = Ruptura{out.cabeca.numero + 1,
                                  {},
                                  QStringLiteral("faltam as entradas de %1 a %2, as últimas "
                                                 "que o banco de dados numerou")
                                      .arg(out.cabeca.numero + 1)
                                      .arg(numerado)};
    }
    return out;
}

void encadeia(const Connection& c) {
    std::optional<QString> anterior;
    percorre(c, [&](const Elo& e, const std::optional<QString>&) {
        anterior = resumo(anterior, e);
        c.execute(QStringLiteral("update auditoria set dsc_cadeia = ? where cod_auditoria = ?"),
                  {*anterior, e.numero});
        return true;
    });
}

Cabeca cabeca(const Connection& c) {
    const ResultSet rs =
        c.select(QStringLiteral("select cod_auditoria, %1, dsc_cadeia from auditoria "
                                "order by cod_auditoria desc limit 1")
                     .arg(dataSql(c.engine())));
    if (rs.rows.isEmpty())
        return {};
    const QVariantList& r = rs.rows.first();
    return {r[0].toLongLong(), quando(r[1].toString()), r[2].toString()};
}

QString recusa() {
    return QStringLiteral("A auditoria não pode ser alterada nem apagada.");
}

void confereProtecao(Connection& c) {
    if (c.engine() != Engine::PostgreSQL)
        return;
    const QVariant ultima =
        c.selectValue(QStringLiteral("select max(cod_auditoria) from auditoria"));
    // A row trigger is only tried on a row; an empty trail has none to lose.
    if (ultima.isNull())
        return;
    std::optional<TransactionGuard> tx;
    if (!c.inTransaction())
        tx.emplace(c);
    const std::pair<const char*, QString> tentativas[] = {
        {"a alteração",
         QStringLiteral("update auditoria set dsc_detalhe = dsc_detalhe where cod_auditoria = ?")},
        {"a exclusão", QStringLiteral("delete from auditoria where cod_auditoria = ?")},
    };
    for (const auto& [nome, sql] : tentativas) {
        // Each attempt is undone by its own savepoint, refused or not.
        const Connection::Savepoint sp(c);
        bool recusada = false;
        try {
            c.execute(sql, {ultima});
        } catch (const DbError& e) {
            recusada = e.engineText().contains(recusa()) || e.message().contains(recusa());
        }
        if (!recusada)
            throw DbError(QStringLiteral("A auditoria aceitou %1 de uma entrada: os gatilhos que "
                                         "a protegem não funcionam.")
                              .arg(QString::fromUtf8(nome)));
    }
}

} // namespace CadeiaAuditoria
