/*
 * Writes one of capdb's listings to a spreadsheet file and returns how many rows went into it. The
 * audit trail is read in pages through AuditoriaLeitura. The check and employee listings are read
 * one member at a time through TdtmRelatorio. Either way, a SheetWriter is begun with the report's
 * sheet definition, given rows as they are read, and finished at the end.
 */
#include "Planilha.h"

#include "Capdb.h"
#include "audit/ufrmRelAuditoria.h"
#include "core/AuditoriaLeitura.h"
#include "platform/data/Connection.h"
#include "platform/data/DateCodec.h"
#include "platform/report/Sheet.h"
#include "reports/udtmRelatorio.h"
#include "reports/ufrmRelCapDevolvido.h"
#include "reports/ufrmRelFuncionario.h"

namespace Capdb {

namespace {

// The order matters: planilha turns a listing's position in this list into its TipoCheques.
const QStringList Cheques = {QStringLiteral("capturados"), QStringLiteral("depositados"),
                             QStringLiteral("devolvidos")};
const QString Funcionarios = QStringLiteral("funcionarios");
const QString Auditoria = QStringLiteral("auditoria");

// The audit trail of the period, oldest first, read and written a page at a time.
int auditoria(const Connection& c, const QDate& de, const QDate& ate, const QString& arquivo) {
    TfrmRelAuditoria rel(
        QStringLiteral("Período: %1 a %2").arg(DateCodec::toText(de), DateCodec::toText(ate)));
    const Report::SheetDef def = rel.sheet(true);
    Report::SheetWriter w(arquivo);
    w.begin(def);
    AuditoriaLeitura::Filtro f;
    f.de = de;
    f.ate = ate;
    constexpr int Pagina = 5000;
    int total = 0;
    QList<AuditoriaLeitura::Entrada> p;
    // Each page after the first starts after the last entry of the page before. With Pagina 5000,
    // pages of 5000 and 1200 make two reads. A total of exactly 10000 takes a third, empty read to
    // stop.
    do {
        p = AuditoriaLeitura::pagina(c, f, AuditoriaLeitura::Ordem::MaisAntigas,
                                     p.isEmpty() ? nullptr : &p.last(), Pagina);
        const EntradaRows rows(p);
        for (int r = 0; r < rows.count(); ++r)
            w.add(rows, r);
        total += int(p.size());
    } while (p.size() == Pagina);
    w.finish();
    return total;
}

} // namespace

QStringList listagens() {
    return Cheques + QStringList{Funcionarios, Auditoria};
}

bool temPeriodo(const QString& listagem) {
    // Any name other than the employees' listing counts as having a period.
    return listagem != Funcionarios;
}

int planilha(const QString& target, const QString& listagem, const QDate& de, const QDate& ate,
             const QString& arquivo, QTextStream& err) {
    const std::unique_ptr<Connection> c = abreLeitura(target);
    if (listagem == Auditoria) {
        const int total = auditoria(*c, de, ate, arquivo);
        // The chain's head goes to err only after the file has been finished.
        escreveCabeca(*c, err);
        return total;
    }
    TdtmRelatorio dados(c.get());
    const bool funcionarios = listagem == Funcionarios;
    // For the employees' listing indexOf gives -1, and tipo is then left unused.
    const auto tipo = TipoCheques(Cheques.indexOf(listagem));
    Report::SheetDef def;
    if (funcionarios) {
        def = TfrmRelFuncionario().sheet();
    } else {
        TfrmRelCapDevolvido rel;
        rel.defineTipo(tipo);
        rel.defineCriterios(DateCodec::toText(de) + QStringLiteral(" a ") + DateCodec::toText(ate),
                            QStringLiteral("0"));
        def = rel.sheet();
    }
    Report::SheetWriter w(arquivo);
    w.begin(def);
    // A member's rows at a time, the members in the listing's order (by name): what is held is
    // one member's listing, never the whole office's.
    Dataset* associados = dados.qryLkpAssociado();
    associados->open();
    int total = 0;
    for (int i = 0; i < associados->recordCount(); ++i) {
        const QVariant associado = associados->valueAt(i, QStringLiteral("cod_associado"));
        Dataset* q = funcionarios ? dados.abreFuncionarios(associado)
                                  : dados.abreCheques(tipo, associado, de, ate);
        const Report::DatasetRows rows(*q);
        for (int r = 0; r < rows.count(); ++r)
            w.add(rows, r);
        total += rows.count();
        // Closing each member's query before the next member keeps just one member's rows open at
        // a time.
        q->close();
    }
    w.finish();
    return total;
}

} // namespace Capdb
