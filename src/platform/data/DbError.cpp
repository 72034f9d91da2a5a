/*
 * Turns an engine's refusal into the Portuguese text the operator reads. fromEngine takes a fixed
 * sentence for the kind from sentence() or, for Unreachable, from unreachableSentence(), which
 * matches libpq's English wording. It then appends the subject, and appends the engine's own text
 * in parentheses whenever no sentence is known to cover it. isCredentialsRefusal is used by that
 * matching and is also exposed to callers.
 */
#include "platform/data/DbError.h"

namespace {

// Gives the fixed sentence for each kind; Other, and any value the switch does not list, falls
// through to the generic refusal after the switch.
QString sentence(DbError::Kind kind) {
    using K = DbError::Kind;
    switch (kind) {
    case K::ForeignKey:
        return QStringLiteral("Operação recusada: o registro está ligado a outro registro do "
                              "banco de dados.");
    case K::Unique:
        return QStringLiteral("Registro já existente no banco de dados.");
    case K::Constraint:
        return QStringLiteral("Operação recusada: um valor está faltando ou fora do permitido.");
    case K::Busy:
        return QStringLiteral("O banco de dados está ocupado por outro usuário. Tente novamente "
                              "em alguns instantes.");
    case K::ReadOnly:
        return QStringLiteral("O banco de dados está somente para leitura: nada pode ser gravado "
                              "nele. Verifique as permissões de gravação.");
    case K::NotADatabase:
        return QStringLiteral("O arquivo não é um banco de dados do sistema ou está danificado.");
    case K::CannotOpen:
        return QStringLiteral("Não foi possível abrir o arquivo do banco de dados.");
    case K::Unreachable:
        return QStringLiteral("Não foi possível conectar ao servidor do banco de dados.");
    case K::Credentials:
        return QStringLiteral("O servidor do banco de dados recusou o usuário ou a senha.");
    case K::Lost:
        return QStringLiteral("A conexão com o banco de dados foi perdida e a operação não foi "
                              "concluída. Tente novamente: o sistema se conecta de novo sozinho "
                              "quando o banco de dados voltar.");
    case K::DiskFull:
        return QStringLiteral("Não há espaço em disco para gravar no banco de dados.");
    case K::IoError:
        return QStringLiteral("Erro de leitura ou gravação no arquivo do banco de dados.");
    case K::Other:
        break;
    }
    return QStringLiteral("O banco de dados recusou a operação.");
}

// libpq tells why a connection failed only in words; these are its English ones (a translated
// libpq already speaks the operator's language and is shown as it is).
QString unreachableSentence(const QString& engine, bool* known) {
    *known = true;
    // A case-insensitive substring test on the simplified engine text, so a phrase matches
    // wherever it stands in libpq's message.
    const auto has = [&](const char* words) {
        return engine.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // The order of these tests decides which sentence wins when a text holds phrases of more than
    // one group; the credential refusal is tested first.
    if (DbError::isCredentialsRefusal(engine))
        return sentence(DbError::Kind::Credentials);
    if (has("database \"") && has("does not exist"))
        return QStringLiteral("O banco de dados informado não existe no servidor.");
    // A dropped connection gets its own sentence rather than the Lost kind's, which speaks of an
    // operation left unfinished.
    if (has("server closed the connection") || has("connection to server was lost") ||
        has("no connection to the server") || has("terminating connection") ||
        has("could not send data to server") || has("could not receive data from server"))
        return QStringLiteral("A conexão com o servidor do banco de dados foi perdida.");
    // A server that is stopping, starting or recovering is told as a temporary state, with a
    // suggestion to try again shortly.
    if (has("the database system is shutting down") || has("the database system is starting up") ||
        has("the database system is in recovery mode") ||
        has("the database system is not yet accepting connections") ||
        has("the database system is not accepting connections"))
        return QStringLiteral("O servidor do banco de dados está sendo desligado ou reiniciado. "
                              "Tente novamente em alguns instantes.");
    // Told before a refused connection: of a primary and its standby, the primary may be the
    // one that refused (stopped, and the standby not yet promoted).
    if (has("session is read-only") || has("server is in hot standby mode"))
        return QStringLiteral("Não foi possível gravar no servidor do banco de dados: o servidor "
                              "está em modo somente leitura: é um servidor de espera? O "
                              "config.ini deve dar o servidor principal; se ele parou, o de "
                              "espera precisa ser promovido.");
    // A server out of connection slots is also told as temporary, not as unreachable.
    if (has("too many clients") || has("remaining connection slots are reserved"))
        return QStringLiteral("O servidor do banco de dados não aceita mais conexões no momento. "
                              "Tente novamente em alguns instantes.");
    // Network failures get the Unreachable sentence plus a pointer to the address in config.ini;
    // known stays true, so the engine text is not appended.
    if (has("Connection refused") || has("timeout expired") || has("could not translate host") ||
        has("No route to host") || has("Network is unreachable") || has("Connection timed out"))
        return sentence(DbError::Kind::Unreachable) +
               QStringLiteral(" Verifique o endereço no config.ini e se o servidor está em "
                              "funcionamento.");
    *known = false;
    // No phrase matched: known turns false, and fromEngine appends the engine's own text after
    // this generic sentence.
    return sentence(DbError::Kind::Unreachable);
}

} // namespace

// True as soon as any one of the phrases appears in the text, with case ignored.
bool DbError::isCredentialsRefusal(const QString& engineText) {
    // A role that may not log in is told only to whoever gave its right password; it is the
    // same refusal to the operator.
    for (const char* words : {"password authentication failed", "no password supplied",
                              "authentication failed", "is not permitted to log in"})
        if (engineText.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    return false;
}

DbError DbError::fromEngine(Kind kind, const QString& engineText, const QString& subject) {
    // simplified() trims the text and collapses line breaks and runs of spaces, so a multi-line
    // libpq message reads as one line inside the parentheses; m_engineText keeps the text as it
    // came.
    const QString engine = engineText.simplified();
    // Other and Constraint start as not known, so their engine text is appended whenever it is not
    // empty; for Unreachable, unreachableSentence overwrites the flag.
    bool known = kind != Kind::Other && kind != Kind::Constraint;
    QString text = kind == Kind::Unreachable ? unreachableSentence(engine, &known) : sentence(kind);
    if (!subject.isEmpty())
        text += QLatin1Char(' ') + subject;
    // For example, Kind::Constraint with the engine text "NOT NULL constraint failed: t.c" and no
    // subject gives the Constraint sentence followed by " (NOT NULL constraint failed: t.c)".
    if (!known && !engine.isEmpty())
        text += QStringLiteral(" (%1)").arg(engine);
    DbError e(text, kind);
    e.m_engineText = engineText;
    return e;
}
