/*
 * Hashes and checks passwords with libsodium's Argon2id text form, keeps a count of the checks in
 * one atomic counter for the whole process, hands out the fixed hash and SCRAM verifier of the
 * default password, and draws random provisional passwords. Every entry that uses the library
 * calls iniciaBiblioteca first, so callers need no set order of calls.
 */
#include "core/Senha.h"

#include <atomic>

#include <sodium.h>

#include <stdexcept>

namespace {

// The Argon2id opslimit and memlimit: 64 << 20 is 67,108,864 bytes, the 64 MiB that every new hash
// records in its own text.
constexpr unsigned long long Passes = 3;
constexpr size_t Memoria = size_t(64) << 20;

// Made once with the parameters above; the password itself is not in the program.
const char* const HashPadrao = "$argon2id$v=19$m=65536,t=3,p=1$hvGusr9KCHR4dSwxxT0+qQ$"
                               "N1S93DdyZGR6lKZMgqqNd+rkXz1sTsdY3CppRa0NvcI";

// The same password as PostgreSQL keeps it (SCRAM-SHA-256, 4096 iterations), made once.
const char* const VerificadorPadrao = "SCRAM-SHA-256$4096:00Y4MKcXHiPxx8e6Xca++w==$"
                                      "k5vJNxRUHgb8VjPtBjNC9oeMa45tdI1GBn1FmOCguI4=:"
                                      "rPs9vRJ0K78zvoqlG9iav9x/Hx2WYzoofocG7NxfZf0=";

void iniciaBiblioteca() {
    // A function-local static runs sodium_init once, safely across threads, on the first call.
    // Both success and "already initialised" give values >= 0. A failure is remembered, so every
    // later call throws too.
    static const bool pronta = sodium_init() >= 0;
    if (!pronta)
        throw std::runtime_error("libsodium: falha ao iniciar a biblioteca");
}

} // namespace

namespace Senha {

QString hash(const QString& senha) {
    iniciaBiblioteca();
    const QByteArray texto = senha.toUtf8();
    // crypto_pwhash_STRBYTES is the most room the text form can take, with its terminating nul, so
    // the result always fits.
    char saida[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(saida, texto.constData(), size_t(texto.size()), Passes, Memoria,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("libsodium: memória insuficiente para o hash da senha");
    // The library's text form is ASCII, so Latin-1 reads it byte for byte.
    return QString::fromLatin1(saida);
}

namespace {
// Atomic, so checks made from several threads are all counted.
std::atomic<int> g_conferencias{0};
} // namespace

int conferencias() {
    return g_conferencias.load();
}

bool confere(const QString& hash, const QString& senha) {
    iniciaBiblioteca();
    // Counted before the verification, so every call adds one whatever its outcome, including a
    // text that is no hash.
    ++g_conferencias;
    const QByteArray h = hash.toLatin1();
    const QByteArray texto = senha.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), texto.constData(), size_t(texto.size())) == 0;
}

QString hashPadrao() {
    return QString::fromLatin1(HashPadrao);
}

QString verificadorPadrao() {
    return QString::fromLatin1(VerificadorPadrao);
}

QString provisoria() {
    iniciaBiblioteca();
    // No letters or digits that read alike (0/O, 1/l/I).
    static const char letras[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 14; ++i)
        out += QLatin1Char(letras[randombytes_uniform(sizeof(letras) - 1)]);
    return out;
}

} // namespace Senha
