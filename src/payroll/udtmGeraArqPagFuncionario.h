#pragma once

#include "bankformats/ArquivoPagamento.h"
#include "platform/data/Dataset.h"
#include "platform/data/OperatorError.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <functional>

// The employee list no longer matches the database: another copy paid some of its employees,
// or one was dismissed, moved or had the salary zeroed since the list was read.
class RelacaoDesatualizada : public OperatorError {
public:
    using OperatorError::OperatorError;
};

// The queries behind the salary payment screen: the members, the movement codes of the current
// member, and the active employees with a salary under the chosen code; and the generation.
class TdtmGeraArqPagFuncionario : public QObject {
    Q_OBJECT
public:
    explicit TdtmGeraArqPagFuncionario(Connection* cnx, QObject* parent = nullptr);

    // The lists and their sources, for the screen's grids and boxes.
    Dataset& qryAssociado() { return m_qryAssociado; }
    Dataset& qryLkpMovimento() { return m_qryLkpMovimento; }
    Dataset& qryFuncionario() { return m_qryFuncionario; }
    DataSource& dtsAssociado() { return m_dtsAssociado; }
    DataSource& dtsLkpMovimento() { return m_dtsLkpMovimento; }
    DataSource& dtsFuncionario() { return m_dtsFuncionario; }

    Connection* connection() const { return m_cnx; }

    // The movement code chosen on the screen (cod_movimento), null when none: the employee
    // list opens for it, and lists nothing without one.
    void escolheMovimento(const QVariant& codMovimento) { m_codMovimento = codMovimento; }

    struct Pedido {
        QString arquivo;
        QString dataDigitada; // "dd/mm/yyyy" as typed
        QString mesReferencia;
        QString tratamento;           // "P": next business day; "A": previous one
        QList<Bookmark> selecionados; // rows of qryFuncionario, in list order
        std::function<void(int)> progresso;
        // The operator agreed to pay the reference month again to the selected employees it
        // was paid to already (jaPagosNoMes); without it such a selection is refused.
        bool pagaMesNovamente = false;
    };

    // The member, the code and the selected employees as the list shows them, for checking
    // that every value fits the file and passes the bank file check before anything is asked
    // or recorded. Raises CampoInvalido naming the member or employee and the field.
    void verificaCampos(const QList<Bookmark>& selecionados);

    // The names of the selected employees that already have a payment of the reference month
    // `mesReferencia` ("yyyymm"), in list order: to be asked about before paying it again.
    // Raises RelacaoDesatualizada when such a payment was recorded after the list was read.
    QStringList jaPagosNoMes(const QList<Bookmark>& selecionados, const QString& mesReferencia);

    // Records one payment per selected employee and writes the salary payment file, all or
    // nothing. The payments and the file are read from the same transaction, so the file holds
    // exactly what was recorded. Raises RelacaoDesatualizada when the list is out of date,
    // CampoInvalido, FileError or DbError otherwise; nothing is then recorded and the file's
    // path holds what it held before.
    void geraArquivo(const Pedido& pedido);

private:
    void qryFuncionarioBeforeOpen();
    void qryLkpMovimentoBeforeOpen();
    ArquivoPagamento::Associado associadoDaLista() const;
    // The rows of qryFuncionario the bookmarks point at, in their order.
    QList<int> linhasDe(const QList<Bookmark>& selecionados) const;
    // Which of the employees `codigos` have a payment of the month, read in groups;
    // `depoisDaLista`, when given, is set when one of them was recorded after the list was read.
    QSet<int> pagosNoMes(const QList<int>& codigos, const QString& mesReferencia,
                         bool* depoisDaLista = nullptr) const;

    Dataset m_qryAssociado;
    Dataset m_qryLkpMovimento;
    Dataset m_qryFuncionario;
    DataSource m_dtsAssociado;
    DataSource m_dtsLkpMovimento;
    DataSource m_dtsFuncionario;
    Connection* m_cnx;
    QVariant m_codMovimento;
    qint64 m_ultimoPagamento = 0; // the newest payment when the employee list was read
};
