#pragma once

#include "platform/data/Dataset.h"

#include <QObject>

// The holiday screen's query.
class TdtmFeriado : public QObject {
    Q_OBJECT
public:
    explicit TdtmFeriado(Connection* cnx, QObject* owner = nullptr);

    // The lists and their sources, for the screen's grids and boxes.
    Dataset* qryFeriado() const { return m_qryFeriado; }
    DataSource* dtsFeriado() const { return m_dtsFeriado; }

private:
    Dataset* m_qryFeriado;
    DataSource* m_dtsFeriado;
};
