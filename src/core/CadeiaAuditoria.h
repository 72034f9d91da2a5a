#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <optional>

// The audit trail's chain of digests: each entry of auditoria keeps in dsc_cadeia the SHA-256
// (hex) of its own content and of the previous entry's digest, so that an entry removed,
// changed, inserted or renumbered breaks the chain from there on. On PostgreSQL the server
// computes it (the trigger whose body is corpoGatilho()); on SQLite the program does, in the
// transaction of the action (Auditoria::registra). Both and the check use the one definition of
// the content below.
namespace CadeiaAuditoria {

// What the digest covers, as stored; an absent optional is NULL.
struct Elo {
    qint64 numero = 0;
    QString quando; // "YYYY-MM-DD HH:MM:SS"
    qint64 usuario = 0;
    QString estacao;
    QString acao;
    std::optional<QString> lote;
    std::optional<QString> objeto;
    std::optional<QString> detalhe;
    std::optional<QString> resumo;
};

// The digest of `e` chained to `anterior` (the previous entry's digest; none for the first).
QString resumo(const std::optional<QString>& anterior, const Elo& e);

// The trail's refusal of a change or removal, as its triggers raise it.
QString recusa();

// The body of the PL/pgSQL function of the trigger that, before each insert, takes the chain's
// lock, numbers the entry, stamps it with the server's clock and computes its digest.
QString corpoGatilho();

// The last entry of the chain.
struct Cabeca {
    qint64 numero = 0; // 0: no entry
    QDateTime quando;
    QString resumo;
};

// The first entry where the chain breaks, and why.
struct Ruptura {
    qint64 numero = 0;
    QDateTime quando; // invalid for an entry that is missing
    QString motivo;
    QString texto() const;
};

struct Resultado {
    Cabeca cabeca;
    std::optional<Ruptura> ruptura;
};

// Walks the whole chain in the order of the entries' numbers, recomputing every digest. On
// SQLite, where numbers are never skipped, a gap, or entries missing after the last one
// (SQLite's counter of the table's numbers is ahead of it), also break it.
Resultado confere(const Connection& c);

// Writes the digest of every entry, in the order of their numbers: the upgrade that adds the
// chain to a trail that had none, with the refusal triggers put aside.
void encadeia(const Connection& c);

// The chain's last entry, without walking it.
Cabeca cabeca(const Connection& c);

// Raises DbError unless an UPDATE and a DELETE of the last entry, tried in a transaction that
// is then rolled back (savepoints inside the caller's), are both refused by the trail's own
// refusal. On PostgreSQL only: on SQLite a trigger cannot be switched off in the file, only by a
// connection for itself, so Schema::verify's comparison of the statements that made them is the
// proof there.
void confereProtecao(Connection& c);

} // namespace CadeiaAuditoria
