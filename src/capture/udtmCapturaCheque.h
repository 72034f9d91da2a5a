#pragma once

#include "core/Auditoria.h"
#include "core/LinhaCheque.h"
#include "platform/data/Dataset.h"

#include <QObject>
#include <functional>
#include <optional>

// A cheque refused because its lot was generated, by another copy since the list was read.
class ChequeEmLoteEnviado : public DbError {
public:
    using DbError::DbError;
};

// The queries behind the cheque capture screen: all lots (editable), the cheques of the
// current lot, and the members a lot's member is chosen from. The cheque list follows the
// current lot.
class TdtmCapturaCheque : public QObject {
    Q_OBJECT
public:
    explicit TdtmCapturaCheque(Connection* cnx, QObject* parent = nullptr);

    // The lists and their sources, for the screen's grids and boxes.
    Dataset& qryLoteCheque() { return m_qryLoteCheque; }
    Dataset& qryCheque() { return m_qryCheque; }
    Dataset& qryLkpAssociado() { return m_qryLkpAssociado; }
    DataSource& dtsLoteCheque() { return m_dtsLoteCheque; }
    DataSource& dtsCheque() { return m_dtsCheque; }
    DataSource& dtsLkpAssociado() { return m_dtsLkpAssociado; }

    Connection* connection() const { return m_cnx; }

    // Whether the lot's bank file was generated, as the database holds it now.
    // With `segura`, the lot is held (shared) until the transaction ends: a generation waits.
    bool loteEnviado(int codLote, bool segura = false) const;
    // Sum of values and number of cheques of a lot.
    struct Totais {
        Money total;
        int quantidade = 0;
    };
    Totais totaisLote(int codLote) const;
    // The same, from the cheque list as read, when the list open is that lot's.
    std::optional<Totais> totaisDaLista(int codLote) const;
    // Saves the current lot with its audit entry. A new lot gets the number one above the
    // largest so far, given in one write transaction with the insert while this copy holds the
    // numbering, so that two copies saving at the same moment never take the same number. A
    // refusal, of the commit too, raises DbError and leaves the lot as it was: in insert,
    // without a number.
    void salvaLote();
    // Deletes the current lot with its audit entry; a lot with cheques is refused by the
    // database (DbError).
    void excluiLote();
    // Appends and posts a cheque of the current lot, with its audit entry. Returns false, with
    // the row cancelled, when the database holds the same cheque already; a generated lot
    // cancels the row and raises ChequeEmLoteEnviado; any other refusal (a busy or read-only
    // database, a lot another copy deleted) cancels the row and raises its DbError.
    bool gravaCheque(const LinhaCheque& linha, Money valor);
    // Deletes the current cheque unless its lot was sent meanwhile (DbError with the sent-lot
    // text).
    void excluiCheque();

private:
    // The read of a lot's state, the one statement that tells whether it was sent.
    QString sqlEstadoLote(bool segura) const;
    void qryLoteChequeAfterOpen();
    void qryLoteChequeAfterClose();
    void qryLoteChequeAfterScroll();
    void qryLoteChequeAfterInsert();
    void qryChequeBeforeOpen();
    qint64 proximoNumeroLote() const;
    // gravaCheque on PostgreSQL: the whole capture is one call of the server's function, with
    // its commit, in one round trip. Raises as gravaCheque; the row stays to be cancelled.
    bool gravaChequeNoServidor(const LinhaCheque& linha, Money valor);
    // The entry of a lot written; a sent lot's member or date changed is refused (DbError).
    void loteEscrito(const Dataset::RowChange& m);
    // Runs a save or delete of the current lot, with its entry, in one transaction.
    void naTransacao(const std::function<void()>& trabalho);
    // The entry of the current lot: its number, member and kind.
    Auditoria::Registro registroLote(Auditoria::Acao acao) const;

    Dataset m_qryLoteCheque;
    Dataset m_qryCheque;
    Dataset m_qryLkpAssociado;
    DataSource m_dtsLoteCheque;
    DataSource m_dtsCheque;
    DataSource m_dtsLkpAssociado;
    Connection* m_cnx;
};
