#pragma once

#include "core/Auditoria.h"
#include "platform/data/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Reading the audit trail: the entries a filter selects, a page at a time, in the order of the
// index (dat_evento, cod_auditoria), so that a month of hundreds of thousands of entries is
// never read whole to show its first rows. The screen and capdb read through here.
namespace AuditoriaLeitura {

struct Filtro {
    QDate de, ate;   // the period, both days whole; left aside when `lote` is given
    int usuario = 0; // cod_usuario; 0: every user
    std::optional<Auditoria::Acao> acao;
    QString lote; // a lot's number: its whole history, whatever the period
};

struct Entrada {
    qint64 codigo = 0;
    QDateTime quando;
    QString login;
    QString estacao;
    QString acao; // as the operator reads it
    QString lote;
    QString objeto;
    QString detalhe;
    QString resumo;
    QString cadeia; // the digest of the audit trail's chain (core/CadeiaAuditoria)
};

enum class Ordem { MaisNovas, MaisAntigas };

// Up to `limite` entries of the filter in `ordem`, those after `depois` (the last entry of the
// previous page) when given. Raises DbError.
QList<Entrada> pagina(const Connection& c, const Filtro& f, Ordem ordem, const Entrada* depois,
                      int limite);

// The rows of pagina() as the database gives them, a list of the columns below each, for a
// reader that makes only the fields it uses (the listing's counting pass prints no time);
// without `cadeia`, the file's digest and the chain's are left null, unread.
namespace Coluna {
enum : int { Codigo, Quando, Login, Estacao, Acao, Lote, Objeto, Detalhe, Resumo, Cadeia };
}
QList<QVariantList> linhas(const Connection& c, const Filtro& f, Ordem ordem, const Entrada* depois,
                           int limite, bool cadeia = true);
// A row of linhas() as an entry.
Entrada entrada(const QVariantList& linha);
// The action of a stored code as the operator reads it (the code itself when unknown).
QString acao(const QVariant& codigo);

// How many entries pagina() gives of the filter in `ordem` after `depois` (all of them when not
// given), counted in the index without being read. Raises DbError.
qint64 conta(const Connection& c, const Filtro& f, Ordem ordem, const Entrada* depois);

// The users, by login, for the choice of one: (cod_usuario, nom_login).
QList<QPair<int, QString>> usuarios(const Connection& c);

} // namespace AuditoriaLeitura
