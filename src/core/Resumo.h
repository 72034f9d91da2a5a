#pragma once

#include "platform/data/Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class Connection;

// The figures of the panel "Resumo do dia": what waits for the operator (lots not yet sent,
// returned cheques not yet re-presented), the bank files written this week and the salaries of
// the month. Each list is one statement over the indexes the schema keeps for it.
namespace Resumo {

// The lots captured and not yet sent of one member.
struct LotesPendentes {
    QString associado; // empty for lots saved without a member
    int lotes = 0;
    int cheques = 0;
    Money total;
    QDate maisAntigo;          // the oldest lot's date
    int codLoteMaisAntigo = 0; // the lot a double click opens
    QString numLoteMaisAntigo;
};

// Returned cheques waiting for a decision, of one lot and one reason.
struct Devolvidos {
    QString numAlinea; // empty when the return recorded no reason
    QString dscAlinea;
    bool reapresenta = true; // the reason allows presenting the cheque again
    QString associado;
    int codLote = 0;
    QString numLote;
    int cheques = 0;
    Money total;
    QDate devolucao; // the oldest return among them
};

// A bank file the audit trail records as written.
struct Arquivo {
    QString acao; // Auditoria::codigo of the generation
    QString numLote;
    QString caminho;
    QString detalhe;
    QString resumo; // SHA-256 logged
    QString usuario;
    QDateTime quando;
};

// Salaries of the reference month, for one member with active employees or payments.
struct Salarios {
    QString associado;
    int pagos = 0;  // employees with a payment of the month
    int aPagar = 0; // active employees with a salary and no payment of the month
};

struct Dia {
    QList<LotesPendentes> lotes;
    QList<Devolvidos> devolvidos;
    QList<Arquivo> arquivos; // newest first, since the week's Monday
    QList<Salarios> salarios;
};

// The generations among the audit trail's entries; the partial index ix_auditoria_arquivo holds
// exactly these rows, and a statement uses it only when it repeats this very condition.
inline constexpr char FiltroArquivos[] =
    "idt_acao IN ('arquivo_gerado', 'arquivo_reapresentado', 'arquivo_salario')";

// Everything the panel shows, as of `hoje`.
Dia le(const Connection& c, const QDate& hoje);

// The first day of the week of `d` (Monday).
QDate inicioSemana(const QDate& d);

// The per-user setting "Mostrar ao entrar": the panel opens after the login.
bool mostraAoEntrar(const Connection& c, int codUsuario);
void defineMostraAoEntrar(const Connection& c, int codUsuario, bool mostra);

} // namespace Resumo
