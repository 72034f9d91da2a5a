// The whole road at once: four copies of the program, each a process of its own on one
// database, doing at random what operators do, and then the check of everything they were told
// against what the database and the files hold. Then the check itself, shown a database, a
// file or a log with one fault put in, must name it.
#include "OwnServer.h"
#include "Soak.h"
#include "TestDb.h"
#include "core/CadeiaAuditoria.h"
#include "core/Schema.h"
#include "core/Sessao.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <map>
#include <memory>

namespace {

constexpr int Copies = 4;
constexpr int Seconds = 10;
constexpr int KillsPerCopy = 3;

// The soaks whose server is crashed half-way: shorter, as the road itself is the soak's.
constexpr int LostSeconds = 6;

qint64 nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One soak per engine, kept for the check's own tests.
struct Soaked {
    std::unique_ptr<TestDb> db;
    QTemporaryDir folder;
    Soak::Run run;
};
std::map<Engine, std::unique_ptr<Soaked>> soaked;

Soaked& soakOn(Engine engine) {
    auto& s = soaked[engine];
    if (!s) {
        s = std::make_unique<Soaked>();
        s->db = std::make_unique<TestDb>(engine);
        Soak::prepare(s->db->conn());
        s->run = Soak::run(QStringLiteral(SOAK_WORKER), s->db->target(), s->folder.path(), Copies,
                           Seconds, 20261210, 0, KillsPerCopy);
    }
    return *s;
}

QJsonObject* firstOp(QList<QJsonObject>& ops, const QString& op,
                     const std::function<bool(const QJsonObject&)>& also = {}) {
    for (QJsonObject& o : ops)
        if (o.value("op").toString() == op && o.value("outcome").toString() == "ok" &&
            (!also || also(o)))
            return &o;
    return nullptr;
}

// The one generation of a lot still marked, never released.
QJsonObject* onlyGeneration(QList<QJsonObject>& ops, Connection& c) {
    return firstOp(ops, "geracao", [&](const QJsonObject& o) {
        int gens = 0, releases = 0;
        for (const QJsonObject& x : ops)
            if (x.value("lote") == o.value("lote")) {
                gens += x.value("op") == "geracao" && x.value("outcome") == "ok";
                releases += x.value("op") == "liberacao";
            }
        return gens == 1 && releases == 0 &&
               c.selectValue("SELECT count(*) FROM lote_cheque WHERE cod_lote = ? AND "
                             "ind_gerado = ?",
                             {o.value("lote").toInt(), true})
                       .toInt() == 1;
    });
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString violationsText(const Soak::Verdict& v) {
    return v.violations.mid(0, 20).join('\n');
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void soak_data() { TestDb::addEngineRows(); }
    void soak();
    void checkFindsFault_data();
    void checkFindsFault();
    void serverLost_data();
    void serverLost();
    void cleanupTestCase() { soaked.clear(); }
};

void TestSoak::soak() {
    QFETCH(Engine, engine);
    Soaked& s = soakOn(engine);
    QVERIFY2(s.run.problems.isEmpty(), qPrintable(s.run.problems.join('\n')));
    const Soak::Verdict v = Soak::check(s.db->conn(), s.run.ops);
    QStringList summary;
    for (auto it = v.counts.cbegin(); it != v.counts.cend(); ++it)
        summary << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    qInfo().noquote() << QStringLiteral("%1: %2 operações em %3 ms, maior espera %4 ms, %5 "
                                        "cópias mortas, %6 arquivos recuperados depois; %7")
                             .arg(TestDb::engineName(engine))
                             .arg(s.run.ops.size())
                             .arg(s.run.ms)
                             .arg(v.longestMs)
                             .arg(s.run.kills)
                             .arg(s.run.recovered)
                             .arg(summary.join(", "));
    QVERIFY2(v.violations.isEmpty(), qPrintable(violationsText(v)));
    // The trail the copies wrote is one unbroken chain, and on a server that logs what is done
    // outside the program's actions, every change they made came with its entry.
    const CadeiaAuditoria::Resultado cadeia = CadeiaAuditoria::confere(s.db->conn());
    QVERIFY2(!cadeia.ruptura, qPrintable(cadeia.ruptura ? cadeia.ruptura->texto() : QString()));
    QCOMPARE(s.db->conn()
                 .selectValue("SELECT count(*) FROM auditoria WHERE idt_acao = 'alteracao_externa'")
                 .toInt(),
             0);
    // Every step of the road was taken at least once, and duplicates did race.
    for (const char* op : {"lote", "captura", "exclusao", "geracao", "devolucao", "reapresentacao",
                           "liberacao", "pagamento"})
        QVERIFY2(v.count(op, "ok") > 0, op);
    QVERIFY(v.count("captura", "duplicado") > 0);
    QCOMPARE(s.run.kills, Copies * KillsPerCopy);
}

void TestSoak::checkFindsFault_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("named");
    const struct {
        const char* fault;
        const char* named;
    } faults[] = {
        {"cheque lost", "informado como gravado não está na base"},
        {"lot number reported wrong", "informado como salvo não está na base"},
        {"cheque missing from its file", "nenhum arquivo de primeira geração"},
        {"re-presentation not marked", "arquivos de reapresentação com"},
        {"payment row lost", "pagamentos gravados"},
        {"duplicate refusal without twin", "sem cheque gêmeo"},
        {"success reported for a failure", "sem arquivo gerado"},
        {"file of a cut generation without its record", "arquivo sem registro"},
        {"record of a cut generation without its file", "registro sem arquivo"},
        {"payments of a cut salary file without it", "registro sem arquivo: "},
        {"hidden temporary file left", "arquivo temporário"},
        {"pending file left", "pendentes depois da recuperação"},
        {"refusal without its entry", "auditoria: cópia 1, ação acao_recusada"},
        {"entry without its action", "auditoria: cópia 1, ação cheque_capturado"},
        {"returned cheque gone, deleted by no one",
         "cheque 99999999 informado como devolvido sem data de devolução (não está"},
    };
    for (Engine e : TestDb::engines())
        for (const auto& f : faults)
            QTest::addRow("%s %s", qPrintable(TestDb::engineName(e)), f.fault)
                << e << QString(f.fault) << QString::fromUtf8(f.named);
}

void TestSoak::checkFindsFault() {
    QFETCH(Engine, engine);
    QFETCH(QString, fault);
    QFETCH(QString, named);
    Soaked& s = soakOn(engine);
    Connection& c = s.db->conn();
    QList<QJsonObject> ops = s.run.ops;
    QString file; // put back as it was after the check
    QByteArray fileBefore;
    QString extra; // removed after the check

    c.beginTransaction();
    if (fault == "cheque lost") {
        QVERIFY(c.execute("DELETE FROM cheque WHERE cod_cheque = (SELECT max(cod_cheque) FROM "
                          "cheque)") == 1);
    } else if (fault == "lot number reported wrong") {
        for (QJsonObject& o : ops)
            if (o.value("op") == "lote" && o.value("outcome") == "ok") {
                o["num"] = QString::number(o.value("num").toString().toInt() + 100000);
                break;
            }
    } else if (fault == "cheque missing from its file") {
        // A lot generated once: its one file loses its last record.
        const QJsonObject* g = onlyGeneration(ops, c);
        QVERIFY(g);
        file = g->value("arquivo").toString();
        fileBefore = readAll(file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(fileBefore.left(fileBefore.size() - 102));
    } else if (fault == "re-presentation not marked") {
        QVERIFY(c.execute("UPDATE cheque SET dat_reapresentacao = NULL, dat_2reapresentacao = "
                          "NULL WHERE cod_cheque = (SELECT min(cod_cheque) FROM cheque WHERE "
                          "dat_reapresentacao IS NOT NULL)") == 1);
    } else if (fault == "payment row lost") {
        QVERIFY(c.execute("DELETE FROM pagamento_funcionario WHERE cod_pagamento = (SELECT "
                          "max(cod_pagamento) FROM pagamento_funcionario)") == 1);
    } else if (fault == "duplicate refusal without twin") {
        QJsonObject o{{"w", 9},  {"n", 1},  {"op", "captura"},           {"outcome", "duplicado"},
                      {"t0", 0}, {"t1", 1}, {"linha", QString(30, '7')}, {"lote", 1}};
        ops << o;
    } else if (fault == "success reported for a failure") {
        // A salary generation that said it failed, while its payments stayed recorded.
        for (QJsonObject& o : ops)
            if (o.value("op") == "pagamento" && o.value("outcome") == "ok") {
                o["outcome"] = "ocupado";
                o["arquivo"] = "";
                break;
            }
    } else if (fault.contains("cut")) {
        // A copy killed in the middle: the file in place without its record, or the record
        // without its file.
        QJsonObject* o =
            fault.contains("salary") ? firstOp(ops, "pagamento") : onlyGeneration(ops, c);
        QVERIFY(o);
        (*o)["outcome"] = "interrompida";
        if (fault.startsWith("file")) {
            QVERIFY(c.execute("UPDATE lote_cheque SET ind_gerado = ? WHERE cod_lote = ?",
                              {false, o->value("lote").toInt()}) == 1);
        } else {
            file = o->value("arquivo").toString();
            fileBefore = readAll(file);
            QVERIFY(QFile::remove(file));
        }
    } else if (fault == "hidden temporary file left") {
        extra = s.folder.filePath(".w1-1.txt.k3x9");
        QFile f(extra);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (fault == "refusal without its entry") {
        ops << QJsonObject{{"w", 1},  {"n", 100000}, {"op", "geracao"},
                           {"t0", 0}, {"t1", 1},     {"outcome", "papel"}};
    } else if (fault == "entry without its action") {
        c.execute("INSERT INTO auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao) SELECT "
                  "dat_evento, cod_usuario, nom_estacao, 'cheque_capturado' FROM auditoria WHERE "
                  "cod_usuario = (SELECT cod_usuario FROM usuario WHERE nom_login = 'mesa1') AND "
                  "idt_acao = 'entrada'");
    } else if (fault == "returned cheque gone, deleted by no one") {
        QJsonObject* o = firstOp(ops, "devolucao");
        QVERIFY(o);
        QJsonArray codes = o->value("cheques").toArray();
        codes.append(99999999);
        (*o)["cheques"] = codes;
    } else if (fault == "pending file left") {
        c.execute("INSERT INTO arquivo_pendente (nom_arquivo, nom_temporario, nom_maquina, "
                  "num_processo, num_inicio_processo, dat_criacao) VALUES (?, ?, 'outra', 1, "
                  "'1', ?)",
                  {s.folder.filePath("x.txt"), s.folder.filePath(".x.txt.1"), QDate(2026, 1, 1)});
    }
    const Soak::Verdict v = Soak::check(c, ops);
    c.rollback();
    if (!file.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(fileBefore);
    }
    if (!extra.isEmpty())
        QFile::remove(extra);
    QVERIFY2(!v.violations.filter(named).isEmpty(), qPrintable(violationsText(v)));
}

void TestSoak::serverLost_data() {
    QTest::addColumn<bool>("standby");
    QTest::newRow("server crashed and started again") << false;
    QTest::newRow("primary crashed, synchronous standby promoted") << true;
}

// A server with durable settings stopped at once half-way through a soak, as by a power cut:
// started again on its data, or its synchronous standby promoted in its place, the copies
// reaching it through the address that names both. The operations cut then failed with the
// lost server's message; everything the copies were told was done is on the server that
// writes now, every file has its record, and the copies went on by themselves.
void TestSoak::serverLost() {
    QFETCH(bool, standby);
    if (!TestDb::engines().contains(Engine::PostgreSQL))
        QSKIP("no PostgreSQL server (CAP_TEST_PG) in this run");
    OwnServer primary;
    QVERIFY(primary.up());
    std::unique_ptr<OwnServer> second;
    QString target = primary.uri();
    if (standby) {
        second = std::make_unique<OwnServer>(&primary);
        QVERIFY(second->up());
        // Named alone, the standby is refused at once, and told as a standby.
        Connection alone(QStringLiteral("espera"));
        alone.setConnectionString(second->uri());
        QVERIFY_THROWS_EXCEPTION(DbError, alone.open());
        try {
            alone.open();
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("é um servidor de espera?")),
                     qPrintable(e.message()));
        }
        target = QStringLiteral("postgresql://cap@127.0.0.1:%1,127.0.0.1:%2/postgres")
                     .arg(primary.port(), second->port());
    }
    Connection c(QStringLiteral("servidor"));
    c.setConnectionString(target);
    c.open();
    Schema::create(c);
    Sessao::define(
        {1, QStringLiteral("chefia"), QStringLiteral("Administrador"), Papel::Administrador});
    Soak::prepare(c);

    QTemporaryDir folder;
    qint64 stoppedAt = 0, backAt = 0;
    bool switched = false;
    const auto crash = [&] {
        switched = primary.crash();
        stoppedAt = nowUs();
        switched = switched && (standby ? second->promote() : primary.resume());
        backAt = nowUs();
    };
    const Soak::Run run = Soak::run(QStringLiteral(SOAK_WORKER), target, folder.path(), Copies,
                                    LostSeconds, 20261213, 0, 0, crash);
    QVERIFY(switched);
    QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
    const Soak::Verdict v = Soak::check(c, run.ops);
    // Without service: from the last operation done before the server was surely gone to the
    // first one done after it.
    int before = 0, after = 0, cut = 0;
    qint64 lastBefore = 0, firstAfter = 0;
    for (const QJsonObject& o : run.ops) {
        const qint64 t0 = qint64(o.value("t0").toDouble()), t1 = qint64(o.value("t1").toDouble());
        cut += o.value("outcome") == "perdida" && o.value("op") != "lista";
        if (o.value("outcome") != "ok")
            continue;
        if (t1 < stoppedAt) {
            ++before;
            lastBefore = qMax(lastBefore, t1);
        } else if (t0 > stoppedAt) {
            ++after;
            firstAfter = firstAfter == 0 ? t1 : qMin(firstAfter, t1);
        }
    }
    qInfo().noquote() << QStringLiteral("%1 operações concluídas antes da parada e %2 depois; %3 "
                                        "falharam sem servidor; sem serviço por %4 ms (o servidor "
                                        "de volta %5 ms depois de parado)")
                             .arg(before)
                             .arg(after)
                             .arg(cut)
                             .arg((firstAfter - lastBefore) / 1000)
                             .arg((backAt - stoppedAt) / 1000);
    QVERIFY2(v.violations.isEmpty(), qPrintable(violationsText(v)));
    QVERIFY(before > 0);
    QVERIFY(after > 0);
}

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
