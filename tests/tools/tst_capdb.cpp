#include "Capdb.h"
#include "Consistency.h"
#include "Planilha.h"
#include "TestDb.h"
#include "bankformats/VerificaArquivo.h"
#include "core/Acesso.h"
#include "core/Alineas.h"
#include "core/Auditoria.h"
#include "core/Schema.h"
#include "platform/data/DateCodec.h"
#include "platform/data/Money.h"
#include "platform/data/TransactionGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

// The day the demo data is made for in these tests.
const QDate Today(2024, 6, 14);

// Where capdb may create a database: a path not yet taken on SQLite, a new empty database on
// PostgreSQL.
class Target {
public:
    explicit Target(Engine e) {
        if (e == Engine::PostgreSQL) {
            m_pg = std::make_unique<TestDb>(e, false);
            m_path = m_pg->target();
        } else {
            m_path = m_dir.filePath(QStringLiteral("cap.db"));
        }
    }
    QString path() const { return m_path; }
    // A connection of the test's own, opened on first use.
    Connection& conn() {
        if (!m_conn) {
            static int n = 0;
            m_conn = std::make_unique<Connection>(QStringLiteral("tst_capdb_%1").arg(++n));
            m_conn->setConnectionString(m_path);
            m_conn->open();
        }
        return *m_conn;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestDb> m_pg;
    QString m_path;
    std::unique_ptr<Connection> m_conn;
};

struct Run {
    int status;
    QString out;
    QString err;
};

// `input`: what the standard input holds.
Run capdb(const QStringList& args, QString input = {}) {
    Run r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    QTextStream in(&input);
    r.status = Capdb::run(args, out, err, &in);
    return r;
}

// Every row of every table, as text, so that two databases can be compared.
QStringList dump(Connection& c, const QStringList& tables = Schema::tableNames()) {
    QStringList out;
    for (const QString& t : tables) {
        const QStringList cols = Schema::columnNames(t);
        const ResultSet rs = c.select(QStringLiteral("select %1 from %2 order by %3")
                                          .arg(cols.join(QStringLiteral(", ")), t, cols.first()));
        for (const QVariantList& row : rs.rows) {
            QStringList fields;
            for (int i = 0; i < row.size(); ++i) {
                const QVariant& v = row[i];
                if (cols[i].startsWith(QLatin1String("dat_")))
                    fields << DateCodec::toSql(DateCodec::fromDb(v));
                else if (cols[i].startsWith(QLatin1String("ind_")))
                    fields << (v.isNull() ? QString() : v.toBool() ? "1" : "0");
                else
                    fields << (v.isNull() ? QString() : v.toString());
            }
            out << t + QLatin1Char('|') + fields.join(QLatin1Char('|'));
        }
    }
    return out;
}

int count(Connection& c, const QString& sql, const QVariantList& params = {}) {
    return c.selectValue(sql, params).toInt();
}

} // namespace

class TestCapdb : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { m_demos.clear(); }
    void commandLine_data();
    void commandLine();
    void refusesExisting_data();
    void refusesExisting();
    void refusesExistingFile();
    void demoShape_data() { TestDb::addEngineRows(); }
    void demoShape();
    void demoHolidays();
    void checkFindsFaults_data();
    void checkFindsFaults();
    void checkFindsOrphans_data();
    void checkFindsOrphans();
    void checkCommandOnBrokenLine_data() { TestDb::addEngineRows(); }
    void checkCommandOnBrokenLine();
    void feriadosCommand_data() { TestDb::addEngineRows(); }
    void feriadosCommand();
    void damagedPage_data();
    void damagedPage();
    void copiaWhileWritten();
    void copiaOfPostgresql();
    void restaura_data();
    void restaura();
    void verificaCommand();
    void verificaNaAuditoria_data() { TestDb::addEngineRows(); }
    void verificaNaAuditoria();
    void atualizaCommand_data();
    void atualizaCommand();
    void atualizaRefused_data();
    void atualizaRefused();
    void usuarioCommand_data();
    void usuarioCommand();
    void auditoriaCommand_data() { TestDb::addEngineRows(); }
    void auditoriaCommand();

private:
    // A demo database per engine, shared by the cases that only read it or that damage it
    // inside a transaction they roll back.
    Target& demo(Engine e) {
        auto& t = m_demos[e];
        if (!t) {
            t = std::make_unique<Target>(e);
            Capdb::demo(t->path(), Today);
        }
        return *t;
    }
    std::map<Engine, std::unique_ptr<Target>> m_demos;
};

void TestCapdb::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // the one line on standard error, or how it starts

    const QString help = QStringLiteral(" (capdb --help explica os comandos).");
    QTest::newRow("no command") << QStringList() << 2 << "capdb: falta o comando" + help;
    QTest::newRow("unknown command")
        << QStringList{"apagar", "@dir/x.db"} << 2 << "capdb: comando desconhecido: apagar" + help;
    QTest::newRow("init without path")
        << QStringList{"init"} << 2 << "capdb init: falta o CAMINHO do banco de dados" + help;
    QTest::newRow("demo with a blank path")
        << QStringList{"demo", "  "} << 2 << "capdb demo: falta o CAMINHO do banco de dados" + help;
    QTest::newRow("check with two paths") << QStringList{"check", "@dir/a.db", "@dir/b.db"} << 2
                                          << "capdb check: argumento a mais: @dir/b.db" + help;
    QTest::newRow("help") << QStringList{"--help"} << 0 << "";
    QTest::newRow("feriados without a year")
        << QStringList{"feriados", "@dir/x.db"} << 2 << "capdb feriados: falta o ANO" + help;
    QTest::newRow("feriados with a word for a year")
        << QStringList{"feriados", "@dir/x.db", "dois mil"} << 2
        << "capdb feriados: ano inválido: dois mil (de 1900 a 2199)" + help;
    QTest::newRow("usuario without a login")
        << QStringList{"usuario", "@dir/x.db"} << 2 << "capdb usuario: falta o LOGIN" + help;
    QTest::newRow("usuario of a missing file")
        << QStringList{"usuario", "@dir/nada.db", "ana"} << 1
        << "capdb usuario: O arquivo @dir/nada.db não existe.";
    QTest::newRow("auditoria without its last day")
        << QStringList{"auditoria", "@dir/x.db", "01/03/2026"} << 2
        << "capdb auditoria: falta o ATE" + help;
    QTest::newRow("auditoria of an impossible day")
        << QStringList{"auditoria", "@dir/x.db", "31/02/2026", "31/03/2026"} << 2
        << "capdb auditoria: data inválida: 31/02/2026 (dd/mm/aaaa)" + help;
    QTest::newRow("auditoria of a period backwards")
        << QStringList{"auditoria", "@dir/x.db", "31/03/2026", "01/03/2026"} << 2
        << "capdb auditoria: DE (31/03/2026) é posterior a ATE (01/03/2026)" + help;
    QTest::newRow("auditoria --xlsx without its file")
        << QStringList{"auditoria", "@dir/x.db", "01/03/2026", "31/03/2026", "--xlsx"} << 2
        << "capdb auditoria: --xlsx: falta o ARQUIVO" + help;
    QTest::newRow("planilha of an unknown listing")
        << QStringList{"planilha",   "@dir/x.db",  "cheques",
                       "01/03/2026", "31/03/2026", "@dir/a.xlsx"}
        << 2
        << "capdb planilha: listagem desconhecida: cheques (capturados, depositados, devolvidos, "
           "funcionarios, auditoria)" +
               help;
    QTest::newRow("planilha without its file")
        << QStringList{"planilha", "@dir/x.db", "depositados", "01/03/2026", "31/03/2026"} << 2
        << "capdb planilha: falta o ARQUIVO" + help;
    QTest::newRow("planilha of an impossible day")
        << QStringList{"planilha",   "@dir/x.db",  "devolvidos",
                       "01/03/2026", "32/03/2026", "@dir/a.xlsx"}
        << 2 << "capdb planilha: data inválida: 32/03/2026 (dd/mm/aaaa)" + help;
    QTest::newRow("planilha of the employees, which have no period")
        << QStringList{"planilha",   "@dir/x.db",  "funcionarios",
                       "01/03/2026", "31/03/2026", "@dir/a.xlsx"}
        << 2 << "capdb planilha: argumento a mais: 31/03/2026 @dir/a.xlsx" + help;
    QTest::newRow("verifica without a file")
        << QStringList{"verifica"} << 2 << "capdb verifica: falta o ARQUIVO" + help;
    QTest::newRow("verifica of a missing file")
        << QStringList{"verifica", "@dir/nada.txt"} << 1
        << "capdb verifica: Não foi possível ler o arquivo @dir/nada.txt:";
    QTest::newRow("copia without a destination")
        << QStringList{"copia", "@dir/x.db"} << 2 << "capdb copia: falta o DESTINO" + help;
    QTest::newRow("copia of a missing file")
        << QStringList{"copia", "@dir/nada.db", "@dir/c.db"} << 1
        << "capdb copia: O arquivo @dir/nada.db não existe.";
    QTest::newRow("copia over an existing file")
        << QStringList{"copia", "@dir/texto.db", "@dir/texto.db"} << 1
        << "capdb copia: @dir/texto.db já existe; a cópia nunca sobrescreve um arquivo.";
    QTest::newRow("check of a missing file") << QStringList{"check", "@dir/nada.db"} << 1
                                             << "capdb check: O arquivo @dir/nada.db não existe.";
    QTest::newRow("init in a missing folder")
        << QStringList{"init", "@dir/nada/x.db"} << 1
        << "capdb init: Não foi possível criar o arquivo @dir/nada/x.db:";
    QTest::newRow("check of a file that is not a database")
        << QStringList{"check", "@dir/texto.db"} << 1 << "capdb check: ";
    QTest::newRow("check of an empty file, which it leaves empty")
        << QStringList{"check", "@dir/vazio.db"} << 1
        << "capdb check: O arquivo @dir/vazio.db está vazio: não é um banco de dados (um banco "
           "novo é criado com o capdb init).";
    QTest::newRow("verifica of a folder")
        << QStringList{"verifica", "@dir"} << 1
        << "capdb verifica: Não foi possível ler o arquivo @dir: é uma pasta, não um arquivo.";
    QTest::newRow("copia into a missing folder")
        << QStringList{"copia", "@dir/texto.db", "@dir/nada/c.db"} << 1
        << "capdb copia: Não foi possível gravar a cópia em @dir/nada/c.db: a pasta @dir/nada "
           "não existe.";
    // CAMINHO, with a password in it, need not be seen among the processes.
    QTest::newRow("CAMINHO from a config.ini, relative to its folder")
        << QStringList{"--config", "@dir/config.ini", "check"} << 1
        << "capdb check: O arquivo @dir/nada.db não existe.";
    QTest::newRow("CAMINHO from the environment")
        << QStringList{"CAPDB_CAMINHO=@dir/nada.db", "check"} << 1
        << "capdb check: O arquivo @dir/nada.db não existe.";
    QTest::newRow("CAMINHO from a config.ini and the command line")
        << QStringList{"--config", "@dir/config.ini", "check", "@dir/a.db"} << 2
        << "capdb check: argumento a mais: @dir/a.db" + help;
}

// Through the real executable: its exit status and what it writes.
void TestCapdb::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& content) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write("texto.db", QByteArray(4096, 'x'));
    write("vazio.db", {});
    write("config.ini", "[DB]\r\nCAMINHO=nada.db\r\n");
    for (QString& a : args)
        a.replace(QLatin1String("@dir"), dir.path());
    error.replace(QLatin1String("@dir"), dir.path());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CAPDB_CAMINHO"));
    if (args.value(0).startsWith(QLatin1String("CAPDB_CAMINHO=")))
        env.insert(QStringLiteral("CAPDB_CAMINHO"), args.takeFirst().section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CAPDB_EXE), args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), status);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (status == 0) {
        QCOMPARE(err, QString());
        QVERIFY(out.contains(QLatin1String("init CAMINHO")));
        QVERIFY(out.contains(QLatin1String("check CAMINHO")));
        QVERIFY(out.contains(QLatin1String("feriados CAMINHO ANO")));
        QVERIFY(out.contains(QLatin1String("copia CAMINHO DESTINO")));
    } else {
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY(err.endsWith(QLatin1Char('\n')));
        QCOMPARE(err.trimmed().left(error.size()), error);
        QCOMPARE(out, QString());
    }
    // A failed init or copy leaves nothing behind.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nada"))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             (QStringList{"config.ini", "texto.db", "vazio.db"}));
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("vazio.db"))).size(), 0);
}

void TestCapdb::refusesExisting_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    for (Engine e : TestDb::engines())
        for (const auto& [first, second] : {std::pair{"init", "demo"}, {"demo", "init"}})
            QTest::newRow(qPrintable(
                QStringLiteral("%1: %2 then %3").arg(TestDb::engineName(e), first, second)))
                << e << QString(first) << QString(second);
}

void TestCapdb::refusesExisting() {
    QFETCH(Engine, engine);
    QFETCH(QString, first);
    QFETCH(QString, second);

    Target t(engine);
    ::umask(022); // the usual one, under which a new file is readable by every account
    const Run created = capdb({first, t.path()});
    QCOMPARE(created.status, 0);
    QCOMPARE(created.err, QString());
    // Taxpayer numbers and salaries are no business of the machine's other accounts.
    struct stat st;
    if (engine == Engine::SQLite && ::stat(QFile::encodeName(t.path()).constData(), &st) == 0)
        QCOMPARE(st.st_mode & 0777, 0660u);
    Schema::verify(t.conn());
    const QStringList before = dump(t.conn());
    // init fills only the reasons, the version and the administrator.
    QCOMPARE(before.filter(QRegularExpression("^(alinea|versao_esquema|usuario)\\|")).size() ==
                 before.size(),
             first == QLatin1String("init"));

    const Run again = capdb({second, t.path()});
    QCOMPARE(again.status, 1);
    QCOMPARE(again.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(again.err.contains(engine == Engine::SQLite ? "já existe" : "já contém tabelas"),
             qPrintable(again.err));
    QCOMPARE(dump(t.conn()), before);
    QCOMPARE(capdb({"check", t.path()}).status, 0);
}

// Any file at the path is refused as it is, database or not.
void TestCapdb::refusesExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vazio.db"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const Run r = capdb({"init", path});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err, QStringLiteral("capdb init: %1 já existe; o capdb não sobrescreve um banco "
                                   "de dados.\n")
                        .arg(path));
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestCapdb::demoShape() {
    QFETCH(Engine, engine);
    Connection& c = demo(engine).conn();
    const Run checked = capdb({"check", demo(engine).path()});
    QCOMPARE(checked.status, 0);
    // PostgreSQL's checks of index pages need an extension only a superuser installs.
    QCOMPARE(checked.out.contains(
                 QStringLiteral("\nNão conferido pelo capdb: a estrutura interna dos índices")),
             engine == Engine::PostgreSQL);

    // The same day gives the same data, whichever engine keeps it.
    // (but for how each keeps the administrator's password: a hash, or on the server).
    if (engine != Engine::SQLite) {
        const auto semSenha = [](QStringList rows) {
            static const QRegularExpression senha(
                QStringLiteral("^(usuario(?:\\|[^|]*){5}\\|)[^|]*"));
            return rows.replaceInStrings(senha, QStringLiteral("\\1"));
        };
        QCOMPARE(semSenha(dump(c)), semSenha(dump(demo(Engine::SQLite).conn())));
    }

    QVERIFY(count(c, "select count(*) from associado where idt_tpo_associado = 'F'") > 0);
    QVERIFY(count(c, "select count(*) from associado where idt_tpo_associado = 'J'") > 0);
    QCOMPARE(count(c, "select count(distinct idt_dst_mov_bancoob) from associado"), 6);
    QVERIFY(count(c, "select count(*) from funcionario where dat_demissao is not null") > 0);
    QVERIFY(count(c, "select count(*) from funcionario where vlr_salario = 0") > 0);
    // An employee's department and movement code are those of the employee's member.
    QCOMPARE(count(c, "select count(*) from funcionario f join departamento d on "
                      "d.cod_departamento = f.cod_departamento "
                      "where d.cod_associado <> f.cod_associado"),
             0);
    QCOMPARE(count(c, "select count(*) from funcionario f join movimento m on "
                      "m.cod_movimento = f.cod_movimento where m.cod_associado <> f.cod_associado"),
             0);

    // Lots numbered 1..N in the order of their dates, in every state.
    const ResultSet lots =
        c.select(QStringLiteral("select num_lote, dat_lote from lote_cheque order by dat_lote"));
    for (int i = 0; i < lots.rows.size(); ++i)
        QCOMPARE(lots.rows[i][0].toString(), QString::number(i + 1));
    const QVariantList yes{true}, no{false};
    QVERIFY(count(c, "select count(*) from lote_cheque where ind_gerado = ?", yes) > 0);
    QVERIFY(count(c,
                  "select count(*) from lote_cheque l where ind_gerado = ? and not exists "
                  "(select 1 from cheque c where c.cod_lote = l.cod_lote)",
                  no) > 0);
    QVERIFY(count(c,
                  "select count(*) from lote_cheque l where ind_gerado = ? and exists "
                  "(select 1 from cheque c where c.cod_lote = l.cod_lote "
                  "and dat_deposito is null)",
                  no) > 0);
    // Released for regeneration: not generated, its cheques keep their "data boa".
    QVERIFY(count(c,
                  "select count(*) from lote_cheque l where ind_gerado = ? and exists "
                  "(select 1 from cheque c where c.cod_lote = l.cod_lote "
                  "and dat_deposito is not null)",
                  no) > 0);

    // Cheques at every step of their life.
    QVERIFY(count(c,
                  "select count(*) from cheque where ind_devolvido = ? "
                  "and dat_reapresentacao is null",
                  yes) > 0);
    QVERIFY(count(c,
                  "select count(*) from cheque where ind_devolvido = ? and "
                  "dat_reapresentacao is not null and dat_2reapresentacao is null",
                  no) > 0);
    QVERIFY(count(c,
                  "select count(*) from cheque where ind_devolvido = ? "
                  "and dat_reapresentacao is not null",
                  yes) > 0);
    QVERIFY(count(c, "select count(*) from cheque where dat_2reapresentacao is not null") > 0);

    // Dates in the order events happen, none after the day the data was made for. The return
    // date is the latest return: after the first re-presentation when the cheque came back.
    const ResultSet rs = c.select(
        QStringLiteral("select l.dat_lote, c.dat_deposito, c.dat_devolucao, c.dat_reapresentacao, "
                       "c.dat_2reapresentacao, c.ind_devolvido from cheque c "
                       "join lote_cheque l on l.cod_lote = c.cod_lote"));
    for (const QVariantList& r : rs.rows) {
        const auto at = [&](int i) { return DateCodec::fromDb(r[i]); };
        const bool cameBack = at(4).isValid() || (at(3).isValid() && r[5].toBool());
        QList<QDateTime> events{QDateTime(at(0).date(), QTime(0, 0)), at(1)};
        events << (cameBack ? QList{at(3), at(2), at(4)} : QList{at(2), at(3)});
        events.removeAll(QDateTime());
        events << QDateTime(Today, QTime(0, 0));
        for (int i = 1; i < events.size(); ++i)
            QVERIFY(events[i - 1] <= events[i]);
    }

    // Amounts are exact whole cents.
    QCOMPARE(count(c, "select count(*) from cheque where vlr_cheque % 100 <> 0"), 0);
}

void TestCapdb::demoHolidays() {
    Connection& c = demo(Engine::SQLite).conn();
    QStringList got;
    for (const QVariantList& r :
         c.select(QStringLiteral("select dat_feriado, ind_dia_fixo from feriado")).rows)
        got << DateCodec::fromDb(r[0]).date().toString(Qt::ISODate) +
                   (r[1].toBool() ? " fixo" : "");
    got.sort();
    const QStringList expected = {
        "2024-01-01 fixo", "2024-02-12",      "2024-02-13",      "2024-03-29",
        "2024-04-21 fixo", "2024-05-01 fixo", "2024-05-30",      "2024-09-07 fixo",
        "2024-10-12 fixo", "2024-11-02 fixo", "2024-11-15 fixo", "2024-11-20 fixo",
        "2024-12-25 fixo", "2025-03-03",      "2025-03-04",      "2025-04-18",
        "2025-06-19",
    };
    QCOMPARE(got, expected);
}

void TestCapdb::checkFindsFaults_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("message"); // how the one-line message starts

    const QString firstCheque = QStringLiteral("cod_cheque = 1");
    const QString flip = QStringLiteral("update cheque set %1 = case %1 when '0' then '1' "
                                        "else '0' end where cod_cheque = 1");
    // A cheque of lot 5, which was generated and whose cheques were never returned.
    const QString chequeOfLot5 =
        QStringLiteral("cod_cheque = (select min(cod_cheque) from cheque where cod_lote = "
                       "(select cod_lote from lote_cheque where num_lote = '5'))");
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e) + QStringLiteral(": ");
        const auto row = [&](const char* name, const QString& damage, const QVariantList& params,
                             const QString& message) {
            QTest::newRow(qPrintable(n + name)) << e << damage << params << message;
        };
        row("DV3 wrong", flip.arg("num_dv3"), {}, "Cheque 1 do lote 1: linha CMC-7 ");
        row("account group short", "update cheque set num_conta = '123456789' where " + firstCheque,
            {}, "Cheque 1 do lote 1: linha CMC-7 \"");
        row("zero value", "update cheque set vlr_cheque = 0 where " + firstCheque, {},
            "Cheque 1 do lote 1: valor zero.");
        row("data boa other than the generation date",
            "update cheque set dat_deposito = ? where " + firstCheque, {QDate(2024, 1, 2)},
            "Cheque 1 do lote 1: data boa 02/01/2024 00:00:00 diferente da data de geração");
        row("generated lot without its date",
            "update lote_cheque set dat_gerado = null where num_lote = '1'", {},
            "Lote 1: gerado, mas sem data de geração.");
        row("generation date with a time of day",
            "update lote_cheque set dat_gerado = ? where num_lote = '1'",
            {QDateTime(QDate(2024, 2, 1), QTime(10, 30))},
            "Lote 1: data de geração 01/02/2024 10:30:00 com hora do dia.");
        row("open lot with a generation date",
            "update lote_cheque set dat_gerado = ? where num_lote = '14'", {QDate(2024, 6, 14)},
            "Lote 14: não gerado, mas com data de geração 14/06/2024 00:00:00.");
        row("returned cheque in an open lot",
            "update cheque set ind_devolvido = ?, dat_devolucao = ? where cod_lote = "
            "(select cod_lote from lote_cheque where num_lote = '13')",
            {true, QDate(2024, 6, 13)},
            "Cheque 83 do lote 13: lote não gerado, mas o cheque consta como devolvido ou "
            "reapresentado.");
        row("returned without a return date",
            "update cheque set ind_devolvido = ? where " + chequeOfLot5, {true},
            "Cheque 35 do lote 5: devolvido sem data de devolução.");
        row("second re-presentation without the first",
            "update cheque set dat_reapresentacao = null where dat_2reapresentacao is not null", {},
            "Cheque 1 do lote 1: segunda reapresentação sem a primeira.");
        row("returned after the second re-presentation",
            "update cheque set ind_devolvido = ? where dat_2reapresentacao is not null", {true},
            "Cheque 1 do lote 1: devolvido depois da segunda reapresentação.");
        row("lot number with a leading zero",
            "update lote_cheque set num_lote = '007' where num_lote = '7'", {},
            "Lote de código 7: número \"007\" não é um número inteiro positivo");
        row("member with a wrong CPF",
            "update associado set num_cgc_cpf = '12345678901' where idt_tpo_associado = 'F'", {},
            "Associado 5: Cnpj/Cpf \"12345678901\" inválido.");
        row("member with an unknown destination",
            "update associado set idt_dst_mov_bancoob = '05' where cod_associado = 2", {},
            "Associado 2: destino do movimento \"05\" inválido.");
        // Eleven zeros have matching check digits, but the screens refuse them.
        row("employee with a CPF of zeros",
            "update funcionario set num_cpf = '00000000000' where cod_funcionario = 3", {},
            "Funcionário 3: Cpf \"00000000000\" inválido.");
        row("employee with a CPF of ones",
            "update funcionario set num_cpf = '11111111111' where cod_funcionario = 3", {},
            "Funcionário 3: Cpf \"11111111111\" inválido.");
        if (e == Engine::PostgreSQL)
            row("index left invalid by a build cut short",
                "update pg_index set indisvalid = false where indexrelid = "
                "'ix_cheque_lote'::regclass",
                {},
                "Índice ix_cheque_lote inválido no banco de dados: recrie-o com REINDEX INDEX "
                "ix_cheque_lote.");
        row("column missing", "alter table cheque drop column dat_deposito", {},
            "Coluna cheque.dat_deposito não encontrada no banco de dados.");

        // The audit trail's tampering, by whoever can write the file or owns the tables. Its
        // entries @e1 to @e3 are written by the program first; "@sem gatilhos" and "@com
        // gatilhos" take the triggers off and put them back as they were.
        const bool pg = e == Engine::PostgreSQL;
        const QString rompida = QStringLiteral("A cadeia da auditoria está rompida na entrada ");
        const QString naoConfere =
            QStringLiteral("*: o resumo gravado não confere com a entrada e a anterior (entrada "
                           "alterada, incluída, removida ou renumerada).");
        const QString forjada =
            QStringLiteral("insert into auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, "
                           "dsc_resumo) values ('2024-01-02 10:00:00', 1, 'mesa', "
                           "'arquivo_gerado', '%1')")
                .arg(QString(64, QLatin1Char('f')));
        row("audit: chain written by the program, untouched", "", {}, "");
        row("audit: entry changed with the triggers off",
            "@sem gatilhos;\nupdate auditoria set dsc_detalhe = 'R$ 1,00' where cod_auditoria = "
            "@e2;\n@com gatilhos",
            {}, rompida + "@e2, de " + naoConfere);
        row("audit: entry removed with the triggers off",
            "@sem gatilhos;\ndelete from auditoria where cod_auditoria = @e2;\n@com gatilhos", {},
            rompida + "@e3, de " + (pg ? naoConfere : "*: falta a entrada @e2."));
        row("audit: forged entry with a file's digest",
            "@sem gatilhos;\n" + forjada + ";\n@com gatilhos", {},
            rompida + "*: a entrada não tem o resumo da cadeia.");
        row("audit: entry removed and the rest renumbered",
            "@sem gatilhos;\ndelete from auditoria where cod_auditoria = @e2;\nupdate auditoria "
            "set "
            "cod_auditoria = cod_auditoria - 1 where cod_auditoria = @e3;\n" +
                QString(pg ? ""
                           : "update sqlite_sequence set seq = seq - 1 where name = "
                             "'auditoria';\n") +
                "@com gatilhos",
            {}, rompida + "@e2, de " + naoConfere);
        row("audit: triggers dropped",
            "drop trigger tg_auditoria_sem_alteracao" + QString(pg ? " on auditoria" : ""), {},
            "Gatilho tg_auditoria_sem_alteracao não encontrado no banco de dados.");
        if (pg) {
            row("audit: trigger disabled",
                "alter table auditoria disable trigger tg_auditoria_sem_alteracao", {},
                "Gatilho tg_auditoria_sem_alteracao desligado no banco de dados.");
            row("audit: refusal that does nothing",
                "create or replace function fn_auditoria_somente_inclusao() returns trigger "
                "language plpgsql as 'BEGIN RETURN NEW; END'",
                {},
                "Função fn_auditoria_somente_inclusao do banco de dados difere do esquema deste "
                "programa.");
            row("audit: chain computed otherwise",
                "create or replace function fn_auditoria_cadeia() returns trigger "
                "language plpgsql as 'BEGIN RETURN NEW; END'",
                {},
                "Função fn_auditoria_cadeia do banco de dados difere do esquema deste programa.");
            // Of the same name and function, but on another event: only trying finds it.
            row("audit: refusal trigger on inserts",
                "drop trigger tg_auditoria_sem_alteracao on auditoria;\ncreate trigger "
                "tg_auditoria_sem_alteracao after insert on auditoria for each row execute "
                "procedure fn_auditoria_somente_inclusao()",
                {},
                "A auditoria aceitou a alteração de uma entrada: os gatilhos que a protegem não "
                "funcionam.");
        } else {
            row("audit: refusal trigger that never fires",
                "drop trigger tg_auditoria_sem_exclusao;\ncreate trigger tg_auditoria_sem_exclusao "
                "before delete on auditoria when 0 begin select raise(abort, 'x'); end",
                {},
                "Gatilho tg_auditoria_sem_exclusao do banco de dados difere do esquema deste "
                "programa.");
            // What sqlite3 -cmd ".dbconfig enable_trigger off" can do to the file.
            row("audit: emptied with the triggers off",
                "@sem gatilhos;\ndelete from auditoria;\n@com gatilhos", {},
                rompida + "@e1: faltam as entradas de @e1 a @e3, as últimas que o banco de dados "
                          "numerou.");
        }
    }
}

void TestCapdb::checkFindsFaults() {
    QFETCH(Engine, engine);
    QFETCH(QString, damage);
    QFETCH(QVariantList, params);
    QFETCH(QString, message);

    Connection& c = demo(engine).conn();
    TransactionGuard tx(c);
    // Entries as the program writes them, with what the digest must take whole: NULLs, accents,
    // quotes, the separators of its content, a line break.
    const QList<Auditoria::Registro> entradas = {
        {Auditoria::Acao::Entrada, {}, {}, {}, {}},
        {Auditoria::Acao::LoteGravado,
         "Lote 12",
         "12",
         "Associado: Padaria \"Pão\" 3:4-\r\nçã€",
         {}},
        {Auditoria::Acao::ArquivoGerado, "/home/caixa/remessa.txt", "12", "1 cheque(s)",
         QString(64, QLatin1Char('a'))},
    };
    for (const Auditoria::Registro& r : entradas)
        Auditoria::registra(c, 1, r);
    const ResultSet numeros =
        c.select("select cod_auditoria from auditoria order by cod_auditoria");
    QCOMPARE(numeros.rows.size(), entradas.size());
    const auto resolve = [&](QString s) {
        for (int i = int(numeros.rows.size()); i >= 1; --i)
            s.replace(QStringLiteral("@e%1").arg(i), numeros.rows[i - 1][0].toString());
        return s;
    };
    QStringList gatilhos; // SQLite's, as they were made
    for (const QString& statement : resolve(damage).split(";\n", Qt::SkipEmptyParts)) {
        if (statement == "@sem gatilhos" && engine == Engine::PostgreSQL) {
            c.execute("alter table auditoria disable trigger user");
        } else if (statement == "@com gatilhos" && engine == Engine::PostgreSQL) {
            c.execute("alter table auditoria enable trigger user");
        } else if (statement == "@sem gatilhos") {
            for (const QVariantList& r :
                 c.select("select name, sql from sqlite_master where type = 'trigger'").rows) {
                c.execute("drop trigger " + r[0].toString());
                gatilhos << r[1].toString();
            }
        } else if (statement == "@com gatilhos") {
            for (const QString& g : gatilhos)
                c.execute(g);
        } else {
            QVERIFY(c.execute(statement, params) >= 0);
        }
    }
    QString error;
    try {
        Consistency::check(c);
    } catch (const DbError& e) {
        error = e.message();
    }
    // "*" stands for what the moment of the test decides (a date, a number).
    const QStringList partes = resolve(message).split(QLatin1Char('*'));
    const bool found = message.isEmpty()
                           ? error.isEmpty()
                           : error.startsWith(partes.first()) &&
                                 (partes.size() == 1 || error.endsWith(partes.last()));
    QVERIFY2(found, qPrintable(error));
}

void TestCapdb::checkFindsOrphans_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e) + QStringLiteral(": ");
        const auto row = [&](const char* name, const QString& damage, const QString& message) {
            QTest::newRow(qPrintable(n + name)) << e << damage << message;
        };
        row("movement codes of a deleted member", "delete from associado where cod_associado = 2",
            "Registro 4 de movimento: cod_associado = 2 não existe em associado.");
        row("lot of a deleted member",
            "update lote_cheque set cod_associado = 999 where cod_lote = 3",
            "Registro 3 de lote_cheque: cod_associado = 999 não existe em associado.");
        row("cheques of a deleted lot", "delete from lote_cheque where num_lote = '1'",
            "Registro 1 de cheque: cod_lote = 1 não existe em lote_cheque.");
        row("employee of a deleted department",
            "delete from departamento where cod_departamento = 1",
            "Registro 4 de funcionario: cod_departamento = 1 não existe em departamento.");
        row("employee of a deleted movement code",
            "update funcionario set cod_movimento = 999 where cod_funcionario = 3",
            "Registro 3 de funcionario: cod_movimento = 999 não existe em movimento.");
        row("payment of a deleted employee",
            "delete from funcionario where cod_funcionario = "
            "(select min(cod_funcionario) from pagamento_funcionario)",
            "Registro 1 de pagamento_funcionario: cod_funcionario = 1 não existe em funcionario.");
    }
}

// Rows whose parent is gone, as a program writing with the foreign keys off leaves them.
void TestCapdb::checkFindsOrphans() {
    QFETCH(Engine, engine);
    QFETCH(QString, damage);
    QFETCH(QString, message);

    Connection& c = demo(engine).conn();
    if (engine == Engine::SQLite)
        c.execute("PRAGMA foreign_keys = OFF");
    QString error;
    {
        TransactionGuard tx(c);
        if (engine == Engine::PostgreSQL)
            c.execute("SET LOCAL session_replication_role = replica");
        QVERIFY(c.execute(damage) > 0);
        try {
            Consistency::check(c);
        } catch (const DbError& e) {
            error = e.message();
        }
    }
    if (engine == Engine::SQLite)
        c.execute("PRAGMA foreign_keys = ON");
    QCOMPARE(error, message);
}

void TestCapdb::checkCommandOnBrokenLine() {
    QFETCH(Engine, engine);
    Target t(engine);
    QCOMPARE(capdb({"demo", t.path()}).status, 0);
    const ResultSet rs = t.conn().select(
        QStringLiteral("select num_banco, num_agencia, num_dv2, num_compe, num_cheque, "
                       "num_tipificacao, num_dv1, num_conta, num_dv3 from cheque "
                       "where cod_cheque = 2"));
    QString line;
    for (const QVariant& group : rs.rows[0])
        line += group.toString();
    t.conn().execute(QStringLiteral("update cheque set num_dv3 = ? where cod_cheque = 2"),
                     {QString::number((line.right(1).toInt() + 1) % 10)});
    const Run r = capdb({"check", t.path()});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("capdb check: Cheque 2 do lote 1: linha CMC-7 %1 com dígito "
                                   "verificador inválido (num_dv3).\n")
                        .arg(line.left(29) + QString::number((line.right(1).toInt() + 1) % 10)));
}

void TestCapdb::feriadosCommand() {
    QFETCH(Engine, engine);
    Target t(engine);
    QCOMPARE(capdb({"init", t.path()}).status, 0);
    const Run first = capdb({"feriados", t.path(), "2026"});
    QCOMPARE(first.status, 0);
    QCOMPARE(first.out, QStringLiteral("13 feriados incluídos.\n"));
    const Run again = capdb({"feriados", t.path(), "2026"});
    QCOMPARE(again.out, QStringLiteral("Nenhum feriado incluído: todos já estavam cadastrados.\n"));
    QCOMPARE(capdb({"feriados", t.path(), "2027"}).out, QStringLiteral("4 feriados incluídos.\n"));
    QCOMPARE(count(t.conn(), "select count(*) from feriado"), 17);
    QCOMPARE(capdb({"check", t.path()}).status, 0);
}

void TestCapdb::damagedPage_data() {
    QTest::addColumn<QString>("tree");
    QTest::newRow("the table of key counters") << "sqlite_sequence";
    QTest::newRow("an index of cheques") << "ix_cheque_lote";
}

// A page overwritten with random bytes, which no query of the data checks reads: the check
// finds it, and a copy of it is not kept as a backup.
void TestCapdb::damagedPage() {
    QFETCH(QString, tree);
    Target t(Engine::SQLite);
    Capdb::demo(t.path(), Today);
    qint64 offset = 0;
    {
        Connection c(QStringLiteral("tst_capdb_pagina"));
        c.setConnectionString(t.path());
        c.open();
        const qint64 page =
            c.selectValue("select rootpage from sqlite_master where name = ?", {tree}).toLongLong();
        offset = (page - 1) * c.selectValue("PRAGMA page_size").toLongLong();
    }
    QFile f(t.path());
    QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(offset));
    QRandomGenerator random(7);
    QByteArray noise(4096, 0);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    f.write(noise);
    f.close();

    const Run checked = capdb({"check", t.path()});
    QCOMPARE(checked.status, 1);
    QVERIFY2(checked.err.startsWith("capdb check: O arquivo do banco de dados está danificado"),
             qPrintable(checked.err));
    QTemporaryDir dir;
    const Run copied = capdb({"copia", t.path(), dir.filePath("copia.db")});
    QCOMPARE(copied.status, 1);
    QVERIFY2(copied.err.startsWith("capdb copia: A cópia não passou na conferência e foi "
                                   "apagada: O arquivo do banco de dados está danificado"),
             qPrintable(copied.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The copy is one moment of the database: what was committed before it is there, what another
// copy of the program is writing and has not committed is not, and the writer is not disturbed.
void TestCapdb::copiaWhileWritten() {
    Target t(Engine::SQLite);
    Capdb::demo(t.path(), Today);
    Connection& writer = t.conn();
    const QStringList committed = dump(writer);
    writer.beginTransaction();
    writer.execute("insert into feriado (dat_feriado, dsc_feriado, ind_dia_fixo) values (?, ?, ?)",
                   {QDate(2024, 8, 15), QStringLiteral("Assunção"), false});

    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copia.db"));
    const Run r = capdb({"copia", t.path(), copy});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"copia.db"});
    // The header's read and write versions are 1 in rollback-journal mode (2 in WAL mode, which
    // cannot be read from read-only media).
    {
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.read(20).mid(18), QByteArray("\x01\x01"));
    }
    writer.commit();

    Connection c(QStringLiteral("tst_capdb_copia"));
    c.setConnectionString(copy);
    c.open();
    QCOMPARE(dump(c), committed);
    QCOMPARE(count(writer, "select count(*) from feriado where dsc_feriado = ?", {"Assunção"}), 1);
    // A second copy to the same place is refused and leaves the first as it was.
    c.close();
    const QByteArray before = [&] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QCOMPARE(capdb({"copia", t.path(), copy}).status, 1);
    QFile f(copy);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestCapdb::copiaOfPostgresql() {
    const Run r = capdb({"copia", "postgresql://cap:segredo@servidor:5432/cap", "/tmp/x.dump"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("pg_dump -Fc -f /tmp/x.dump"), qPrintable(r.err));
    QVERIFY2(!r.err.contains("segredo"), qPrintable(r.err));
}

void TestCapdb::restaura_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // its start
    QTest::newRow("over the database") << "substitui" << 0 << "";
    QTest::newRow("where there was none") << "novo" << 0 << "";
    QTest::newRow("while a copy of the program has it open")
        << "aberto" << 1 << "capdb restaura: O banco de dados /";
    QTest::newRow("a damaged copy") << "danificada" << 1 << "capdb restaura: A cópia /";
    QTest::newRow("PostgreSQL") << "pg" << 1
                                << "capdb restaura: Um banco PostgreSQL é restaurado com as "
                                   "ferramentas do próprio servidor: pg_restore --no-owner -d ";
}

// The copy takes the database's place with the database's owner, group and mode; the database
// it replaces is kept beside it, its -wal with it; nothing changes when the copy is refused.
void TestCapdb::restaura() {
    QFETCH(QString, caso);
    QFETCH(int, status);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QString banco = dir.filePath("cap.db"), copia = dir.filePath("copia.db");
    Capdb::demo(banco, Today);
    QCOMPARE(capdb({"copia", banco, copia}).status, 0);
    std::optional<Connection> programa;
    programa.emplace("tst_capdb_restaura");
    programa->setConnectionString(banco);
    programa->open();
    programa->execute("delete from feriado");
    const QStringList depois = dump(*programa);
    if (caso != "aberto")
        programa.reset();
    QVERIFY(::chmod(QFile::encodeName(banco).constData(), 0640) == 0);
    if (caso == "novo")
        QVERIFY(QFile::rename(banco, dir.filePath("outro.db")));
    if (caso == "danificada") {
        QFile f(copia);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(5000) && f.write(QByteArray(3000, 'x')));
    }
    const QString destino = caso == "pg" ? "postgresql://cap@servidor/cap" : banco;
    const QStringList antes = QDir(dir.path()).entryList(QDir::Files);

    const Run r = capdb({"restaura", copia, destino});
    QCOMPARE(r.err.left(err.size()), err);
    QCOMPARE(r.status, status);
    if (status != 0) {
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), antes);
        return;
    }
    struct stat st {
    }, pasta{};
    QVERIFY(::stat(QFile::encodeName(banco).constData(), &st) == 0);
    QVERIFY(::stat(QFile::encodeName(dir.path()).constData(), &pasta) == 0);
    QCOMPARE(st.st_mode & 07777, caso == "novo" ? pasta.st_mode & 0660 : 0640u);
    Connection c("tst_capdb_restaurado");
    c.setConnectionString(banco);
    c.open();
    QVERIFY(count(c, "select count(*) from feriado") > 0);
    if (caso == "substitui") {
        const QStringList guardado = QDir(dir.path()).entryList({"cap.db.anterior-*"}, QDir::Files);
        QCOMPARE(guardado.size(), 1);
        QVERIFY2(r.out.contains(guardado.first()), qPrintable(r.out));
        Connection g("tst_capdb_guardado");
        g.setConnectionString(dir.filePath(guardado.first()));
        g.open();
        QCOMPARE(dump(g), depois);
    }
}

// Through the real executable: one line per problem, the first ones only, the summary, and the
// exit status.
void TestCapdb::verificaCommand() {
    QTemporaryDir dir;
    const auto record = [](const QByteArray& line, const QByteArray& cents) {
        return "1" + line + QByteArray(17 - cents.size(), '0') + cents + QByteArray(18, '0') +
               QByteArray(34, ' ');
    };
    const QByteArray first = record("001234510180001235500001234566", "123456");
    const QByteArray second = record("341123470010000015200000000018", "123456");
    auto run = [&](const QByteArray& content) {
        QFile f(dir.filePath("arquivo.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        f.close();
        QProcess p;
        p.start(QStringLiteral(CAPDB_EXE), {"verifica", f.fileName()});
        p.waitForFinished(10000);
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    };
    const auto [okStatus, okOut] = run(first + "\r\n" + second + "\r\n");
    QCOMPARE(okStatus, 0);
    QCOMPARE(okOut, QStringLiteral("Arquivo de depósito/custódia de cheques: 2 registro(s), total "
                                   "R$ 2.469,12.\n"));
    const auto [badStatus, badOut] = run(first + "\r\n" + first + "\n");
    QCOMPARE(badStatus, 1);
    QCOMPARE(badOut, QStringLiteral("Registro 2: registro terminado só com LF, sem CR\n"
                                    "Registro 2, posições 2 a 31: cheque repetido: a mesma linha "
                                    "CMC-7 do registro 1\n"
                                    "Arquivo de depósito/custódia de cheques: 2 registro(s), "
                                    "total R$ 2.469,12. 2 problema(s) encontrado(s).\n"));
    const auto [hugeStatus, hugeOut] =
        run(record("001234510180001235500001234566", QByteArray(17, '9')) + "\r\n");
    QCOMPARE(hugeStatus, 1);
    QCOMPARE(hugeOut, QStringLiteral("Registro 1, posições 32 a 48: valor que leva o total do "
                                     "arquivo além do maior total que o programa soma "
                                     "exatamente\n"
                                     "Arquivo de depósito/custódia de cheques: 1 registro(s), "
                                     "total acima de R$ 922.337.203.685.477,58. 1 problema(s) "
                                     "encontrado(s).\n"));
    // Six problems in each of a thousand records.
    const auto [manyStatus, manyOut] = run(QByteArray("1\n").repeated(1000));
    QCOMPARE(manyStatus, 1);
    const QStringList lines = manyOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), VerificaArquivo::MaxListados + 2);
    QCOMPARE(lines.first(), QStringLiteral("Registro 1: registro terminado só com LF, sem CR"));
    QCOMPARE(lines.value(lines.size() - 2),
             QStringLiteral("(e mais 5900 problema(s) não listados)"));
    QVERIFY2(lines.last().endsWith(QLatin1String(" 6000 problema(s) encontrado(s).")),
             qPrintable(lines.last()));
}

namespace {

// A member, a generated lot and a returned cheque, written as the first version wrote them.
void fillVersion1(Connection& c) {
    c.execute(QStringLiteral("insert into associado (idt_tpo_associado, nom_associado, "
                             "num_cgc_cpf) values ('F', 'Maria', '52998224725')"));
    c.execute(QStringLiteral("insert into lote_cheque (cod_associado, num_lote, ind_gerado, "
                             "dat_lote, dat_gerado) values (1, '1', ?, ?, ?)"),
              {true, QDate(2024, 6, 3), QDate(2024, 6, 3)});
    c.execute(QStringLiteral("insert into cheque (cod_lote, num_banco, num_agencia, num_dv2, "
                             "num_compe, num_cheque, num_tipificacao, num_dv1, num_conta, "
                             "num_dv3, vlr_cheque, dat_deposito, ind_devolvido, dat_devolucao) "
                             "values (1, '001', '2345', '1', '018', '000123', '5', '5', "
                             "'0000123456', '6', 1234500, ?, ?, ?)"),
              {QDate(2024, 6, 3), true, QDate(2024, 6, 5)});
}

// The columns of every table, as the engine lists them, generated ones included.
QStringList columns(const Connection& c) {
    QStringList out;
    for (const QString& t : Schema::tableNames()) {
        QStringList names = c.tableColumns(t);
        if (c.engine() == Engine::SQLite)
            for (const QVariantList& r :
                 c.select(QStringLiteral("select name from pragma_table_xinfo(?) where hidden > 1"),
                          {t})
                     .rows)
                names << r.value(0).toString();
        out << t + QLatin1Char(':') + names.join(QLatin1Char(','));
    }
    return out;
}

// The names of the indexes of the system's tables with their definitions.
QStringList indexes(const Connection& c) {
    const QString sql =
        c.engine() == Engine::PostgreSQL
            ? QStringLiteral("select indexname || ' ' || regexp_replace(indexdef, ' ON "
                             "[^ ]+', '') from pg_indexes "
                             "where schemaname = current_schema() order by 1")
            : QStringLiteral("select name || ' ' || sql from sqlite_master where "
                             "type = 'index' and sql is not null order by 1");
    QStringList out;
    for (const QVariantList& r : c.select(sql).rows)
        out << r.at(0).toString();
    return out;
}

} // namespace

void TestCapdb::atualizaCommand_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("desks"); // capdb processes upgrading at once
    QTest::addColumn<QString>("steps");
    const QString fromVersion3 =
        QStringLiteral("  Versão 4: chaves de ordenação dos nomes e índices de "
                       "nomes refeitos, legíveis por qualquer ferramenta do "
                       "SQLite.\n"
                       "  Versão 5: tabela arquivo_pendente dos arquivos do "
                       "banco a concluir.\n"
                       "  Versão 6: tabela usuario, com o administrador chefia e a "
                       "senha padrão de instalação.\n"
                       "  Versão 7: tabela auditoria, que o banco de dados não deixa "
                       "alterar nem apagar.\n"
                       "  Versão 8: coluna usuario.ind_mostra_resumo e índices do resumo do "
                       "dia (lotes a gerar, cheques devolvidos, arquivos gerados, pagamentos "
                       "do mês) e das datas de devolução e reapresentação.\n"
                       "  Versão 9: cadeia de resumos SHA-256 da auditoria (coluna "
                       "auditoria.dsc_cadeia), calculada para as entradas existentes.\n"
                       "  Versão 10: no PostgreSQL, cada usuário um usuário do servidor, com os "
                       "direitos do seu papel garantidos pelo servidor; coluna "
                       "auditoria.num_transacao.\n");
    for (Engine e : TestDb::engines()) {
        // On PostgreSQL the administrator is told each user's password for the server.
        const QString papeis = e == Engine::PostgreSQL
                                   ? QStringLiteral("  Usuário chefia: senha de instalação, a "
                                                    "trocar na primeira entrada.\n")
                                   : QString();
        const QString depois =
            papeis + QStringLiteral("  Versão 11: no PostgreSQL, a captura de um cheque "
                                    "numa só chamada ao servidor (função "
                                    "fn_captura_cheque, com os direitos de quem a "
                                    "chama).\n"
                                    "  Versão 12: no SQLite, índice dos cheques por lote "
                                    "com o valor, de onde se leem os totais da relação "
                                    "de lotes.\n");
        QTest::newRow(qPrintable(TestDb::engineName(e) + QLatin1String(": version 1")))
            << e << 1 << 1
            << QStringLiteral("  Versão 2: tabela alinea com as alíneas de devolução; coluna "
                              "cheque.cod_alinea; registro da versão do esquema.\n"
                              "  Versão 3: índice da relação de lotes por associado.\n") +
                   fromVersion3 + depois;
        QTest::newRow(qPrintable(TestDb::engineName(e) + QLatin1String(": version 3")))
            << e << 3 << 1 << fromVersion3 + depois;
        QTest::newRow(qPrintable(TestDb::engineName(e) + QLatin1String(": four desks at once")))
            << e << 3 << 4 << fromVersion3 + depois;
    }
}

// A database of an earlier version, as that version made it, is refused by the check, brought
// up to the current schema with its data kept, equal to a new one in columns and indexes, and
// left alone by a second run. Desks upgrading at once end in one upgrade, the others told the
// database is current.
void TestCapdb::atualizaCommand() {
    QFETCH(Engine, engine);
    QFETCH(int, version);
    QFETCH(int, desks);
    QFETCH(QString, steps);
    TestDb old(engine, false);
    old.createSchemaOfVersion(version);
    // The database of version 3 holds the same rows already: its name index is in an order
    // only that version's program knew.
    if (version == 1)
        fillVersion1(old.conn());
    QCOMPARE(Schema::versao(old.conn()), version);
    const QStringList kept{"associado", "lote_cheque"};
    const QStringList before = dump(old.conn(), kept);

    const Run refused = capdb({"check", old.target()});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("versão %1 do esquema").arg(version)) &&
                 refused.err.contains(QStringLiteral("capdb atualiza")),
             qPrintable(refused.err));

    const QString current =
        QStringLiteral("Banco de dados %1 já está na versão %2 do esquema; nada foi alterado.\n")
            .arg(old.target())
            .arg(Schema::Versao);
    Run up{};
    if (desks == 1) {
        up = capdb({"atualiza", old.target()});
    } else {
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int i = 0; i < desks; ++i) {
            copies.push_back(std::make_unique<QProcess>());
            copies.back()->start(QStringLiteral(CAPDB_EXE), {"atualiza", old.target()});
        }
        for (const auto& p : copies) {
            QVERIFY(p->waitForFinished(120000));
            const Run r{p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()),
                        QString::fromUtf8(p->readAllStandardError())};
            QCOMPARE(r.err, QString());
            if (r.out != current) {
                QVERIFY2(up.out.isEmpty(), "two desks upgraded");
                up = r;
            }
        }
    }
    QCOMPARE(up.err, QString());
    QCOMPARE(up.status, 0);
    QCOMPARE(up.out, QStringLiteral("Banco de dados %1 atualizado para a versão %2 do esquema:\n")
                             .arg(old.target())
                             .arg(Schema::Versao) +
                         steps);
    QCOMPARE(Schema::versao(old.conn()), Schema::Versao);
    TestDb fresh(engine);
    QCOMPARE(columns(old.conn()), columns(fresh.conn()));
    QCOMPARE(indexes(old.conn()), indexes(fresh.conn()));
    QCOMPARE(dump(old.conn(), {"alinea", "versao_esquema", "usuario"}),
             dump(fresh.conn(), {"alinea", "versao_esquema", "usuario"}));
    QCOMPARE(dump(old.conn(), kept), before);
    QCOMPARE(count(old.conn(),
                   "select count(*) from cheque where ind_devolvido = ? and "
                   "cod_alinea is null and vlr_cheque = 1234500",
                   {true}),
             1);
    // The new column refers to the reasons: an unknown reason is refused.
    QVERIFY_THROWS_EXCEPTION(
        DbError, old.conn().execute(QStringLiteral("update cheque set cod_alinea = 9999")));
    const Run checked = capdb({"check", old.target()});
    QCOMPARE(checked.status, 0);
    QVERIFY2(checked.out.contains(QStringLiteral("versão %1 do esquema").arg(Schema::Versao)),
             qPrintable(checked.out));

    const QStringList upgraded = dump(old.conn());
    const Run again = capdb({"atualiza", old.target()});
    QCOMPARE(again.status, 0);
    QCOMPARE(again.out, current);
    QCOMPARE(dump(old.conn()), upgraded);
}

void TestCapdb::atualizaRefused_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    for (Engine e : TestDb::engines()) {
        const auto row = [e](const char* kind, const QString& error) {
            QTest::newRow(qPrintable(TestDb::engineName(e) + QLatin1String(": ") + kind))
                << e << QString(kind) << error;
        };
        row("no tables", "O banco de dados não tem as tabelas do sistema; crie-o com o capdb "
                         "init.");
        row("later version", QStringLiteral("O banco de dados está na versão %1 do esquema, "
                                            "mais nova que a deste programa (%2).")
                                 .arg(Schema::Versao + 1)
                                 .arg(Schema::Versao));
        // A statement that fails half-way undoes the statements before it.
        row("a table in the way", "");
    }
}

// Nothing changes when the upgrade is refused.
void TestCapdb::atualizaRefused() {
    QFETCH(Engine, engine);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    TestDb db(engine, kind == QLatin1String("later version"));
    if (kind == QLatin1String("later version")) {
        db.conn().execute(QStringLiteral("update versao_esquema set num_versao = ?"),
                          {Schema::Versao + 1});
    } else if (kind == QLatin1String("a table in the way")) {
        db.createSchemaVersion1();
        db.conn().execute(QStringLiteral("create table ix_cheque_alinea (n integer)"));
    }
    const QStringList before = columns(db.conn());
    const Run r = capdb({"atualiza", db.target()});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    if (!error.isEmpty())
        QCOMPARE(r.err, QStringLiteral("capdb atualiza: %1\n").arg(error));
    QCOMPARE(columns(db.conn()), before);
    QVERIFY(db.conn().tableColumns(QStringLiteral("alinea")).isEmpty() ||
            kind == QLatin1String("later version"));
}

void TestCapdb::usuarioCommand_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("input"); // the standard input: the password, then again
    QTest::addColumn<QString>("out");   // empty: refused with `err`, nothing changed
    QTest::addColumn<QString>("err");
    for (Engine e : TestDb::engines()) {
        const auto row = [e](const char* name, const char* login, const char* input,
                             const char* out, const char* err = "") {
            QTest::newRow(qPrintable(TestDb::engineName(e) + QLatin1String(": ") + name))
                << e << QString(login) << QString(input) << QString::fromUtf8(out)
                << QString::fromUtf8(err);
        };
        row("a new administrator", "ana", "senha-da-ana\nsenha-da-ana\n",
            "Administrador ana criado em %1.\n");
        row("the locked, inactive operator chefia reset", "chefia",
            "senha-nova-chefia\nsenha-nova-chefia\nresto\n",
            "Administrador chefia ativo, desbloqueado e com a nova senha em %1.\n");
        row("an empty password", "chefia", "\n", "", "a senha está vazia; nada foi alterado.");
        row("two different passwords", "chefia", "senha-nova-chefia\nsenha-nova-chefe\n", "",
            "as duas senhas digitadas não são iguais; nada foi alterado.");
        row("typed once", "chefia", "senha-nova-chefia\n", "",
            "as duas senhas digitadas não são iguais; nada foi alterado.");
        row("too short", "chefia", "123\n123\n", "",
            "A senha deve ter pelo menos 10 caracteres. Nada foi alterado.");
        row("the installation's password", "chefia", "chavemax\nchavemax\n", "",
            "A senha deve ter pelo menos 10 caracteres. Nada foi alterado.");
        row("the login", "administrador", "Administrador\nAdministrador\n", "",
            "A senha não pode ser igual ao nome do usuário. Nada foi alterado.");
        row("a common one", "chefia", "qwertyuiop\nqwertyuiop\n", "",
            "A senha não pode ser uma das senhas comuns, fáceis de adivinhar. Nada foi "
            "alterado.");
    }
}

// The lost administrator's way back: the password from the standard input, stored hashed; the
// account active, unlocked, an administrator, and no other account touched.
void TestCapdb::usuarioCommand() {
    QFETCH(Engine, engine);
    QFETCH(QString, login);
    QFETCH(QString, input);
    QFETCH(QString, out);
    QFETCH(QString, err);
    Target t(engine);
    QCOMPARE(capdb({"init", t.path()}).status, 0);
    t.conn().execute(QStringLiteral("update usuario set idt_papel = ?, ind_ativo = ?, "
                                    "num_falhas = 5, dat_bloqueio = ?"),
                     {QStringLiteral("operador"), false, QDateTime::currentDateTime().addDays(1)});
    const QStringList before = dump(t.conn());
    const Run r = capdb({"usuario", t.path(), login}, input);
    if (out.isEmpty()) {
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("capdb usuario: %1\n").arg(err));
        QCOMPARE(dump(t.conn()), before);
        return;
    }
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, out.arg(t.path()));
    const QString senha = input.section(QLatin1Char('\n'), 0, 0);
    // Logged as done by that very account, before any login of it.
    QCOMPARE(t.conn()
                 .selectValue(QStringLiteral("select a.idt_acao from auditoria a join usuario u on "
                                             "u.cod_usuario = a.cod_usuario where u.nom_login = ?"),
                              {login})
                 .toString(),
             login == "chefia" ? "senha_redefinida" : "usuario_incluido");
    const Acesso::Entrada in =
        Acesso::entra(*TestDb::connectAs(t.path(), login, senha), login, senha);
    QCOMPARE(in.resultado, Acesso::Resultado::Entrou);
    QVERIFY(!in.senhaPadrao && !in.trocaSenha);
    QCOMPARE(t.conn()
                 .selectValue(QStringLiteral("select idt_papel from usuario where nom_login = ?"),
                              {login})
                 .toString(),
             QStringLiteral("administrador"));
    const QStringList after = dump(t.conn(), {"usuario"});
    QVERIFY2(!after.join(' ').contains(senha), qPrintable(after.join(' ')));
    // chefia stays as it was when another account is made.
    QCOMPARE(after.size(), login == "chefia" ? 1 : 2);
    if (login != "chefia")
        QCOMPARE(after.first(), before.filter(QRegularExpression("^usuario\\|")).first());
}

// The CSV read back as a spreadsheet reads it: every field whole, separators, quotes, line
// breaks and accents included, the period's first and last seconds in, the ones around out.
void TestCapdb::auditoriaCommand() {
    QFETCH(Engine, engine);
    Target t(engine);
    QCOMPARE(capdb({"init", t.path()}).status, 0);
    const int chefia =
        count(t.conn(), "select cod_usuario from usuario where nom_login = 'chefia'");
    const QString resumo(64, QLatin1Char('a'));
    // Entries of chosen dates: on PostgreSQL the server would stamp its own clock.
    if (engine == Engine::PostgreSQL)
        t.conn().execute("set session_replication_role = replica");
    const auto entrada = [&](const QString& quando, const QString& objeto, const QString& detalhe) {
        t.conn().execute("insert into auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, "
                         "num_lote, dsc_objeto, dsc_detalhe, dsc_resumo) values (?, ?, "
                         "'caixa-1', 'arquivo_gerado', '12', ?, ?, ?)",
                         {quando, chefia, objeto, detalhe, resumo});
    };
    entrada("2026-02-28 23:59:59", "antes", "");
    entrada("2026-03-31 23:59:59", "último",
            "Associado: Padaria \"Pão\" Quente\r\nValor; R$ 10,00");
    entrada("2026-03-01 00:00:00", "/home/caixa/Remessa; Março.txt", "simples");
    entrada("2026-04-01 00:00:00", "depois", "");
    entrada("2026-03-15 12:00:00", "=HIPERLINK(\"http://x\")", "-1+1");
    if (engine == Engine::PostgreSQL)
        t.conn().execute("set session_replication_role = default");
    Auditoria::registra(t.conn(), chefia, {Auditoria::Acao::Entrada, {}, {}, {}, {}});
    const ResultSet cabeca = t.conn().select(
        "select cod_auditoria, dat_evento, dsc_cadeia from auditoria where cod_auditoria = 6");
    QCOMPARE(cabeca.rows.size(), 1);

    QProcess p;
    p.start(QStringLiteral(CAPDB_EXE), {"auditoria", t.path(), "01/03/2026", "31/03/2026"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             "Cabeça da cadeia da auditoria: entrada 6 de " +
                 DateCodec::fromDb(cabeca.rows[0][1]).toString("dd/MM/yyyy HH:mm:ss") +
                 ", resumo " + cabeca.rows[0][2].toString() + ".\n");
    QCOMPARE(cabeca.rows[0][2].toString().size(), 64);
    QCOMPARE(p.exitCode(), 0);
    QByteArray csv = p.readAllStandardOutput();
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QVERIFY(csv.endsWith("\r\n"));
    const QString text = QString::fromUtf8(csv.mid(3));
    // A spreadsheet's reading: ";" and line ends count only outside quotes.
    QList<QStringList> linhas(1);
    QString campo;
    bool aspas = false;
    for (int i = 0; i < text.size(); ++i) {
        const QString par = text.mid(i, 2);
        if (aspas && par == "\"\"") {
            campo += '"';
            ++i;
        } else if (text[i] == '"') {
            aspas = !aspas;
        } else if (!aspas && (text[i] == ';' || par == "\r\n")) {
            linhas.last() << campo;
            campo.clear();
            if (par == "\r\n") {
                linhas << QStringList();
                ++i;
            }
        } else {
            campo += text[i];
        }
    }
    QCOMPARE(linhas.takeLast(), QStringList());
    QCOMPARE(linhas,
             (QList<QStringList>{
                 {"Data/hora", "Usuário", "Estação", "Ação", "Lote", "Objeto", "Detalhe",
                  "Resumo SHA-256", "Entrada", "Cadeia"},
                 {"01/03/2026 00:00:00", "chefia", "caixa-1", "Arquivo de depósito/custódia gerado",
                  "12", "/home/caixa/Remessa; Março.txt", "simples", resumo, "3", ""},
                 // What a spreadsheet would run as a formula is read as text.
                 {"15/03/2026 12:00:00", "chefia", "caixa-1", "Arquivo de depósito/custódia gerado",
                  "12", "'=HIPERLINK(\"http://x\")", "'-1+1", resumo, "5", ""},
                 {"31/03/2026 23:59:59", "chefia", "caixa-1", "Arquivo de depósito/custódia gerado",
                  "12", "último", "Associado: Padaria \"Pão\" Quente\r\nValor; R$ 10,00", resumo,
                  "2", ""},
             }));

    // With --xlsx, the same entries in a spreadsheet, where a text is a text as it was written
    // (its line breaks those of a spreadsheet's cell).
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("marco.xlsx");
    QProcess x;
    x.start(QStringLiteral(CAPDB_EXE),
            {"auditoria", t.path(), "01/03/2026", "31/03/2026", "--xlsx", xlsx});
    QVERIFY(x.waitForFinished(10000));
    QCOMPARE(x.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(x.readAllStandardOutput()),
             "Planilha de auditoria gravada em " + xlsx + ": 3 linha(s).\n");
    QVERIFY(QString::fromUtf8(x.readAllStandardError())
                .startsWith("Cabeça da cadeia da auditoria: entrada 6 de "));
    const QList<planilha::Aba> abas = planilha::le(xlsx);
    QCOMPARE(abas.size(), 1);
    const int cabecalho = abas[0].linhaCom("Data/hora");
    QCOMPARE(abas[0].textos(cabecalho), linhas.first());
    QCOMPARE(abas[0].at(cabecalho + 2, 5).texto(), "=HIPERLINK(\"http://x\")");
    QCOMPARE(abas[0].at(cabecalho + 3, 6).texto(),
             "Associado: Padaria \"Pão\" Quente\nValor; R$ 10,00");
    QCOMPARE(abas[0].at(cabecalho + 3, 8).valor.toInt(), 2);
}

QTEST_GUILESS_MAIN(TestCapdb)
// With the database, verifica names the logged generation of the file's digest, and says that
// none made a file changed since.
void TestCapdb::verificaNaAuditoria() {
    QFETCH(Engine, engine);
    Target t(engine);
    QCOMPARE(capdb({"init", t.path()}).status, 0);
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("lote7.txt");
    const auto grava = [&](const QByteArray& valor) {
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("1001234510180001235500001234566" + valor + QByteArray(18, '0') +
                QByteArray(34, ' ') + "\r\n");
    };
    const auto sha = [&] {
        QFile f(arquivo);
        f.open(QIODevice::ReadOnly);
        return QString(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
    };
    grava("00000000000123456");
    Auditoria::registra(t.conn(), 1,
                        {Auditoria::Acao::ArquivoGerado, arquivo, "7", "1 cheque(s)", sha()});
    const QString quando =
        DateCodec::fromDb(t.conn().selectValue("select dat_evento from auditoria"))
            .toString("dd/MM/yyyy HH:mm:ss");
    const QString resumo =
        "Arquivo de depósito/custódia de cheques: 1 registro(s), total R$ 1.234,56.\n";
    const Run achado = capdb({"verifica", arquivo, t.path()});
    QCOMPARE(achado.err, QString());
    QCOMPARE(achado.out, resumo + "SHA-256: " + sha() +
                             "\nArquivo de depósito/custódia gerado em " + quando +
                             " por chefia (Administrador) na estação " + Sessao::estacao() + ": " +
                             arquivo + ".\n");
    QCOMPARE(achado.status, 0);

    grava("00000000000123457");
    // A generation forged for the changed file with the triggers off breaks the chain.
    if (engine == Engine::PostgreSQL)
        t.conn().execute("set session_replication_role = replica");
    t.conn().execute("insert into auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao, "
                     "dsc_objeto, dsc_resumo) values ('2024-01-02 10:00:00', 1, 'mesa', "
                     "'arquivo_gerado', ?, ?)",
                     {arquivo, sha()});
    if (engine == Engine::PostgreSQL)
        t.conn().execute("set session_replication_role = default");
    const Run alterado = capdb({"verifica", arquivo, t.path()});
    QCOMPARE(alterado.status, 1);
    QVERIFY2(
        alterado.out.endsWith("SHA-256: " + sha() +
                              "\nA cadeia da auditoria está rompida na entrada 2, de 02/01/2024 "
                              "10:00:00: a entrada "
                              "não tem o resumo da cadeia. Gerações registradas depois dela "
                              "não são conferidas.\nNenhuma geração registrada na auditoria de " +
                              t.path() +
                              " fez este arquivo: ele não é um arquivo gerado por este banco "
                              "de dados, ou foi alterado depois de gerado.\n"),
        qPrintable(alterado.out));
}

#include "tst_capdb.moc"
