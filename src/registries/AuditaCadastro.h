#pragma once

#include "platform/data/Dataset.h"

#include <QString>
#include <functional>

// Logs every row `ds` writes in the audit trail, in the transaction of the write: "Cadastro
// incluído", "alterado" or "excluído", the record named by `objeto` as the row written reads
// ("Associado 12 — NOME"), and its fields, "campo: antes → depois" for a change and
// "campo: valor" for a record added or deleted.
void auditaCadastro(Dataset* ds, std::function<QString()> objeto);

// "Tipo código — nome", how the log names a record.
QString nomeCadastro(const QString& tipo, const QString& codigo, const QString& nome);
