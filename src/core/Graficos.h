#pragma once

#include "platform/data/Money.h"

#include <QDate>
#include <QList>
#include <QString>

class Connection;

// The figures of the charts, each by the rule of the cheque listing of the same period, so a
// chart and the listings of all members for its period give the same counts and sums:
// - deposits and custody by the month of the lot's generation (the listing of deposited
//   cheques: lots generated in the period, the cheques whose "Data boa" is that generation);
// - returns by the cheque's reason, a cheque counting once when its return or one of its
//   re-presentations falls in the period (the listing of returned cheques);
// - captures by the day the lot was opened (cheques carry no date of their own until their
//   file is generated); the part still in lots not generated is the listing of captured
//   cheques of that day.
// Periods are whole days, both ends included.
namespace Graficos {

struct Mes {
    QDate mes; // its first day
    int qtdDeposito = 0;
    Money deposito{};
    int qtdCustodia = 0;
    Money custodia{};
};
// The `meses` months that end with the month of `ultimo`, oldest first, every month present.
QList<Mes> depositos(Connection& cnx, const QDate& ultimo, int meses = 12);

struct Motivo {
    QString alinea; // two digits; empty for a cheque without a recorded reason
    QString descricao;
    int quantidade = 0;
    Money valor{};
};
// The reasons with a cheque in the period, in the order of their code.
QList<Motivo> devolucoes(Connection& cnx, const QDate& de, const QDate& ate);

struct Dia {
    QDate dia;
    int capturados = 0;
    Money valor{};
    int naoGerados = 0; // of them, those whose lot is not generated yet
    Money valorNaoGerados{};
};
// Every day of the period, in order.
QList<Dia> capturas(Connection& cnx, const QDate& de, const QDate& ate);

} // namespace Graficos
