#pragma once

#include "platform/data/Dataset.h"

#include <QObject>

// The employee screen's queries: the employees, and the members, departments and movement
// codes for the lookups. The boxes' departments and movement codes give all members' rows, or
// one member's; the list's columns read theirs from every member's rows always, so that a box
// narrowed to one member blanks no other employee's row.
class TdtmFuncionario : public QObject {
    Q_OBJECT
public:
    explicit TdtmFuncionario(Connection* cnx, QObject* owner = nullptr);

    // The lists and their sources, for the screen's grids and boxes.
    Dataset* qryFuncionario() const { return m_qryFuncionario; }
    Dataset* qryLkpAssociado() const { return m_qryLkpAssociado; }
    Dataset* qryLkpDepartamento() const { return m_qryLkpDepartamento; }
    Dataset* qryLkpMovimento() const { return m_qryLkpMovimento; }
    DataSource* dtsFuncionario() const { return m_dtsFuncionario; }
    DataSource* dtsLkpAssociado() const { return m_dtsLkpAssociado; }
    DataSource* dtsDepartamento() const { return m_dtsDepartamento; }
    DataSource* dtsLkpMovimento() const { return m_dtsLkpMovimento; }

    // Closes the lookup, sets its member and whether every member's rows qualify ("S") or
    // only that member's ("N"), and opens it again.
    static void reabre(Dataset* lookup, int codAssociado, const QString& indTodos);

    // After post and after cancel of an employee.
    void qryFuncionarioAfterPost();
    // Reads again the departments and movement codes the list's columns show.
    void reabreColunas();

private:
    Dataset* m_qryFuncionario;
    Dataset* m_qryLkpAssociado;
    Dataset* m_qryLkpDepartamento;
    Dataset* m_qryLkpMovimento;
    Dataset* m_qryDepartamentos; // every member's, for the list's column
    Dataset* m_qryMovimentos;    // every member's, for the list's column
    DataSource* m_dtsFuncionario;
    DataSource* m_dtsLkpAssociado;
    DataSource* m_dtsDepartamento;
    DataSource* m_dtsLkpMovimento;
};
