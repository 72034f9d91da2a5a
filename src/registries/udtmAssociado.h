#pragma once

#include "platform/data/Dataset.h"

#include <QObject>

// The member screen's queries: the members, and the movement codes of the current member,
// re-read whenever the current member changes.
class TdtmAssociado : public QObject {
    Q_OBJECT
public:
    explicit TdtmAssociado(Connection* cnx, QObject* owner = nullptr);

    // The lists and their sources, for the screen's grids and boxes.
    Dataset* qryAssociado() const { return m_qryAssociado; }
    Dataset* qryMovimento() const { return m_qryMovimento; }
    DataSource* dtsAssociado() const { return m_dtsAssociado; }
    DataSource* dtsMovimento() const { return m_dtsMovimento; }

    void qryAssociadoAfterOpen();
    void qryAssociadoAfterClose();
    void qryAssociadoAfterScroll();
    void qryAssociadoAfterInsert();
    void qryMovimentoBeforeOpen();
    void qryMovimentoAfterInsert();

private:
    // The current member's code; a member not saved yet (or none at all) counts as 0.
    int codAssociadoAtual() const;
    Dataset* m_qryAssociado;
    Dataset* m_qryMovimento;
    DataSource* m_dtsAssociado;
    DataSource* m_dtsMovimento;
};
