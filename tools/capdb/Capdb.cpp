#include "Capdb.h"

#include "DemoData.h"
#include "Planilha.h"
#include "bankformats/VerificaArquivo.h"
#include "core/Acesso.h"
#include "core/Auditoria.h"
#include "core/AuditoriaLeitura.h"
#include "core/CadeiaAuditoria.h"
#include "core/Feriados.h"
#include "core/PoliticaSenha.h"
#include "core/Schema.h"
#include "platform/data/DateCodec.h"
#include "platform/data/PgAddress.h"
#include "platform/data/SqliteDirect.h"
#include "platform/data/TransactionGuard.h"
#include "platform/files/IniFile.h"
#include "platform/files/RecordFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString ConnectionName = QStringLiteral("capdb");

struct UsageError {
    QString message;
};

// Why a file cannot be read, as the administrator reads it.
QString motivoLeitura(const QString& path) {
    const QFileInfo f(path);
    if (!f.exists())
        return QStringLiteral("o arquivo não existe");
    if (f.isDir())
        return QStringLiteral("é uma pasta, não um arquivo");
    if (!f.isReadable())
        return QStringLiteral("não há permissão de leitura");
    return QStringLiteral("erro de leitura no disco");
}

// An SQLite target names a database file that must be there; Connection would refuse it too,
// but less plainly, and would write a new database into an empty file.
void exigeArquivo(const QString& target) {
    if (Connection::engineOf(target) != Engine::SQLite)
        return;
    const QFileInfo f(target.trimmed());
    if (!f.exists())
        throw DbError(QStringLiteral("O arquivo %1 não existe.").arg(target.trimmed()));
    if (f.isDir())
        throw DbError(QStringLiteral("%1 é uma pasta, não um arquivo de banco de dados.")
                          .arg(target.trimmed()));
    if (f.size() == 0)
        throw DbError(QStringLiteral("O arquivo %1 está vazio: não é um banco de dados (um banco "
                                     "novo é criado com o capdb init).")
                          .arg(target.trimmed()));
}

// The target as it may be shown: a PostgreSQL password is masked.
QString shown(const QString& target) {
    if (Connection::engineOf(target) != Engine::PostgreSQL)
        return target.trimmed();
    return PgAddress::masked(target);
}

// The administrator's work reads and writes whole tables of years (checking every row, building an
// index over millions of cheques), far longer than any statement of the program's screens.
constexpr int StatementLimitMs = 15 * 60 * 1000;

// A connection to `target` as capdb's commands use it, not yet open.
std::unique_ptr<Connection> connectionTo(const QString& target) {
    auto c = std::make_unique<Connection>(ConnectionName);
    c->setConnectionString(target);
    c->setStatementTimeout(StatementLimitMs);
    return c;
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
        m_conn = connectionTo(target);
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

// CAMINHO as the program reads it from its config.ini; a relative SQLite path is taken from
// the folder of the config.ini, which is the program's own.
QString caminhoDoConfig(const QString& ini) {
    const DbError ilegivel(
        QStringLiteral("Não foi possível ler o arquivo %1: %2.").arg(ini, motivoLeitura(ini)));
    if (!QFileInfo(ini).isFile())
        throw ilegivel;
    QString caminho;
    try {
        caminho =
            IniFile::readString(ini, QStringLiteral("DB"), QStringLiteral("CAMINHO")).trimmed();
    } catch (const std::runtime_error&) {
        throw ilegivel;
    }
    if (caminho.isEmpty())
        throw DbError(QStringLiteral("O arquivo %1 não informa o CAMINHO do banco de dados (seção "
                                     "[DB]).")
                          .arg(ini));
    return Connection::targetIn(caminho, QFileInfo(ini).absolutePath());
}

const char* const Lados[] = {"-wal", "-shm", "-journal"};

// Whether a copy of the program has the SQLite file at `path` open. Every connection to a
// database in write-ahead logging holds a read lock on one byte of its -shm file (the one
// SQLite calls DMS, at offset 128) for as long as it is open. Asked with F_OFD_GETLK, which
// takes no lock, so nothing of another process's is disturbed.
bool emUso(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path + QLatin1String("-shm")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 128;
    fl.l_len = 1;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// One line of the standard input; on a terminal `pergunta` is shown first on `err` and what is
// typed is not echoed.
QString linhaSemEco(const QString& pergunta, QTextStream& err) {
    termios antes{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
        err << pergunta;
        err.flush();
        termios semEco = antes;
        semEco.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco);
    }
    // One stream for every line: a stream of its own would keep what it read ahead.
    static QTextStream in(stdin);
    const QString linha = in.readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
        err << '\n';
        err.flush();
    }
    return linha;
}

// The password for capdb usuario: two lines from `in` when given, else from the standard input
// (asked for without echo on a terminal), which must be the same.
QString senhaNova(QTextStream* in, QTextStream& err) {
    const auto linha = [&](const QString& pergunta) {
        return in ? in->readLine() : linhaSemEco(pergunta, err);
    };
    const QString senha = linha(QStringLiteral("Nova senha: "));
    if (!senha.isEmpty() && linha(QStringLiteral("Repita a nova senha: ")) != senha)
        throw DbError(
            QStringLiteral("as duas senhas digitadas não são iguais; nada foi alterado."));
    return senha;
}

[[noreturn]] void falhaDoSistema(const QString& texto, const QString& arquivo) {
    throw DbError(texto.arg(arquivo, QString::fromLocal8Bit(std::strerror(errno))));
}

// Desks upgrading one database at once take turns, each before it reads the version: the first
// upgrades, the others then find it current. On SQLite the upgrade's write transaction makes
// them; on PostgreSQL a lock of the session, gone when capdb ends.
void esperaOutraAtualizacao(Connection& c) {
    if (c.engine() == Engine::PostgreSQL)
        c.selectValue(QStringLiteral("select pg_advisory_lock(hashtext('capdb atualiza'))"));
}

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

Verificacao check(const QString& target) {
    exigeArquivo(target);
    const auto c = connectionTo(target);
    c->setReadOnly(true);
    c->open();
    Verificacao v;
    v.naoConferido = Consistency::check(*c);
    v.counts = Consistency::counts(*c);
    return v;
}

QStringList atualiza(const QString& target) {
    exigeArquivo(target);
    const auto c = connectionTo(target);
    // A desk waits for another's upgrade as long as a statement of the upgrade may run.
    c->setBusyTimeout(StatementLimitMs);
    c->open();
    esperaOutraAtualizacao(*c);
    const QStringList done = Schema::atualiza(*c);
    // What the steps made must be the whole schema of this version.
    Schema::verify(*c);
    return done;
}

bool usuario(const QString& target, const QString& login, const std::function<QString()>& senha) {
    exigeArquivo(target);
    const auto c = connectionTo(target);
    c->open();
    Schema::verify(*c);
    const QString nova = senha();
    if (nova.isEmpty())
        throw DbError(QStringLiteral("a senha está vazia; nada foi alterado."));
    if (const QString motivo = PoliticaSenha::motivoRecusa(nova, login); !motivo.isEmpty())
        throw DbError(motivo + QStringLiteral(" Nada foi alterado."));
    return Acesso::defineAdministrador(*c, login, nova);
}

int feriados(const QString& target, int ano) {
    const auto c = connectionTo(target);
    c->open();
    Schema::verify(*c);
    return Feriados::incluiAno(*c, ano);
}

void copia(const QString& target, const QString& destino) {
    if (Connection::engineOf(target) == Engine::PostgreSQL)
        throw DbError(QStringLiteral("Um banco PostgreSQL é copiado com as ferramentas do próprio "
                                     "servidor: pg_dump -Fc -f %1 \"%2\" (e pg_restore para "
                                     "restaurar).")
                          .arg(destino, shown(target)));
    exigeArquivo(target);
    // The folder is looked at first, so that the usual mistakes are told plainly.
    const QFileInfo pasta(QFileInfo(destino).absolutePath());
    const QString motivo = !pasta.exists()  ? QStringLiteral("a pasta %1 não existe")
                           : !pasta.isDir() ? QStringLiteral("%1 não é uma pasta")
                           : !pasta.isWritable()
                               ? QStringLiteral("não há permissão de gravação na pasta %1, ou "
                                                "ela está num disco somente de leitura")
                               : QString();
    if (!motivo.isEmpty())
        throw DbError(QStringLiteral("Não foi possível gravar a cópia em %1: %2.")
                          .arg(destino, motivo.arg(pasta.filePath())));
    SqliteDirect::backup(target.trimmed(), destino, 30000);
    // The copy must pass the same check as the original; one that does not is no backup, and
    // is not left where a second run would refuse to write over it.
    try {
        check(destino);
    } catch (const DbError& e) {
        QFile::remove(destino);
        throw DbError(
            QStringLiteral("A cópia não passou na conferência e foi apagada: %1").arg(e.message()));
    }
}

QString restaura(const QString& copia, const QString& destino) {
    if (Connection::engineOf(destino) == Engine::PostgreSQL)
        throw DbError(QStringLiteral("Um banco PostgreSQL é restaurado com as ferramentas do "
                                     "próprio servidor: pg_restore --no-owner -d \"%1\" %2")
                          .arg(shown(destino), copia));
    const QString alvo = QFileInfo(destino.trimmed()).absoluteFilePath();
    try {
        check(copia);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("A cópia %1 não passou na conferência; nada foi alterado: %2")
                          .arg(copia, e.message()));
    }
    if (emUso(alvo))
        throw DbError(QStringLiteral("O banco de dados %1 está aberto por uma cópia do programa. "
                                     "Feche o programa em todos os computadores e tente de novo.")
                          .arg(alvo));
    // The restored file takes the owner, group and mode of the file it replaces, so every desk
    // that opened that one opens this; a new one those of the folder, without execution.
    const QByteArray alvoC = QFile::encodeName(alvo);
    struct stat modelo {};
    const bool substitui = ::stat(alvoC.constData(), &modelo) == 0;
    if (!substitui) {
        if (::stat(QFile::encodeName(QFileInfo(alvo).absolutePath()).constData(), &modelo) != 0)
            falhaDoSistema(QStringLiteral("Não foi possível usar a pasta de %1: %2."), alvo);
        modelo.st_uid = ::geteuid();
        modelo.st_mode &= 0660;
    }
    const QString novo = alvo + QStringLiteral(".restaurando");
    QFile::remove(novo);
    SqliteDirect::backup(copia, novo, 30000);
    const QByteArray novoC = QFile::encodeName(novo);
    try {
        // Root keeps the owner; any other account can give only its own, and then its group.
        if (::chown(novoC.constData(), modelo.st_uid, modelo.st_gid) != 0 &&
            ::chown(novoC.constData(), uid_t(-1), modelo.st_gid) != 0)
            falhaDoSistema(QStringLiteral("Não foi possível dar a %1 o grupo do banco de dados: "
                                          "%2."),
                           novo);
        if (::chmod(novoC.constData(), modelo.st_mode & 07777) != 0)
            falhaDoSistema(QStringLiteral("Não foi possível dar a %1 as permissões do banco de "
                                          "dados: %2."),
                           novo);
        check(novo);
    } catch (...) {
        QFile::remove(novo);
        throw;
    }
    QString anterior;
    if (substitui) {
        anterior = alvo + QDateTime::currentDateTime().toString(
                              QStringLiteral("'.anterior-'yyyyMMdd-HHmmss"));
        for (const char* lado : Lados)
            if (QFileInfo::exists(alvo + QLatin1String(lado)) &&
                ::rename(QFile::encodeName(alvo + QLatin1String(lado)).constData(),
                         QFile::encodeName(anterior + QLatin1String(lado)).constData()) != 0)
                falhaDoSistema(QStringLiteral("Não foi possível guardar %1: %2."),
                               alvo + QLatin1String(lado));
        if (::rename(alvoC.constData(), QFile::encodeName(anterior).constData()) != 0)
            falhaDoSistema(QStringLiteral("Não foi possível guardar %1: %2."), alvo);
    }
    if (::rename(novoC.constData(), alvoC.constData()) != 0)
        falhaDoSistema(QStringLiteral("Não foi possível pôr a cópia no lugar de %1: %2."), alvo);
    return anterior;
}

namespace {

// The generations logged in the audit trail of `target` whose file had `resumo` for digest,
// one line each, oldest first: those whose entry lies before the chain's first break, which
// `ruptura` tells.
QStringList geracoes(const QString& target, const QString& resumo, QString& ruptura) {
    exigeArquivo(target);
    const auto c = connectionTo(target);
    c->setReadOnly(true);
    c->open();
    Schema::verify(*c);
    const CadeiaAuditoria::Resultado cadeia = CadeiaAuditoria::confere(*c);
    if (cadeia.ruptura)
        ruptura = cadeia.ruptura->texto();
    const qint64 limite = cadeia.ruptura ? cadeia.ruptura->numero : cadeia.cabeca.numero + 1;
    using Auditoria::Acao;
    const ResultSet rs = c->select(
        QStringLiteral("select a.dat_evento, a.idt_acao, a.dsc_objeto, u.nom_login, "
                       "u.nom_usuario, a.nom_estacao from auditoria a join usuario u on "
                       "u.cod_usuario = a.cod_usuario where a.dsc_resumo = ? and a.idt_acao in "
                       "(?, ?, ?) and a.cod_auditoria < ? order by a.dat_evento, a.cod_auditoria"),
        {resumo, Auditoria::codigo(Acao::ArquivoGerado),
         Auditoria::codigo(Acao::ArquivoReapresentado), Auditoria::codigo(Acao::ArquivoSalario),
         limite});
    QStringList linhas;
    for (const QVariantList& r : rs.rows) {
        const std::optional<Acao> acao = Auditoria::deCodigo(r[1].toString());
        linhas << QStringLiteral("%1 em %2 por %3 (%4) na estação %5: %6.")
                      .arg(acao ? Auditoria::descricao(*acao) : r[1].toString(),
                           DateCodec::fromDb(r[0]).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                           r[3].toString(), r[4].toString(), r[5].toString(), r[2].toString());
    }
    return linhas;
}

} // namespace

int verifica(const QString& arquivo, const QString& target, QTextStream& out) {
    QFile f(arquivo);
    if (QFileInfo(arquivo).isDir() || !f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                          .arg(arquivo, motivoLeitura(arquivo)));
    // A big file is looked at where it lies rather than copied into memory.
    const uchar* mapped = f.size() > 0 ? f.map(0, f.size()) : nullptr;
    const QByteArray conteudo =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), f.size())
               : f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DbError(QStringLiteral("Não foi possível ler o arquivo %1: %2.")
                          .arg(arquivo, motivoLeitura(arquivo)));
    const VerificaArquivo::Resultado r = VerificaArquivo::verifica(conteudo);
    // The database is asked before anything is written, so that a refusal is the only line.
    const QString resumo = RecordFile::digest(conteudo);
    QString ruptura;
    const QStringList geradoPor =
        target.isEmpty() ? QStringList() : geracoes(target, resumo, ruptura);
    for (const VerificaArquivo::Problema& p : r.problemas)
        out << p.descricao() << '\n';
    if (r.totalProblemas > r.problemas.size())
        out << QStringLiteral("(e mais %1 problema(s) não listados)")
                   .arg(r.totalProblemas - r.problemas.size())
            << '\n';
    out << r.resumo();
    if (!r.ok())
        out << QStringLiteral(" %1 problema(s) encontrado(s).").arg(r.totalProblemas);
    out << '\n';
    if (target.isEmpty())
        return r.ok() ? 0 : 1;
    out << QStringLiteral("SHA-256: %1\n").arg(resumo);
    if (!ruptura.isEmpty())
        out << ruptura << QStringLiteral(" Gerações registradas depois dela não são conferidas.\n");
    for (const QString& g : geradoPor)
        out << g << '\n';
    if (geradoPor.isEmpty())
        out << QStringLiteral("Nenhuma geração registrada na auditoria de %1 fez este arquivo: "
                              "ele não é um arquivo gerado por este banco de dados, ou foi "
                              "alterado depois de gerado.\n")
                   .arg(shown(target));
    return r.ok() && !geradoPor.isEmpty() && ruptura.isEmpty() ? 0 : 1;
}

namespace {

// A field as a spreadsheet reads it back whole: quoted, its quotes doubled, when it holds the
// separator, a quote or a line break. One that a spreadsheet would take for a formula (a name
// typed by an operator as "=HIPERLINK(...)") is led by an apostrophe, which makes it text.
QString campoCsv(QString s) {
    static const QString formula = QStringLiteral("=+-@\t\r");
    if (!s.isEmpty() && formula.contains(s.front()))
        s.prepend(QLatin1Char('\''));
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) &&
        !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return s;
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

void linhaCsv(QTextStream& out, const QStringList& campos) {
    QStringList l;
    for (const QString& c : campos)
        l << campoCsv(c);
    out << l.join(QLatin1Char(';')) << QStringLiteral("\r\n");
}

} // namespace

std::unique_ptr<Connection> abreLeitura(const QString& target) {
    exigeArquivo(target);
    auto c = connectionTo(target);
    c->setReadOnly(true);
    c->open();
    Schema::verify(*c);
    return c;
}

void escreveCabeca(const Connection& c, QTextStream& err) {
    // Kept by the auditor, the head shows later that nothing up to it was written again: the
    // entry of that number must still have that digest, on a chain capdb check finds whole.
    const CadeiaAuditoria::Cabeca cabeca = CadeiaAuditoria::cabeca(c);
    if (cabeca.numero == 0)
        err << QStringLiteral("Cabeça da cadeia da auditoria: nenhuma entrada.\n");
    else
        err << QStringLiteral("Cabeça da cadeia da auditoria: entrada %1 de %2, resumo %3.\n")
                   .arg(cabeca.numero)
                   .arg(cabeca.quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                        cabeca.resumo);
    err.flush();
}

int auditoria(const QString& target, const QDate& de, const QDate& ate, QTextStream& out,
              QTextStream& err) {
    const auto c = abreLeitura(target);
    AuditoriaLeitura::Filtro f;
    f.de = de;
    f.ate = ate;
    // The byte-order mark tells a spreadsheet that the text is UTF-8, not the Windows code page.
    out << QChar(0xFEFF);
    linhaCsv(out,
             {QStringLiteral("Data/hora"), QStringLiteral("Usuário"), QStringLiteral("Estação"),
              QStringLiteral("Ação"), QStringLiteral("Lote"), QStringLiteral("Objeto"),
              QStringLiteral("Detalhe"), QStringLiteral("Resumo SHA-256"),
              QStringLiteral("Entrada"), QStringLiteral("Cadeia")});
    // Read a page at a time: a year of a busy office is millions of entries.
    constexpr int Pagina = 5000;
    int total = 0;
    QList<AuditoriaLeitura::Entrada> p;
    do {
        p = AuditoriaLeitura::pagina(*c, f, AuditoriaLeitura::Ordem::MaisAntigas,
                                     p.isEmpty() ? nullptr : &p.last(), Pagina);
        for (const AuditoriaLeitura::Entrada& e : p)
            linhaCsv(out, {e.quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), e.login,
                           e.estacao, e.acao, e.lote, e.objeto, e.detalhe, e.resumo,
                           QString::number(e.codigo), e.cadeia});
        total += int(p.size());
    } while (p.size() == Pagina);
    out.flush();
    escreveCabeca(*c, err);
    return total;
}

QString helpText() {
    return QStringLiteral(
               "Uso: capdb [--config ARQUIVO] COMANDO [COPIA] CAMINHO [ARGUMENTO]\n"
               "\n"
               "Cria, confere e copia o banco de dados do Sistema de captura de cheques.\n"
               "\n"
               "CAMINHO é o mesmo valor da chave CAMINHO da seção [DB] do config.ini:\n"
               "  o caminho de um arquivo SQLite, ou\n"
               "  postgresql://usuario:senha@servidor:porta/banco para um banco PostgreSQL.\n"
               "Para que uma senha não apareça na lista de processos, deixe o CAMINHO de fora:\n"
               "  --config ARQUIVO        lê o CAMINHO do config.ini indicado (um caminho\n"
               "                          relativo parte da pasta desse config.ini), ou\n"
               "  CAPDB_CAMINHO           a variável de ambiente com o CAMINHO, usada quando\n"
               "                          a linha de comando não o traz.\n"
               "A senha do PostgreSQL também pode ficar fora do CAMINHO, no arquivo de senhas\n"
               "do libpq (~/.pgpass, com permissão 0600).\n"
               "\n"
               "Comandos:\n"
               "  init CAMINHO            cria um banco de dados vazio, com todas as tabelas\n"
               "  demo CAMINHO            cria um banco de dados com dados de demonstração:\n"
               "                          associados, códigos de movimento, departamentos,\n"
               "                          funcionários, feriados nacionais deste ano e do\n"
               "                          próximo, lotes e cheques\n"
               "  check CAMINHO           confere as páginas do banco (a verificação de\n"
               "                          integridade do SQLite; no PostgreSQL, a leitura de\n"
               "                          todos os registros e os índices inválidos, dizendo o\n"
               "                          que não conferiu), as tabelas e a consistência dos\n"
               "                          dados, e mostra a versão do esquema; só lê o banco\n"
               "  atualiza CAMINHO        traz um banco de dados feito por uma versão anterior\n"
               "                          do programa para a versão atual do esquema, numa só\n"
               "                          transação; um banco já atualizado não é alterado\n"
               "  feriados CAMINHO ANO    inclui os feriados nacionais do ANO que faltam: os de\n"
               "                          dia fixo e os que mudam com a Páscoa (Carnaval,\n"
               "                          Sexta-feira da Paixão, Corpus Christi)\n"
               "  copia CAMINHO DESTINO   grava uma cópia consistente de um banco SQLite em\n"
               "                          DESTINO, mesmo com o programa em uso; nunca sobrescreve\n"
               "                          um arquivo (para PostgreSQL, use o pg_dump do "
               "servidor);\n"
               "                          a cópia pode ser lida de um disco somente de leitura,\n"
               "                          e a que não passa na conferência é apagada\n"
               "  restaura COPIA CAMINHO  põe uma cópia feita com o copia no lugar do banco\n"
               "                          SQLite CAMINHO: confere a cópia, recusa enquanto o\n"
               "                          programa estiver com o banco aberto, guarda o banco\n"
               "                          substituído ao lado (CAMINHO.anterior-DATA-HORA) e dá\n"
               "                          ao restaurado o dono, o grupo e as permissões dele\n"
               "                          (para PostgreSQL, use o pg_restore do servidor)\n"
               "  usuario CAMINHO LOGIN   torna LOGIN um administrador ativo e desbloqueado,\n"
               "                          criando-o se não existir, com a senha lida da entrada\n"
               "                          (pedida duas vezes, sem eco, num terminal): para quando\n"
               "                          a senha de todos os administradores foi perdida\n"
               "  auditoria CAMINHO DE ATE [--xlsx ARQUIVO]\n"
               "                          escreve na saída as entradas da auditoria dos dias DE\n"
               "                          a ATE (dd/mm/aaaa, ambos inteiros), da mais antiga à\n"
               "                          mais nova, em CSV para planilha: UTF-8, campos\n"
               "                          separados por \";\", uma linha de títulos (para\n"
               "                          gravar num arquivo: > auditoria.csv); só lê o banco;\n"
               "                          com --xlsx ARQUIVO, grava a planilha ARQUIVO (.xlsx)\n"
               "                          em vez do CSV\n"
               "  planilha CAMINHO LISTAGEM DE ATE ARQUIVO\n"
               "                          grava em ARQUIVO (.xlsx) a listagem de todos os\n"
               "                          associados dos dias DE a ATE (dd/mm/aaaa, ambos\n"
               "                          inteiros), como o botão \"Planilha\" do programa;\n"
               "                          LISTAGEM é capturados (lotes abertos no período e\n"
               "                          não gerados), depositados (gerados no período),\n"
               "                          devolvidos (devolvidos ou reapresentados no\n"
               "                          período), auditoria (as entradas do período) ou\n"
               "                          funcionarios, esta sem período:\n"
               "                          planilha CAMINHO funcionarios ARQUIVO; só lê o banco\n"
               "  verifica ARQUIVO [CAMINHO]\n"
               "                          confere um arquivo de depósito/custódia ou de pagamento\n"
               "                          de salários antes do envio ao banco: uma linha por\n"
               "                          problema, com o registro e as posições (os %1\n"
               "                          primeiros, e quantos mais houver), e um resumo; com o\n"
               "                          CAMINHO (ou --config, ou CAPDB_CAMINHO), mostra também\n"
               "                          o SHA-256 do arquivo e qual geração registrada na\n"
               "                          auditoria desse banco o fez: quando, por quem e de\n"
               "                          qual estação (sai com 1 quando nenhuma o fez)\n"
               "  --help                  mostra este texto\n"
               "\n"
               "init e demo nunca sobrescrevem um banco de dados: o arquivo SQLite não pode\n"
               "existir ainda; o banco PostgreSQL precisa existir e estar vazio (sem tabelas).\n"
               "O arquivo SQLite criado só pode ser lido e gravado pelo dono e pelo grupo.\n"
               "\n"
               "Saída: 0 quando o comando deu certo; 1 quando falhou ou quando os dados têm\n"
               "problemas, com uma linha de explicação na saída de erros; 2 quando a linha de\n"
               "comando está errada.\n")
        .arg(VerificaArquivo::MaxListados);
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
    {QStringLiteral("restaura"), {QStringLiteral("DESTINO")}},
    {QStringLiteral("verifica"), {}},
    {QStringLiteral("usuario"), {QStringLiteral("LOGIN")}},
    {QStringLiteral("auditoria"), {QStringLiteral("DE"), QStringLiteral("ATE")}},
    {QStringLiteral("planilha"),
     {QStringLiteral("LISTAGEM"), QStringLiteral("DE"), QStringLiteral("ATE"),
      QStringLiteral("ARQUIVO")}},
};

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err, QTextStream* in) {
    QStringList a = args;
    QString config; // the config.ini that gives CAMINHO, from "--config ARQUIVO"
    if (a.value(0) == QLatin1String("--config")) {
        config = a.value(1).trimmed();
        a = a.mid(2);
    }
    const QString ambiente = qEnvironmentVariable("CAPDB_CAMINHO").trimmed();
    const QString command = a.value(0);
    bool deFora = false; // CAMINHO comes from the config.ini or the environment
    QStringList pos;     // what follows the command, CAMINHO first
    QStringList more;    // the arguments after CAMINHO
    QString xlsx;        // auditoria's spreadsheet, instead of the CSV
    int ano = 0;
    try {
        if (args.value(0) == QLatin1String("--config") && config.isEmpty())
            throw UsageError{QStringLiteral("--config: falta o ARQUIVO config.ini")};
        if (a.isEmpty())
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
        more = known->second;
        pos = a.mid(1);
        // auditoria --xlsx ARQUIVO writes the spreadsheet instead of the CSV.
        if (const qsizetype i = pos.indexOf(QStringLiteral("--xlsx"));
            i >= 0 && command == QLatin1String("auditoria")) {
            if (pos.value(i + 1).trimmed().isEmpty())
                throw UsageError{QStringLiteral("capdb auditoria: --xlsx: falta o ARQUIVO")};
            xlsx = pos[i + 1].trimmed();
            pos.remove(i, 2);
        }
        // The employees' listing has no period.
        if (command == QLatin1String("planilha") &&
            (pos.value(0) == QLatin1String("funcionarios") ||
             pos.value(1) == QLatin1String("funcionarios")))
            more = {QStringLiteral("LISTAGEM"), QStringLiteral("ARQUIVO")};
        // restaura names the copy first and the database it replaces (CAMINHO) second.
        if (command == QLatin1String("restaura") && pos.size() == 2)
            pos.swapItemsAt(0, 1);
        // The command line's CAMINHO wins over the environment's; with --config there is none.
        deFora = command != QLatin1String("verifica") &&
                 (!config.isEmpty() || (!ambiente.isEmpty() && pos.size() == more.size()));
        if (deFora)
            pos.prepend(QString());
        else if (pos.isEmpty() || pos[0].trimmed().isEmpty())
            throw UsageError{
                command == QLatin1String("verifica")
                    ? QStringLiteral("capdb verifica: falta o ARQUIVO")
                    : QStringLiteral("capdb %1: falta o CAMINHO do banco de dados").arg(command)};
        for (int i = 0; i < more.size(); ++i)
            if (pos.value(1 + i).trimmed().isEmpty())
                throw UsageError{QStringLiteral("capdb %1: falta o %2").arg(command, more[i])};
        // verifica may name, after the ARQUIVO, the database whose audit trail it searches.
        const qsizetype maximo = command == QLatin1String("verifica") ? 2 : 1 + more.size();
        if (pos.size() > maximo)
            throw UsageError{QStringLiteral("capdb %1: argumento a mais: %2")
                                 .arg(command, pos.mid(maximo).join(QLatin1Char(' ')))};
        if (command == QLatin1String("feriados")) {
            bool ok = false;
            ano = pos[1].trimmed().toInt(&ok);
            if (!ok || ano < 1900 || ano > 2199)
                throw UsageError{QStringLiteral("capdb feriados: ano inválido: %1 (de 1900 a 2199)")
                                     .arg(pos[1])};
        }
        if (command == QLatin1String("planilha") && !Capdb::listagens().contains(pos[1].trimmed()))
            throw UsageError{
                QStringLiteral("capdb planilha: listagem desconhecida: %1 (%2)")
                    .arg(pos[1].trimmed(), Capdb::listagens().join(QStringLiteral(", ")))};
        // The period, DE and ATE, of the audit trail and of the listings that have one.
        const qsizetype de = more.indexOf(QStringLiteral("DE")) + 1;
        if (de > 0) {
            for (qsizetype i = de; i <= de + 1; ++i)
                if (!DateCodec::fromText(pos[i].trimmed()).isValid())
                    throw UsageError{QStringLiteral("capdb %1: data inválida: %2 (dd/mm/aaaa)")
                                         .arg(command, pos[i])};
            if (DateCodec::fromText(pos[de].trimmed()) > DateCodec::fromText(pos[de + 1].trimmed()))
                throw UsageError{QStringLiteral("capdb %1: DE (%2) é posterior a ATE (%3)")
                                     .arg(command, pos[de].trimmed(), pos[de + 1].trimmed())};
        }
    } catch (const UsageError& e) {
        const QString m = e.message.startsWith(QLatin1String("capdb"))
                              ? e.message
                              : QStringLiteral("capdb: ") + e.message;
        err << m << QStringLiteral(" (capdb --help explica os comandos).\n");
        err.flush();
        return 2;
    }

    try {
        const QString target = !deFora             ? pos[0]
                               : !config.isEmpty() ? caminhoDoConfig(config)
                                                   : ambiente;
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
        } else if (command == QLatin1String("usuario")) {
            const QString login = pos[1].trimmed();
            if (login.size() >
                Schema::width(QStringLiteral("usuario"), QStringLiteral("nom_login")))
                throw DbError(QStringLiteral("o LOGIN tem mais de %1 caracteres.")
                                  .arg(Schema::width(QStringLiteral("usuario"),
                                                     QStringLiteral("nom_login"))));
            out << (usuario(target, login, [&] { return senhaNova(in, err); })
                        ? QStringLiteral("Administrador %1 criado em %2.\n")
                        : QStringLiteral("Administrador %1 ativo, desbloqueado e com a nova senha "
                                         "em %2.\n"))
                       .arg(login, shown(target));
        } else if (command == QLatin1String("auditoria") && xlsx.isEmpty()) {
            auditoria(target, DateCodec::fromText(pos[1].trimmed()),
                      DateCodec::fromText(pos[2].trimmed()), out, err);
        } else if (command == QLatin1String("auditoria") || command == QLatin1String("planilha")) {
            const bool deAuditoria = command == QLatin1String("auditoria");
            const QString listagem = deAuditoria ? QStringLiteral("auditoria") : pos[1].trimmed();
            const qsizetype de = more.indexOf(QStringLiteral("DE")) + 1;
            const QString arquivo = deAuditoria ? xlsx : pos.last().trimmed();
            const int linhas = planilha(
                target, listagem, de > 0 ? DateCodec::fromText(pos[de].trimmed()) : QDate(),
                de > 0 ? DateCodec::fromText(pos[de + 1].trimmed()) : QDate(), arquivo, err);
            out << QStringLiteral("Planilha de %1 gravada em %2: %3 linha(s).\n")
                       .arg(listagem, arquivo)
                       .arg(linhas);
        } else if (command == QLatin1String("feriados")) {
            out << Feriados::descreveInclusao(feriados(target, ano)) << '\n';
        } else if (command == QLatin1String("verifica")) {
            const QString banco = !pos.value(1).trimmed().isEmpty() ? pos[1].trimmed()
                                  : !config.isEmpty()               ? caminhoDoConfig(config)
                                                                    : ambiente;
            const int status = verifica(pos[0], banco, out);
            out.flush();
            return status;
        } else if (command == QLatin1String("copia")) {
            copia(target, pos[1].trimmed());
            out << QStringLiteral("Cópia de %1 gravada em %2 e conferida.\n")
                       .arg(shown(target), pos[1].trimmed());
        } else if (command == QLatin1String("restaura")) {
            const QString anterior = restaura(pos[1].trimmed(), target);
            out << QStringLiteral("Cópia %1 conferida e restaurada em %2.\n")
                       .arg(pos[1].trimmed(), shown(target));
            if (!anterior.isEmpty())
                out << QStringLiteral("O banco de dados que estava lá foi guardado em %1.\n")
                           .arg(anterior);
        } else {
            const Verificacao v = check(target);
            // The check refuses a database of any other version.
            out << QStringLiteral("Banco de dados %1 em ordem, versão %2 do esquema: %3.\n")
                       .arg(shown(target))
                       .arg(Schema::Versao)
                       .arg(Consistency::describe(v.counts));
            if (!v.naoConferido.isEmpty())
                out << QStringLiteral("Não conferido pelo capdb: %1.\n")
                           .arg(v.naoConferido.join(QStringLiteral("; ")));
        }
        out.flush();
        return 0;
    } catch (const OperatorError& e) {
        err << QStringLiteral("capdb %1: %2\n").arg(command, oneLine(e.message()));
        err.flush();
        return 1;
    }
}

} // namespace Capdb
