#pragma once

#include "platform/data/Dataset.h"

#include <QObject>

// The cheque listings: lots captured and not generated, by the day the lot was opened; cheques
// deposited, by the day their lot's file was generated; cheques returned or presented again,
// by the day that happened.
enum class TipoCheques { Capturados, Depositados, Devolvidos };

// The report screen's queries: the member and department choices, and the data of the cheque
// and employee listings.
class TdtmRelatorio : public QObject {
    Q_OBJECT
public:
    explicit TdtmRelatorio(Connection* cnx, QObject* owner = nullptr);

    // The lists and their sources, for the screen's grids and boxes.
    Dataset* qryLkpAssociado() const { return m_qryLkpAssociado; }
    Dataset* qryLkpDepartamento() const { return m_qryLkpDepartamento; }
    Dataset* qryRelatorioCheque() const { return m_qryRelatorioCheque; }
    Dataset* qryRelatorioFuncionario() const { return m_qryRelatorioFuncionario; }
    DataSource* dtsLkpAssociado() const { return m_dtsLkpAssociado; }

    // Opens and gives the cheques of the listing `tipo` of the days `de` to `ate` (both whole)
    // of the member `associado`, of the lot numbered `lote` (0: every lot), in the listing's
    // order. Raises DbError.
    Dataset* abreCheques(TipoCheques tipo, const QVariant& associado, const QDate& de,
                         const QDate& ate, int lote = 0);
    // Opens and gives the employees of `associado` of the department `departamento` (null:
    // every one). Raises DbError.
    Dataset* abreFuncionarios(const QVariant& associado, const QVariant& departamento = {});

private:
    Dataset* m_qryLkpAssociado;
    Dataset* m_qryLkpDepartamento;
    Dataset* m_qryRelatorioCheque;
    Dataset* m_qryRelatorioFuncionario;
    DataSource* m_dtsLkpAssociado;
};
