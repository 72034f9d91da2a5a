#pragma once

#include <QString>

// What a new password must be, wherever one is chosen: the users screen, the change at the
// login and capdb usuario all ask here, so that the rules are the same everywhere.
namespace PoliticaSenha {

inline constexpr int MinCaracteres = 10;

// Why `senha` cannot be the password of `login`, in a sentence for the operator naming the rule
// broken; empty when it is accepted. Refused: shorter than MinCaracteres, the login itself
// (case ignored), the installation's password, or one of the common passwords the program
// ships (case ignored).
QString motivoRecusa(const QString& senha, const QString& login);

} // namespace PoliticaSenha
