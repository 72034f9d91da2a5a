#pragma once

#include <QString>

// Passwords are kept only as Argon2id hashes (libsodium's crypto_pwhash_str): the text holds
// the algorithm, its parameters and a random salt, so every hash of the same password differs
// and a check needs nothing else. Parameters: 3 passes over 64 MiB, about 0.13 s for a hash or
// a check on an ordinary desk.
namespace Senha {

// The hash of `senha` in the library's text form. Raises std::runtime_error when the library
// cannot work (no memory for the hash).
QString hash(const QString& senha);
// Whether `senha` is the one `hash` was made from; false for a text that is no hash.
bool confere(const QString& hash, const QString& senha);
// How many checks this process has made: a refusal costs one whatever its reason, so that the
// time taken tells none from another (the tests count them, timing being no proof).
int conferencias();
// The hash the administrator of a new database starts with: that of the installation's
// default password, which the manual gives and which the program asks to change.
QString hashPadrao();
// That password as a PostgreSQL server keeps it (a SCRAM-SHA-256 verifier).
QString verificadorPadrao();
// A new random password of 14 letters and digits, none that read alike, to be handed over and
// changed at the first login.
QString provisoria();

} // namespace Senha
