#include "Capdb.h"

#include "DemoData.h"
#include "bankfiles/VerificaArquivo.h"
#include "core/Feriados.h"
#include "core/Schema.h"
#include "platform/data/SqliteDirect.h"
#include "platform/data/TransactionGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

const QString ConnectionName = QStringLiteral("capdb");

struct UsageError {
    QString message;
};

// An SQLite target names a file that must be there; Connection would refuse it too, but less
// plainly.
void exigeArquivo(const QString& target) {
    if (Connection::engineOf(target) == Engine::SQLite && !QFileInfo::exists(target.trimmed()))
        throw DbError(QStringLiteral("O arquivo %1 não existe.").arg(target.trimmed()));
}

// The target as it may be shown: a PostgreSQL password is masked.
QString shown(const QString& target) {
    if (Connection::engineOf(target) != Engine::PostgreSQL)
        return target.trimmed();
    QUrl url(target.trimmed());
    if (!url.password().isEmpty())
        url.setPassword(QStringLiteral("***"));
    return url.toString();
}

QString oneLine(const QString& s) {
    return s.simplified();
}

// A database open for creation, which holds no tables yet. When it is left without keep(),
// the SQLite file it created is removed, so that a failed init or demo can simply be re-run.
class NewDatabase {
public:
    explicit NewDatabase(const QString& target) {
        const Engine engine = Connection::engineOf(target);
        if (engine == Engine::SQLite) {
            const QString path = target.trimmed();
            if (QFileInfo::exists(path))
                throw DbError(
                    QStringLiteral("%1 já existe; o capdb não sobrescreve um banco de dados.")
                        .arg(path));
            Connection::createSqliteFile(path);
            m_file = path;
        }
        m_conn = std::make_unique<Connection>(ConnectionName);
        m_conn->setConnectionString(target);
        m_conn->open();
        if (engine == Engine::PostgreSQL) {
            const ResultSet rs = m_conn->select(
                QStringLiteral("select table_name from information_schema.tables "
                               "where table_schema = current_schema() order by table_name"));
            if (!rs.rows.isEmpty())
                throw DbError(QStringLiteral("O banco de dados %1 já contém tabelas (%2, ...); "
                                             "o capdb só cria as tabelas num banco vazio.")
                                  .arg(shown(target), rs.rows.first().first().toString()));
        }
    }
    ~NewDatabase() {
        m_conn.reset();
        if (!m_kept && !m_file.isEmpty()) {
            QFile::remove(m_file);
            for (const char* side : {"-journal", "-wal", "-shm"})
                QFile::remove(m_file + QLatin1String(side));
        }
    }
    NewDatabase(const NewDatabase&) = delete;
    NewDatabase& operator=(const NewDatabase&) = delete;

    Connection& conn() { return *m_conn; }
    void keep() { m_kept = true; }

private:
    QString m_file;
    bool m_kept = false;
    std::unique_ptr<Connection> m_conn;
};

} // namespace

namespace Capdb {

void init(const QString& target) {
    NewDatabase db(target);
    Schema::create(db.conn());
    db.keep();
}

Consistency::Counts demo(const QString& target, const QDate& today) {
    NewDatabase db(target);
    TransactionGuard tx(db.conn());
    Schema::create(db.conn());
    DemoData::fill(db.conn(), today);
    tx.commit();
    db.keep();
    return Consistency::counts(db.conn());
}

Consistency::Counts check(const QString& target) {
    exigeArquivo(target);
    Connection c(ConnectionName);
    c.setConnectionString(target);
    c.open();
    Consistency::check(c);
    return Consistency::counts(c);
}

QStringList atualiza(const QString& target) {
    exigeArquivo(target);
    Connection c(ConnectionName);
    c.setConnectionString(target);
    c.open();
    const QStringList done = Schema::atualiza(c);
    // What the steps made must be the whole schema of this version.
    Schema::verify(c);
    return done;
}

int feriados(const QString& target, int ano) {
    Connection c(ConnectionName);
    c.setConnectionString(target);
    c.open();
    Schema::verify(c);
    return Feriados::incluiAno(c, ano);
}

void copia(const QString& target, const QString& destino) {
    if (Connection::engineOf(target) == Engine::PostgreSQL)
        throw DbError(QStringLiteral("Um banco PostgreSQL é copiado com as ferramentas do próprio "
                                     "servidor: pg_dump -Fc -f %1 \"%2\" (e pg_restore para "
                                     "restaurar).")
                          .arg(destino, shown(target)));
    SqliteDirect::backup(target.trimmed(), destino, 30000);
    // The copy must open and pass the same check as the original.
    check(destino);
}

int verifica(const QString& arquivo, QTextStream& out) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    const VerificaArquivo::Resultado r = VerificaArquivo::verifica(f.readAll());
    for (const VerificaArquivo::Problema& p : r.problemas)
        out << p.descricao() << '\n';
    out << r.resumo();
    if (!r.ok())
        out << QStringLiteral(" %1 problema(s) encontrado(s).").arg(r.problemas.size());
    out << '\n';
    return r.ok() ? 0 : 1;
}

QString helpText() {
    return QStringLiteral(
        "Uso: capdb COMANDO CAMINHO [ARGUMENTO]\n"
        "\n"
        "Cria, confere e copia o banco de dados do Sistema de captura de cheques.\n"
        "\n"
        "CAMINHO é o mesmo valor da chave CAMINHO da seção [DB] do config.ini:\n"
        "  o caminho de um arquivo SQLite, ou\n"
        "  postgresql://usuario:senha@servidor:porta/banco para um banco PostgreSQL.\n"
        "\n"
        "Comandos:\n"
        "  init CAMINHO            cria um banco de dados vazio, com todas as tabelas\n"
        "  demo CAMINHO            cria um banco de dados com dados de demonstração:\n"
        "                          associados, códigos de movimento, departamentos,\n"
        "                          funcionários, feriados nacionais deste ano e do\n"
        "                          próximo, lotes e cheques\n"
        "  check CAMINHO           confere as tabelas e a consistência dos dados e\n"
        "                          mostra a versão do esquema do banco\n"
        "  atualiza CAMINHO        traz um banco de dados feito por uma versão anterior\n"
        "                          do programa para a versão atual do esquema, numa só\n"
        "                          transação; um banco já atualizado não é alterado\n"
        "  feriados CAMINHO ANO    inclui os feriados nacionais do ANO que faltam: os de\n"
        "                          dia fixo e os que mudam com a Páscoa (Carnaval,\n"
        "                          Sexta-feira da Paixão, Corpus Christi)\n"
        "  copia CAMINHO DESTINO   grava uma cópia consistente de um banco SQLite em\n"
        "                          DESTINO, mesmo com o programa em uso; nunca sobrescreve\n"
        "                          um arquivo (para PostgreSQL, use o pg_dump do servidor)\n"
        "  verifica ARQUIVO        confere um arquivo de depósito/custódia ou de pagamento\n"
        "                          de salários antes do envio ao banco: uma linha por\n"
        "                          problema, com o registro e as posições, e um resumo\n"
        "  --help                  mostra este texto\n"
        "\n"
        "init e demo nunca sobrescrevem um banco de dados: o arquivo SQLite não pode\n"
        "existir ainda; o banco PostgreSQL precisa existir e estar vazio (sem tabelas).\n"
        "\n"
        "Saída: 0 quando o comando deu certo; 1 quando falhou ou quando os dados têm\n"
        "problemas, com uma linha de explicação na saída de erros; 2 quando a linha de\n"
        "comando está errada.\n");
}

namespace {

// The commands and the arguments each takes after CAMINHO.
const QList<QPair<QString, QStringList>> Commands = {
    {QStringLiteral("init"), {}},
    {QStringLiteral("demo"), {}},
    {QStringLiteral("check"), {}},
    {QStringLiteral("atualiza"), {}},
    {QStringLiteral("feriados"), {QStringLiteral("ANO")}},
    {QStringLiteral("copia"), {QStringLiteral("DESTINO")}},
    {QStringLiteral("verifica"), {}},
};

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString command = args.value(0);
    int ano = 0;
    try {
        if (args.isEmpty())
            throw UsageError{QStringLiteral("falta o comando")};
        if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
            command == QLatin1String("help")) {
            out << helpText();
            out.flush();
            return 0;
        }
        const auto known = std::find_if(Commands.begin(), Commands.end(),
                                        [&](const auto& c) { return c.first == command; });
        if (known == Commands.end())
            throw UsageError{QStringLiteral("comando desconhecido: %1").arg(command)};
        if (args.size() < 2 || args[1].trimmed().isEmpty())
            throw UsageError{
                command == QLatin1String("verifica")
                    ? QStringLiteral("capdb verifica: falta o ARQUIVO")
                    : QStringLiteral("capdb %1: falta o CAMINHO do banco de dados").arg(command)};
        const QStringList& more = known->second;
        if (!more.isEmpty() && args.value(2).trimmed().isEmpty())
            throw UsageError{QStringLiteral("capdb %1: falta o %2").arg(command, more.value(0))};
        if (args.size() > 2 + more.size())
            throw UsageError{QStringLiteral("capdb %1: argumento a mais: %2")
                                 .arg(command, args.mid(2 + more.size()).join(QLatin1Char(' ')))};
        if (command == QLatin1String("feriados")) {
            bool ok = false;
            ano = args[2].trimmed().toInt(&ok);
            if (!ok || ano < 1900 || ano > 2199)
                throw UsageError{QStringLiteral("capdb feriados: ano inválido: %1 (de 1900 a 2199)")
                                     .arg(args[2])};
        }
    } catch (const UsageError& e) {
        const QString m = e.message.startsWith(QLatin1String("capdb"))
                              ? e.message
                              : QStringLiteral("capdb: ") + e.message;
        err << m << QStringLiteral(" (capdb --help explica os comandos).\n");
        err.flush();
        return 2;
    }

    const QString target = args[1];
    try {
        if (command == QLatin1String("init")) {
            init(target);
            out << QStringLiteral("Banco de dados criado em %1.\n").arg(shown(target));
        } else if (command == QLatin1String("demo")) {
            const auto counts = demo(target, QDate::currentDate());
            out << QStringLiteral("Banco de dados de demonstração criado em %1: %2.\n")
                       .arg(shown(target), Consistency::describe(counts));
        } else if (command == QLatin1String("atualiza")) {
            const QStringList done = atualiza(target);
            if (done.isEmpty())
                out << QStringLiteral("Banco de dados %1 já está na versão %2 do esquema; nada "
                                      "foi alterado.\n")
                           .arg(shown(target))
                           .arg(Schema::Versao);
            else
                out << QStringLiteral("Banco de dados %1 atualizado para a versão %2 do esquema:\n")
                           .arg(shown(target))
                           .arg(Schema::Versao)
                    << QStringLiteral("  ") << done.join(QStringLiteral("\n  ")) << '\n';
        } else if (command == QLatin1String("feriados")) {
            out << Feriados::descreveInclusao(feriados(target, ano)) << '\n';
        } else if (command == QLatin1String("verifica")) {
            const int status = verifica(args[1], out);
            out.flush();
            return status;
        } else if (command == QLatin1String("copia")) {
            copia(target, args[2].trimmed());
            out << QStringLiteral("Cópia de %1 gravada em %2 e conferida.\n")
                       .arg(shown(target), args[2].trimmed());
        } else {
            const auto counts = check(target);
            // The check refuses a database of any other version.
            out << QStringLiteral("Banco de dados %1 em ordem, versão %2 do esquema: %3.\n")
                       .arg(shown(target))
                       .arg(Schema::Versao)
                       .arg(Consistency::describe(counts));
        }
        out.flush();
        return 0;
    } catch (const DbError& e) {
        err << QStringLiteral("capdb %1: %2\n").arg(command, oneLine(e.message()));
        err.flush();
        return 1;
    }
}

} // namespace Capdb
