/*
 * Records each row a Dataset writes as an audit entry. auditaCadastro sets the dataset's
 * afterWrite handler. On each write that handler maps the change's kind to an action, asks the
 * caller's function for the record's name, builds a detail text from the changed fields, and
 * passes all three to Auditoria::registra on the dataset's own connection.
 */
#include "registries/AuditaCadastro.h"

#include "core/Auditoria.h"

namespace {

// dsc_detalhe's width.
constexpr int MaxDetalhe = 4000;

// A field that was not updated reads "title: before+after", joined with no separator, so it shows
// as "title: value" when one side is empty.
QString detalhe(const Dataset::RowChange& m) {
    QStringList campos;
    for (const Dataset::RowChange::Field& f : m.fields) {
        if (m.kind == Dataset::RowChange::Kind::Update)
            campos << QStringLiteral("%1: %2 → %3").arg(f.title, f.before, f.after);
        else
            campos << QStringLiteral("%1: %2").arg(f.title, f.before + f.after);
    }
    const QString texto = campos.join(QStringLiteral("; "));
    // The result never exceeds MaxDetalhe characters: a 4100-character text keeps its first 3999
    // characters plus "…", making 4000.
    return texto.size() <= MaxDetalhe ? texto : texto.left(MaxDetalhe - 1) + QChar(0x2026);
}

// Delete, and any value the switch does not name, ends at CadastroExcluido.
Auditoria::Acao acao(Dataset::RowChange::Kind k) {
    switch (k) {
    case Dataset::RowChange::Kind::Insert:
        return Auditoria::Acao::CadastroIncluido;
    case Dataset::RowChange::Kind::Update:
        return Auditoria::Acao::CadastroAlterado;
    case Dataset::RowChange::Kind::Delete:
        break;
    }
    return Auditoria::Acao::CadastroExcluido;
}

} // namespace

void auditaCadastro(Dataset* ds, std::function<QString()> objeto) {
    // objeto is called when the write happens, so it names the row as the dataset holds it then.
    // Assigning afterWrite replaces any handler the dataset had.
    ds->afterWrite = [ds, objeto = std::move(objeto)](const Dataset::RowChange& m) {
        Auditoria::registra(*ds->connection(), {acao(m.kind), objeto(), {}, detalhe(m), {}});
    };
}

QString nomeCadastro(const QString& tipo, const QString& codigo, const QString& nome) {
    return QStringLiteral("%1 %2 — %3").arg(tipo, codigo, nome);
}
