/*
 * Builds the lot and cheque grids for the screens that share them, each in its own group box added
 * to the screen's body. It also sets the cheque grid's columns and widths and reopens the lot
 * list, moving to a requested lot.
 */
#include "bankfiles/GradesLote.h"

#include "core/LinhaCheque.h"
#include "platform/data/Dataset.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/ScreenFrame.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace GradesLote {

namespace {

// The group box is parented to the screen and the grid to the box. A non-null `acima` layout is
// placed above the grid.
DbGrid* grupo(ScreenFrame* tela, const QString& titulo, const QString& nome, QSize minimo,
              QLayout* acima) {
    auto* gb = new QGroupBox(titulo, tela);
    auto* layout = new QVBoxLayout(gb);
    if (acima)
        layout->addLayout(acima);
    auto* grade = new DbGrid(gb);
    grade->setObjectName(nome);
    grade->setMinimumSize(minimo);
    layout->addWidget(grade);
    tela->body()->addWidget(gb);
    return grade;
}

} // namespace

DbGrid* lotes(ScreenFrame* tela) {
    return grupo(tela, QStringLiteral("Selecione o Lote desejado"), QStringLiteral("gradeLotes"),
                 {860, 200}, nullptr);
}

DbGrid* cheques(ScreenFrame* tela, QLayout* acima) {
    // Every column in view, "Alínea" the last.
    return grupo(tela, QStringLiteral("Relação de cheques capturados"),
                 QStringLiteral("gradeCheques"), {920, 220}, acima);
}

void colunasCheques(DbGrid* grade, DataSource* fonte) {
    grade->setColumns(
        ColunasLinhaCheque() +
        QStringList{QStringLiteral("vlr_cheque"), QStringLiteral("dat_deposito"),
                    QStringLiteral("ind_devolvido"), QStringLiteral("dat_reapresentacao"),
                    QStringLiteral("dat_2reapresentacao"), QStringLiteral("num_alinea")});
    grade->setDataSource(fonte);
    // One width per column, in order: fifteen, covering the line's columns followed by the six
    // listed after them.
    grade->setColumnWidths({45, 55, 35, 45, 70, 40, 35, 90, 35, 100, 80, 40, 80, 85, 45});
}

void reabreLotes(Dataset& lotes, int& loteInicial) {
    lotes.close();
    lotes.open();
    // Zero means no lot was requested. The value is cleared after use, so later reopens stay on
    // the first lot.
    if (loteInicial != 0) {
        lotes.locate(QStringLiteral("cod_lote"), loteInicial);
        loteInicial = 0;
    }
}

} // namespace GradesLote
