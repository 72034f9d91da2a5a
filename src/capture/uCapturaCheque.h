#pragma once

#include "capture/udtmCapturaCheque.h"
#include "platform/widgets/DigitLineEdit.h"
#include "platform/widgets/ufrmCadastro.h"

#include <optional>

class DbComboBox;
class LeitoraDaTela;
class DbDateEdit;
class DbLookupComboBox;
class QLabel;
class QLineEdit;

// Cheque capture: lots of a member, and the capture of each cheque of a lot by its CMC-7 line
// and value. The lot toolbar is the record-maintenance toolbar over the lots.
class TfrmCapturaCheque : public TfrmCadastro {
    Q_OBJECT
public:
    explicit TfrmCapturaCheque(Connection* cnx, QWidget* parent = nullptr);

public slots:
    void btnExcluirCQClick();

protected:
    void createDataModule() override;
    bool hasDataModule() const override { return dtmCapturaCheque != nullptr; }
    Dataset* mainQuery() const override { return &dtmCapturaCheque->qryLoteCheque(); }
    DataSource* mainSource() const override { return &dtmCapturaCheque->dtsLoteCheque(); }
    void reopenQueries() override;
    QWidget* firstControl() const override;
    SearchPrompt searchPrompt() const override;
    void removeRecord() override;
    void postRecord() override;
    QWidget* focusAfterInsert() const override;
    QWidget* focusAfterSave() const override { return edLinhaCheque; }
    void habilitaExtras() override;
    // The keys of the line and value boxes, and Delete in the list of cheques.
    bool FormKeyDown(QKeyEvent* key) override;

private:
    // Judges the line in the box (read whole by a reader, or typed); accepted, the value is next.
    void aceitaLinha();
    void edLinhaChequeEnter();
    void edLinhaChequeChange(const QString& text);
    void GravaCheque();
    void ExibeTotais();
    void dtsLoteChequeDataChange(const QString& field);
    void mostraTotaisDaLista();
    void limpaCaptura();
    void limpaGrupos();
    bool loteEnviadoAviso();
    QList<QLineEdit*> grupos() const;

    // Totals of the lot last read from the database, kept up to date by captures and deletions.
    int m_quantidade = 0;
    Money m_total;
    int m_ultimoLote = 0;
    // The lot changed and its cheque list, which gives its totals, is not read yet.
    bool m_totaisPendentes = false;
    // The line accepted since the last capture; empty when none.
    std::optional<LinhaCheque> m_linhaAceita;
    // The office's reader: its lines go to the line box and are judged there.
    LeitoraDaTela* m_leitora;
    TdtmCapturaCheque* dtmCapturaCheque = nullptr;
    // Lot area.
    DbEdit* edNumLote;
    DbLookupComboBox* cbAssociado;
    DbComboBox* cbOperacao;      // operation
    DbComboBox* cbArquivoGerado; // file generated?
    DbDateEdit* edDataLote;
    // Capture area.
    DigitLineEdit* edLinhaCheque;
    QLineEdit* ceValorCheque;
    DbDateEdit* edDataBoa; // "Data boa" of the current cheque
    QLineEdit* edBanco;
    QLineEdit* edAgencia;
    QLineEdit* edDV2;
    QLineEdit* edCompe;
    QLineEdit* edNumCheque;
    QLineEdit* edTPF;
    QLineEdit* edDV1;
    QLineEdit* edConta;
    QLineEdit* edDV3;
    // Cheque area.
    DbGrid* gradeCheques;
    QToolButton* btnExcluirCQ;
    QLabel* lblValorTotal; // total value
    QLabel* lblQuantidade; // cheque count
};
