/*
 * Reads a PostgreSQL address with libpq's own parser and reports what is wrong in Portuguese
 * without ever echoing the password. isAddress tells an address from a file path. servers checks
 * the user and password part itself, because libpq would misread it, then lets libpq parse the
 * rest, checks the ports and target_session_attrs, and builds a readable list of the servers.
 * refusedOption rewords libpq's connect-time complaints about option values, and masked hides the
 * password for display. Every rejection goes through invalid, so all of them share the "Endereço
 * PostgreSQL inválido" prefix.
 */
#include "platform/data/PgAddress.h"

#include "platform/data/DbError.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <libpq-fe.h>
#include <memory>

namespace PgAddress {

namespace {

bool isUri(const QString& t) {
    return t.startsWith(QLatin1String("postgresql://")) ||
           t.startsWith(QLatin1String("postgres://"));
}

[[noreturn]] void invalid(const QString& problem) {
    throw DbError(QStringLiteral("Endereço PostgreSQL inválido: %1.").arg(problem));
}

// A URI's user and password as the administrator wrote them: up to the last "@" before the
// options.
QString userinfo(const QString& uri) {
    const QString rest =
        uri.mid(uri.indexOf(QLatin1String("://")) + 3).section(QLatin1Char('?'), 0, 0);
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QString() : rest.left(at);
}

// libpq ends the user and password at the first "@" or "/", and decodes every "%": a password
// holding either, or a bare "%", would reach the server as something else, or be refused with a
// text that repeats it.
QString userinfoProblem(const QString& uri) {
    const QString info = userinfo(uri);
    // The percent form is built from the character code: '@' gives "%40", and '/' gives "%2f",
    // which toUpper turns into "%2F".
    for (const char c : {'@', '/'})
        if (info.contains(QLatin1Char(c)))
            return QStringLiteral("o usuário ou a senha contém o caractere %1, que no endereço se "
                                  "escreve %2 (e o próprio %, %25)")
                .arg(QLatin1Char(c))
                .arg(QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper());
    // Matches a "%" that is not followed by two hex digits. "p%zz" is flagged, while "p%41" is
    // taken as encoded.
    static const QRegularExpression loosePercent(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (info.contains(loosePercent))
        return QStringLiteral("o usuário ou a senha contém um % que não é o começo de um caractere "
                              "codificado; o próprio % se escreve %25");
    return {};
}

// libpq's reason for not reading an address, in Portuguese. Its own text may quote the whole
// address, password included: only a key's name or a single character is repeated.
QString parseProblem(const QString& why) {
    // Each pattern captures only an option's name or a single character, never the rest of libpq's
    // text, which may contain the password.
    static const QRegularExpression option(
        QStringLiteral("^invalid (?:connection option|URI query parameter):? \"([^\"]*)\""));
    static const QRegularExpression unexpected(
        QStringLiteral("^unexpected character \"(.)\" at position"));
    const auto has = [&](const char* words) { return why.contains(QLatin1String(words)); };
    if (const auto m = option.match(why); m.hasMatch())
        return QStringLiteral("\"%1\" não é uma opção de conexão do PostgreSQL").arg(m.captured(1));
    if (has("invalid percent-encoded token"))
        return QStringLiteral("o endereço contém um % que não é o começo de um caractere "
                              "codificado; o próprio % se escreve %25");
    if (has("forbidden value %00"))
        return QStringLiteral("o endereço contém %00, que nenhum servidor aceita");
    if (has("looking for matching \"]\""))
        return QStringLiteral("falta o \"]\" que fecha o endereço IPv6 (postgresql://usuario@[::1]"
                              ":5432/banco)");
    if (has("IPv6 host address may not be empty"))
        return QStringLiteral("o endereço IPv6 entre [ ] está vazio");
    if (const auto m = unexpected.match(why); m.hasMatch())
        return QStringLiteral("o caractere \"%1\" depois do servidor não é esperado (depois do "
                              "servidor vem \":\" e a porta, \",\" e outro servidor, ou \"/\" e o "
                              "banco)")
            .arg(m.captured(1));
    if (has("key/value separator"))
        return QStringLiteral("cada opção depois do \"?\" se escreve chave=valor, separadas por "
                              "\"&\"");
    if (has("missing \"=\" after"))
        return QStringLiteral("cada opção se escreve chave=valor, separadas por espaços (um valor "
                              "com espaços vai entre aspas simples)");
    if (has("unterminated quoted string"))
        return QStringLiteral("falta a aspa simples que fecha um valor");
    // Any reason not recognised above gets this template of the two forms instead of libpq's own
    // words.
    return QStringLiteral("escreva-o como postgresql://usuario@servidor:porta/banco (vários "
                          "servidores separados por vírgulas) ou como host=servidor port=porta "
                          "dbname=banco");
}

// toUInt fails on "", "-1" and "abc", and the range check rejects 0 and 65536.
bool validPort(const QString& port) {
    bool number = false;
    const uint n = port.toUInt(&number);
    return number && n >= 1 && n <= 65535;
}

} // namespace

bool isAddress(const QString& target) {
    // Only letters and underscores may come before the "=", optionally followed by spaces, so a
    // text like "host = h" counts as an address.
    static const QRegularExpression keyValue(QStringLiteral("^[A-Za-z_]+\\s*="));
    const QString t = target.trimmed();
    return isUri(t) || keyValue.match(t).hasMatch();
}

QString servers(const QString& target) {
    const QString t = target.trimmed();
    // This check runs before libpq parses the address, because libpq would accept such a password
    // and silently read it differently.
    if (isUri(t))
        if (const QString problem = userinfoProblem(t); !problem.isEmpty())
            invalid(problem);
    char* error = nullptr;
    // The deleter frees the option array on every way out, including the throws from invalid
    // below.
    const std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
        PQconninfoParse(t.toUtf8().constData(), &error), PQconninfoFree);
    // libpq's message is freed with PQfreemem before the throw, and only parseProblem's rewording
    // of it is shown.
    if (!options) {
        const QString why = QString::fromUtf8(error);
        PQfreemem(error);
        invalid(parseProblem(why));
    }
    QHash<QString, QString> o;
    // The array ends at the entry with a null keyword. Options left without a value are skipped,
    // so o.value returns "" for them.
    for (const PQconninfoOption* p = options.get(); p->keyword; ++p)
        if (p->val)
            o.insert(QString::fromUtf8(p->keyword), QString::fromUtf8(p->val));

    // Splitting an empty value gives one empty item. With no host, n is therefore 1, shown as
    // "(local)", and a missing port shows as 5432.
    const QStringList hosts = o.value(QStringLiteral("host")).split(QLatin1Char(','));
    const QStringList addrs = o.value(QStringLiteral("hostaddr")).split(QLatin1Char(','));
    const QStringList ports = o.value(QStringLiteral("port")).split(QLatin1Char(','));
    for (const QString& port : ports)
        if (!port.isEmpty() && !validPort(port))
            invalid(QStringLiteral("a porta \"%1\" não é um número de porta").arg(port));
    // Example: "host=h1,h2 port=5432,5433,5434" gives n = 2 and 3 ports, which is refused. A
    // single port is applied to every server.
    const qsizetype n = qMax(hosts.size(), addrs.size());
    if (ports.size() > 1 && ports.size() != n)
        invalid(QStringLiteral("o endereço dá %1 servidores e %2 portas: dê uma porta para cada "
                               "servidor, ou uma só para todos")
                    .arg(n)
                    .arg(ports.size()));
    // The program writes: an address that asks for a standby would be refused by every server
    // that can write.
    const QString attrs = o.value(QStringLiteral("target_session_attrs"));
    if (attrs == QLatin1String("read-only") || attrs == QLatin1String("standby") ||
        attrs == QLatin1String("prefer-standby"))
        invalid(QStringLiteral("target_session_attrs=%1 pede um servidor que só lê, e o sistema "
                               "grava; escreva target_session_attrs=read-write ou retire a opção")
                    .arg(attrs));

    QStringList shown;
    for (qsizetype i = 0; i < n; ++i) {
        QString host = hosts.value(i);
        if (host.isEmpty())
            host = addrs.value(i);
        if (host.isEmpty())
            host = QStringLiteral("(local)");
        else if (host.contains(QLatin1Char(':')))
            host = QLatin1Char('[') + host + QLatin1Char(']'); // IPv6
        // Example: host "h1,::1", port "5432" and dbname "cap" give "h1:5432, [::1]:5432/cap".
        const QString port = ports.size() == 1 ? ports.first() : ports.value(i);
        shown << host + QLatin1Char(':') + (port.isEmpty() ? QStringLiteral("5432") : port);
    }
    const QString dbname = o.value(QStringLiteral("dbname"));
    return shown.join(QStringLiteral(", ")) +
           (dbname.isEmpty() ? QString() : QLatin1Char('/') + dbname);
}

QString refusedOption(const QString& libpqText) {
    // "invalid sslmode value: "x"", "invalid integer value "x" for connection option "y"".
    static const QRegularExpression value(
        QStringLiteral("invalid (\\S+) value:? \"([^\"]*)\""
                       "(?: for connection option \"([^\"]+)\")?"));
    // 'invalid sslmode value: "x"' has no option group, so the option is "sslmode". 'invalid
    // integer value "abc" for connection option "port"' gives option "port" and value "abc".
    const auto m = value.match(libpqText);
    if (!m.hasMatch())
        return {};
    const QString option = m.captured(3).isEmpty() ? m.captured(1) : m.captured(3);
    return QStringLiteral("o valor \"%1\" não serve para a opção %2").arg(m.captured(2), option);
}

QString masked(const QString& target) {
    const QString t = target.trimmed();
    if (isUri(t)) {
        const QString info = userinfo(t);
        const qsizetype colon = info.indexOf(QLatin1Char(':'));
        // With no ":" in the user part there is no password to hide, so the text comes back
        // unchanged.
        if (colon < 0)
            return t;
        const qsizetype start = t.indexOf(QLatin1String("://")) + 3 + colon + 1;
        return t.left(start) + QStringLiteral("***") + t.mid(start + info.size() - colon - 1);
    }
    // The value is either a single-quoted text with backslash escapes or a run of non-spaces.
    // "password='a b' dbname=x" becomes "password=*** dbname=x", and \1 keeps the key.
    static const QRegularExpression password(
        QStringLiteral("(\\bpassword\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'|\\S*)"));
    QString out = t;
    return out.replace(password, QStringLiteral("\\1***"));
}

} // namespace PgAddress
