#pragma once

class DataSource;
class Dataset;
class DbGrid;
class QLayout;
class ScreenFrame;

// The two lists the generation and return screens share: the lots above, the chosen lot's
// cheques below, each in its group on the screen's body.
namespace GradesLote {

// The lots' group ("Selecione o Lote desejado") and its grid, `gradeLotes`.
DbGrid* lotes(ScreenFrame* tela);
// The cheques' group and its grid, `gradeCheques`, with `acima` (a search row) over the grid.
DbGrid* cheques(ScreenFrame* tela, QLayout* acima = nullptr);
// The cheques' columns: the line's nine groups, the value, the dates and the reason.
void colunasCheques(DbGrid* grade, DataSource* fonte);
// Reads the lots again, on the lot `loteInicial` when another screen asked for it (then
// forgotten), else on the first.
void reabreLotes(Dataset& lotes, int& loteInicial);

} // namespace GradesLote
