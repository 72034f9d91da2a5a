#pragma once

#include "core/LinhaCheque.h"
#include "platform/data/Dataset.h"

#include <QObject>
#include <optional>

// Queries and the statement of the return screen: the generated lots and all the cheques of
// the current lot, and the marking of returned cheques.
class TdtmDevolucaoCheque : public QObject {
    Q_OBJECT
public:
    explicit TdtmDevolucaoCheque(Connection* cnx, QObject* parent = nullptr);

    // The lists and their sources, for the screen's grids and boxes.
    Dataset& qryLoteCheque() { return m_qryLoteCheque; }
    Dataset& qryCheque() { return m_qryCheque; }
    Dataset& qryAlinea() { return m_qryAlinea; }
    DataSource& dtsLoteCheque() { return m_dtsLoteCheque; }
    DataSource& dtsCheque() { return m_dtsCheque; }

    Connection* connection() const { return m_cnx; }

    // Marks the cheques `codigos` returned today for the reason `codAlinea`, which replaces
    // the one of an earlier return, except those re-presented twice (also by another copy in
    // between): one statement, so a cheque is marked once whatever the other copies do.
    // Returns how many were marked. Raises AlteradoPorOutraEstacao, marking nothing, when
    // another copy released the lot for a new generation since the list was read.
    int devolve(const QList<int>& codigos, int codAlinea);

    // A stored cheque found by its line, with what the return screen needs to know of it.
    struct ChequeLido {
        int codCheque = 0;
        int codLote = 0;
        QString numLote;
        bool loteGerado = false;
        bool reapresentadoDuasVezes = false;
        // Its lot's row of qryLoteCheque, read with it, for the list to move there without
        // reading it again (Dataset::gotoRow); empty when the lot is not listed (not generated).
        QVariantList linhaDoLote;
    };
    // The cheque whose nine groups are those of `linha`, in whichever lot; none when no stored
    // cheque has the line. One read through the line's unique index, with its lot's row of the
    // list.
    std::optional<ChequeLido> localiza(const LinhaCheque& linha) const;

private:
    Dataset m_qryLoteCheque;
    Dataset m_qryCheque;
    // The return reasons, in order of their code.
    Dataset m_qryAlinea;
    DataSource m_dtsLoteCheque;
    DataSource m_dtsCheque;
    Connection* m_cnx;
};
