#pragma once

#include "platform/data/Dataset.h"

#include <QObject>

// The department screen's queries: the departments, and the members for the lookup.
class TdtmDepartamento : public QObject {
    Q_OBJECT
public:
    explicit TdtmDepartamento(Connection* cnx, QObject* owner = nullptr);

    // The lists and their sources, for the screen's grids and boxes.
    Dataset* qryDepartamento() const { return m_qryDepartamento; }
    Dataset* qryLkpAssociado() const { return m_qryLkpAssociado; }
    DataSource* dtsDepartamento() const { return m_dtsDepartamento; }
    DataSource* dtsLkpAssociado() const { return m_dtsLkpAssociado; }

private:
    Dataset* m_qryDepartamento;
    Dataset* m_qryLkpAssociado;
    DataSource* m_dtsDepartamento;
    DataSource* m_dtsLkpAssociado;
};
