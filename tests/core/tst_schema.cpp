/*
 * Exercises the database schema on every engine TestDb offers: which inserts, updates and deletes
 * its constraints refuse, its column defaults, the messages of Schema::verify on a damaged schema,
 * index use in query plans, the order of names, and whether a SQLite file still works from a plain
 * sqlite3 connection. Most cases share one TestDb per engine and run inside a TransactionGuard, so
 * their rows and damage vanish at the end of each. Refusal rows name fixture rows as "@name",
 * which resolve swaps for the keys that buildFixture returns.
 */
#include "TestDb.h"
#include "core/Schema.h"
#include "platform/data/Dialect.h"
#include "platform/data/Money.h"
#include "platform/data/TransactionGuard.h"

#include <QTest>
#include <algorithm>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

// 001 2345 1 018 000123 5 5 0000123456 6, a line with valid check digits.
const QString Line = QStringLiteral("001234510180001235500001234566");
// Where each of the nine groups of a line starts, and its width.
const int GroupStart[9] = {0, 3, 7, 8, 11, 17, 18, 19, 29};
// Parallel to GroupStart and GroupColumn; the widths add up to 30. For example, num_conta starts
// at 19 and takes 10.
const int GroupWidth[9] = {3, 4, 1, 3, 6, 1, 1, 10, 1};
const char* const GroupColumn[9] = {"num_banco", "num_agencia", "num_dv2",
                                    "num_compe", "num_cheque",  "num_tipificacao",
                                    "num_dv1",   "num_conta",   "num_dv3"};

// The returning clause lets insertReturning hand back the new cod_cheque; refusals also routes any
// sql containing 'returning' through insertReturning.
const QString InsertCheque = QStringLiteral(
    "insert into cheque (cod_lote, num_banco, num_agencia, num_dv2, num_compe, num_cheque, "
    "num_tipificacao, num_dv1, num_conta, num_dv3, vlr_cheque) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning cod_cheque");

// Parameters of InsertCheque; "@name" stands for a key of the fixture.
QVariantList chequeParams(const QString& lot, const QString& line) {
    // Slot 0 holds the lot as given, either a '@name' or a literal key; then come the nine groups
    // sliced by GroupStart and GroupWidth, then a fixed value of 12345 cents.
    QVariantList p{lot};
    for (int g = 0; g < 9; ++g)
        p << line.mid(GroupStart[g], GroupWidth[g]);
    p << Money::fromCents(12345).toVariant();
    return p;
}

qint64 insert(Connection& c, const QString& sql, const QVariantList& params) {
    // Works only for statements with a returning clause; the returned key is read as a 64-bit
    // integer.
    return c.insertReturning(sql, params).toLongLong();
}

// A member for each kind of child, each child referred to or not, so that every refused delete
// is refused for one reason only.
QHash<QString, qint64> buildFixture(Connection& c) {
    // Each member key names itself, and the member's name is that same text.
    QHash<QString, qint64> k;
    const QString member =
        QStringLiteral("insert into associado (nom_associado) values (?) returning cod_associado");
    for (const char* m : {"memberLot", "memberMov", "memberDept", "memberEmp", "memberFree"})
        k[QLatin1String(m)] = insert(c, member, {QLatin1String(m)});

    const QString lot =
        QStringLiteral("insert into lote_cheque (cod_associado, num_lote, dat_lote) "
                       "values (?, ?, ?) returning cod_lote");
    // One fixed timestamp serves both lots.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    k[QStringLiteral("lotCheque")] = insert(c, lot, {k[QStringLiteral("memberLot")], "1", when});
    k[QStringLiteral("lotFree")] = insert(c, lot, {k[QStringLiteral("memberLot")], "2", when});
    // Keys are at hand here, so slot 0 is set to the numeric key instead of going through resolve.
    QVariantList cp = chequeParams({}, Line);
    cp[0] = k[QStringLiteral("lotCheque")];
    k[QStringLiteral("cheque")] = insert(c, InsertCheque, cp);

    const QString mov = QStringLiteral("insert into movimento (cod_associado, num_cod_movimento) "
                                       "values (?, ?) returning cod_movimento");
    // Only movUsed is later referred to by an employee.
    k[QStringLiteral("movUsed")] = insert(c, mov, {k[QStringLiteral("memberMov")], "01"});
    k[QStringLiteral("movFree")] = insert(c, mov, {k[QStringLiteral("memberMov")], "02"});

    const QString dept =
        QStringLiteral("insert into departamento (cod_associado, nom_departamento) "
                       "values (?, ?) returning cod_departamento");
    k[QStringLiteral("deptUsed")] = insert(c, dept, {k[QStringLiteral("memberDept")], "Vendas"});
    k[QStringLiteral("deptFree")] = insert(c, dept, {k[QStringLiteral("memberDept")], "Compras"});

    const QString emp = QStringLiteral(
        "insert into funcionario (cod_associado, cod_departamento, cod_movimento, nom_funcionario) "
        "values (?, ?, ?, ?) returning cod_funcionario");
    // empOfMember hangs off memberEmp with no department or movement, so deleting it is allowed.
    // empPaid has no member but uses deptUsed and movUsed, which keeps those two from being
    // deleted.
    k[QStringLiteral("empOfMember")] =
        insert(c, emp, {k[QStringLiteral("memberEmp")], QVariant(), QVariant(), "Ana"});
    k[QStringLiteral("empPaid")] = insert(
        c, emp, {QVariant(), k[QStringLiteral("deptUsed")], k[QStringLiteral("movUsed")], "Bia"});
    // This payment is what makes deleting empPaid refused.
    c.execute(QStringLiteral("insert into pagamento_funcionario (cod_funcionario, dat_geracao, "
                             "dat_pagamento, mes_referencia, vlr_salario) values (?, ?, ?, ?, ?)"),
              {k[QStringLiteral("empPaid")], QDate(2024, 3, 5), QDate(2024, 3, 6), "202403",
               Money::fromCents(150000).toVariant()});
    // cod_usuario 1 must name an existing user, since the refusal rows expect an unknown user, 99,
    // to be rejected and user 1 to be undeletable.
    k[QStringLiteral("audit")] =
        insert(c,
               QStringLiteral("insert into auditoria (dat_evento, cod_usuario, nom_estacao, "
                              "idt_acao) values (?, 1, 'mesa', 'entrada') returning cod_auditoria"),
               {QDateTime(QDate(2024, 3, 5), QTime(9, 0))});
    return k;
}

// A string starting with '@' becomes the fixture key named by the rest, so "@lotFree" gives
// k["lotFree"]; an unknown name gives 0 from QHash::value. Everything else, including the literal
// "999999", passes through unchanged.
QVariantList resolve(const QVariantList& params, const QHash<QString, qint64>& keys) {
    QVariantList out;
    for (const QVariant& p : params) {
        const QString s = p.typeId() == QMetaType::QString ? p.toString() : QString();
        out << (s.startsWith(QLatin1Char('@')) ? QVariant(keys.value(s.mid(1))) : p);
    }
    return out;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    // Destroys the shared databases once the last case has run.
    void cleanupTestCase() { m_dbs.clear(); }
    void refusals_data();
    void refusals();
    void defaults_data();
    void defaults();
    void verify_data();
    void verify();
    void lotNumberIndex_data() { TestDb::addEngineRows(); }
    void lotNumberIndex();
    void nameOrder_data() { TestDb::addEngineRows(); }
    void nameOrder();
    void nameIndexes_data();
    void nameIndexes();
    void plainSqlite_data();
    void plainSqlite();

private:
    // One database per engine, shared by the cases: each case runs in a transaction that is
    // rolled back at its end, which keeps the run short on PostgreSQL.
    TestDb& shared(Engine e) {
        // operator[] inserts an empty pointer on first use, so each engine's database is made once
        // and then kept.
        auto& db = m_dbs[e];
        if (!db)
            db = std::make_unique<TestDb>(e);
        return *db;
    }
    std::map<Engine, std::unique_ptr<TestDb>> m_dbs;
};

// Each row is one statement run on a fresh fixture; refused says whether it must raise DbError.
void TestSchema::refusals_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<bool>("refused");

    const QString lot = QStringLiteral(
        "insert into lote_cheque (cod_associado, num_lote) values (?, ?) returning cod_lote");
    // One placeholder, filled with the row's resolved key.
    const auto del = [](const char* table, const char* key) {
        return QStringLiteral("delete from %1 where %2 = ?")
            .arg(QLatin1String(table), QLatin1String(key));
    };
    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e) + QStringLiteral(": ");
        const auto row = [&](const QString& name, const QString& sql, const QVariantList& params,
                             bool refused) {
            // The engine name in front keeps row names unique across engines.
            QTest::newRow(qPrintable(n + name)) << e << sql << params << refused;
        };
        // A line already present is refused whether the new cheque goes into the same lot or into
        // another one.
        row("cheque: same line in the same lot", InsertCheque, chequeParams("@lotCheque", Line),
            true);
        row("cheque: same line in another lot", InsertCheque, chequeParams("@lotFree", Line), true);
        // Each of the nine groups is part of what makes a cheque the same cheque.
        for (int g = 0; g < 9; ++g) {
            QString other = Line;
            // The last digit of group g becomes '9', or '8' if it is already '9', so the line
            // differs from Line in that group only; for g = 0, at = 2 and the bank becomes 009.
            const int at = GroupStart[g] + GroupWidth[g] - 1;
            other[at] = QLatin1Char(other[at] == QLatin1Char('9') ? '8' : '9');
            row(QStringLiteral("cheque: line differing in %1").arg(QLatin1String(GroupColumn[g])),
                InsertCheque, chequeParams("@lotCheque", other), false);
        }
        // The last digit changes too, so the refusal can come only from the missing lot, not from
        // a repeated line.
        row("cheque: unknown lot", InsertCheque, chequeParams("999999", Line.left(29) + "0"), true);
        // Lots 1 and 2 belong to memberLot, yet 1 is refused for memberFree: a lot number may not
        // repeat across members.
        row("lot: number already given", lot, {"@memberFree", "1"}, true);
        row("lot: next number", lot, {"@memberFree", "3"}, false);
        row("lot: without number", lot, {"@memberFree", QVariant()}, true);
        row("member: text wider than its column",
            QStringLiteral(
                "insert into associado (num_bancoob) values (?) returning cod_associado"),
            {"7560"}, true);
        row("employee: unknown department",
            QStringLiteral("insert into funcionario (cod_departamento) values (?) "
                           "returning cod_funcionario"),
            {"999999"}, true);

        // Each member has exactly one kind of child, so each refused delete points at a single
        // reference.
        row("delete member with a lot", del("associado", "cod_associado"), {"@memberLot"}, true);
        row("delete member with a movement code", del("associado", "cod_associado"), {"@memberMov"},
            true);
        row("delete member with a department", del("associado", "cod_associado"), {"@memberDept"},
            true);
        row("delete member with an employee", del("associado", "cod_associado"), {"@memberEmp"},
            true);
        row("delete member referred to by nothing", del("associado", "cod_associado"),
            {"@memberFree"}, false);
        row("delete lot with cheques", del("lote_cheque", "cod_lote"), {"@lotCheque"}, true);
        row("delete lot without cheques", del("lote_cheque", "cod_lote"), {"@lotFree"}, false);
        row("delete cheque", del("cheque", "cod_cheque"), {"@cheque"}, false);
        row("delete department with employees", del("departamento", "cod_departamento"),
            {"@deptUsed"}, true);
        row("delete department without employees", del("departamento", "cod_departamento"),
            {"@deptFree"}, false);
        row("delete movement code in use", del("movimento", "cod_movimento"), {"@movUsed"}, true);
        row("delete movement code not in use", del("movimento", "cod_movimento"), {"@movFree"},
            false);
        row("delete employee with payments", del("funcionario", "cod_funcionario"), {"@empPaid"},
            true);
        row("delete employee without payments", del("funcionario", "cod_funcionario"),
            {"@empOfMember"}, false);

        // The audit trail is only ever added to, whoever writes to the database.
        row("audit: entry changed",
            QStringLiteral("update auditoria set dsc_detalhe = 'x' where cod_auditoria = ?"),
            {"@audit"}, true);
        row("audit: entry deleted", del("auditoria", "cod_auditoria"), {"@audit"}, true);
        row("audit: entry of an unknown user",
            QStringLiteral("insert into auditoria (dat_evento, cod_usuario, nom_estacao, idt_acao) "
                           "values ('2024-03-05 09:00:00', 99, 'mesa', 'entrada') "
                           "returning cod_auditoria"),
            {}, true);
        row("delete user in the audit trail", del("usuario", "cod_usuario"), {1}, true);
        // truncate is tried only on PostgreSQL; SQLite has no truncate statement.
        if (e == Engine::PostgreSQL)
            row("audit: emptied", QStringLiteral("truncate auditoria"), {}, true);

        if (e == Engine::SQLite) {
            // PostgreSQL's types refuse these by themselves; on SQLite the checks do.
            const QString upd = QStringLiteral("update lote_cheque set %1 where cod_lote = ?");
            // On SQLite, dates are text and must have the stored form 'YYYY-MM-DD HH:MM:SS', with
            // a space and a time.
            row("date text with a T", upd.arg("dat_lote = '2024-03-05T14:07:09'"), {"@lotFree"},
                true);
            row("date text without time", upd.arg("dat_gerado = '2024-03-05'"), {"@lotFree"}, true);
            row("date text in stored form", upd.arg("dat_gerado = '2024-03-05 00:00:00'"),
                {"@lotFree"}, false);
            row("flag other than 0 or 1", upd.arg("ind_gerado = 2"), {"@lotFree"}, true);
            // A money value with a fraction is refused.
            row("money with a fraction",
                QStringLiteral("update cheque set vlr_cheque = 12.5 where cod_cheque = ?"),
                {"@cheque"}, true);
        }
    }
}

void TestSchema::refusals() {
    QFETCH(Engine, engine);
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(bool, refused);

    TestDb& db = shared(engine);
    TransactionGuard tx(db.conn());
    // The fixture is built inside the transaction, so every row starts from the same data and
    // leaves none behind.
    const QHash<QString, qint64> keys = buildFixture(db.conn());
    QString error;
    try {
        // Other statements must touch exactly one row, so an update or delete that matches nothing
        // fails the row instead of passing as not refused.
        if (sql.contains(QLatin1String("returning")))
            db.conn().insertReturning(sql, resolve(params, keys));
        else
            QCOMPARE(db.conn().execute(sql, resolve(params, keys)), 1);
    } catch (const DbError& e) {
        error = e.message();
    }
    // Any DbError counts as a refusal; its text is not checked.
    QCOMPARE(!error.isEmpty(), refused);
}

void TestSchema::defaults_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected");

    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e) + QStringLiteral(": ");
        QTest::newRow(qPrintable(n + "member destination"))
            << e
            << QStringLiteral("insert into associado (nom_associado) values ('A') "
                              "returning cod_associado")
            << "select idt_dst_mov_bancoob from associado" << QVariant("03");
        const QString lot =
            QStringLiteral("insert into lote_cheque (num_lote) values ('1') returning cod_lote");
        QTest::newRow(qPrintable(n + "lot deposit or custody"))
            << e << lot << "select idt_dep_custodia from lote_cheque" << QVariant("D");
        QTest::newRow(qPrintable(n + "lot generated"))
            << e << lot << "select ind_gerado from lote_cheque" << QVariant(false);
        // The lot insert is reused; defaults() adds a cheque to that lot when the column is read
        // from cheque.
        QTest::newRow(qPrintable(n + "cheque returned"))
            << e << lot << "select ind_devolvido from cheque" << QVariant(false);
    }
}

void TestSchema::defaults() {
    QFETCH(Engine, engine);
    QFETCH(QString, insert);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);

    TestDb& db = shared(engine);
    TransactionGuard tx(db.conn());
    // No parameters are given, so every column not named in the insert takes its default.
    const QVariant key = db.conn().insertReturning(insert, {});
    // Chosen by the text of the select, so a cheque is inserted only for columns read from cheque.
    if (column.contains(QLatin1String("from cheque")))
        db.conn().insertReturning(InsertCheque, [&] {
            QVariantList p = chequeParams({}, Line);
            p[0] = key;
            return p;
        }());
    const QVariant v = db.conn().selectValue(column);
    // Flags go through toBool, so an integer 0 and a boolean false both match.
    if (expected.typeId() == QMetaType::Bool)
        QCOMPARE(v.toBool(), expected.toBool());
    else
        QCOMPARE(v.toString(), expected.toString());
}

void TestSchema::verify_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("withSchema");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");

    for (Engine e : TestDb::engines()) {
        const QString n = TestDb::engineName(e) + QStringLiteral(": ");
        // An empty message means verify must pass; damage holds statements separated by "; ", run
        // in order.
        QTest::newRow(qPrintable(n + "complete")) << e << true << QString() << QString();
        // On a database with no tables only associado is named, so verify reports the first
        // missing object and stops.
        QTest::newRow(qPrintable(n + "empty database"))
            << e << false << QString() << "Tabela associado não encontrada no banco de dados.";
        QTest::newRow(qPrintable(n + "last table missing"))
            << e << true << "drop table pagamento_funcionario"
            << "Tabela pagamento_funcionario não encontrada no banco de dados.";
        QTest::newRow(qPrintable(n + "column missing"))
            << e << true << "alter table cheque drop column dat_deposito"
            << "Coluna cheque.dat_deposito não encontrada no banco de dados.";
        QTest::newRow(qPrintable(n + "column with a default missing"))
            << e << true << "alter table associado drop column idt_dst_mov_bancoob"
            << "Coluna associado.idt_dst_mov_bancoob não encontrada no banco de dados.";
        QTest::newRow(qPrintable(n + "name index missing"))
            << e << true << "drop index ix_funcionario_nome"
            << "Índice ix_funcionario_nome não encontrado no banco de dados.";
        // The recreated index keeps its name, yet verify must still see that its definition
        // differs.
        QTest::newRow(qPrintable(n + "name index not in the order of names"))
            << e << true
            << "drop index ix_associado_nome; "
               "create index ix_associado_nome on associado (nom_associado)"
            << "Índice ix_associado_nome do banco de dados difere do esquema deste programa.";
        QTest::newRow(qPrintable(n + "list index of other columns"))
            << e << true
            << "drop index ix_lote_cheque_lista; "
               "create index ix_lote_cheque_lista on lote_cheque (cod_associado)"
            << "Índice ix_lote_cheque_lista do banco de dados difere do esquema deste programa.";
        if (e == Engine::SQLite)
            QTest::newRow(qPrintable(n + "cheque index without the value"))
                << e << true
                << "drop index ix_cheque_lote; "
                   "create index ix_cheque_lote on cheque (cod_lote, cod_cheque)"
                << "Índice ix_cheque_lote do banco de dados difere do esquema deste programa.";
    }
}

void TestSchema::verify() {
    QFETCH(Engine, engine);
    QFETCH(bool, withSchema);
    QFETCH(QString, damage);
    QFETCH(QString, message);

    // A database without schema is made for that row alone and dropped after it; the shared ones
    // always keep their schema.
    std::unique_ptr<TestDb> empty;
    if (!withSchema)
        empty = std::make_unique<TestDb>(engine, false);
    TestDb& db = withSchema ? shared(engine) : *empty;
    // The damage runs inside the transaction, and DDL is transactional on both SQLite and
    // PostgreSQL, so the rollback restores the shared schema.
    TransactionGuard tx(db.conn());
    for (const QString& statement : damage.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        db.conn().execute(statement);
    QString error;
    try {
        Schema::verify(db.conn());
    } catch (const DbError& e) {
        error = e.message();
    }
    QCOMPARE(error, message);
}

// num_lote is compared as an integer through Dialect::castInteger, and the plan must use the index
// built on that expression.
void TestSchema::lotNumberIndex() {
    QFETCH(Engine, engine);
    TestDb& db = shared(engine);
    TransactionGuard tx(db.conn());
    // The numeric maximum of the lot numbers, as the capture screen asks for it.
    const QString max = QStringLiteral("select max(%1) from lote_cheque")
                            .arg(Dialect::castInteger(engine, QStringLiteral("num_lote")));
    QString plan;
    // SQLite puts each step's text in the last column of explain query plan; PostgreSQL's explain
    // returns one text column.
    if (engine == Engine::SQLite) {
        for (const QVariantList& r :
             db.conn().select(QStringLiteral("explain query plan ") + max).rows)
            plan += r.last().toString() + QLatin1Char('\n');
    } else {
        // set local ends with the transaction; it keeps the planner from reading this tiny table
        // whole, which would hide the index.
        db.conn().execute(QStringLiteral("set local enable_seqscan = off"));
        for (const QVariantList& r : db.conn().select(QStringLiteral("explain ") + max).rows)
            plan += r.first().toString() + QLatin1Char('\n');
    }
    QVERIFY2(plan.contains(QLatin1String("ix_lote_cheque_num_lote_valor")), qPrintable(plan));
}

namespace {
// The plan of a select, one line per step.
QString planOf(Connection& c, const QString& select) {
    QString plan;
    if (c.engine() == Engine::SQLite) {
        for (const QVariantList& r : c.select(QStringLiteral("explain query plan ") + select).rows)
            plan += r.last().toString() + QLatin1Char('\n');
    } else {
        for (const QVariantList& r : c.select(QStringLiteral("explain ") + select).rows)
            plan += r.first().toString() + QLatin1Char('\n');
    }
    return plan;
}
} // namespace

void TestSchema::nameOrder() {
    // Names read as a Brazilian reads them: letters first, case and accents ignored; then the
    // accents, then the case; the same order on both engines, whatever the server's locale.
    QFETCH(Engine, engine);
    TestDb& db = shared(engine);
    TransactionGuard tx(db.conn());
    // Accents decide before case, so Agencia comes before agência; with equal letters and accents,
    // lower case comes first, so Água comes before ÁGUA.
    const QStringList expected{"Ágata", "Agencia",   "agência",   "agua",     "Água",   "ÁGUA",
                               "alfa",  "Ana Maria", "Ana-Maria", "AnaMaria", "Beto",   "ca",
                               "Çá",    "Cb",        "D Avila",   "d'Ávila",  "Davila", "Zeta"};
    QStringList scrambled = expected;
    std::reverse(scrambled.begin(), scrambled.end());
    // Reversed and then rotated by 7, the insert order is neither the expected order nor its
    // reverse, so a result in key order cannot pass.
    std::rotate(scrambled.begin(), scrambled.begin() + 7, scrambled.end());
    for (const QString& n : scrambled)
        db.conn().execute(QStringLiteral("insert into associado (nom_associado) values (?)"), {n});
    QStringList names;
    for (const QVariantList& r :
         db.conn()
             .select(QStringLiteral("select nom_associado from associado order by ") +
                     Dialect::byName(engine, QStringLiteral("nom_associado")))
             .rows)
        names << r.first().toString();
    QCOMPARE(names, expected);
}

void TestSchema::nameIndexes_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("index");
    for (Engine e : TestDb::engines()) {
        // Dialect::byName gives each engine's name-order expression; the index must match it for
        // the plan to use it.
        const auto byName = [e](const char* c) { return Dialect::byName(e, QLatin1String(c)); };
        const QString n = TestDb::engineName(e) + QStringLiteral(": ");
        QTest::newRow(qPrintable(n + "members"))
            << e << QStringLiteral("select * from associado order by ") + byName("nom_associado")
            << "ix_associado_nome";
        QTest::newRow(qPrintable(n + "departments"))
            << e
            << QStringLiteral("select * from departamento order by ") + byName("nom_departamento")
            << "ix_departamento_nome";
        QTest::newRow(qPrintable(n + "employees"))
            << e
            << QStringLiteral("select * from funcionario order by ") + byName("nom_funcionario")
            << "ix_funcionario_nome";
        // Filtered by member and ordered by name, this select needs one index that serves both.
        QTest::newRow(qPrintable(n + "a member's employees"))
            << e
            << QStringLiteral("select * from funcionario where cod_associado = 1 order by ") +
                   byName("nom_funcionario")
            << "ix_funcionario_associado";
    }
}

void TestSchema::nameIndexes() {
    // The lists in the order of names read an index in that order, with no sort of their own.
    // PostgreSQL is told to shun whole-table reads and sorts, which a table this small would
    // take: what counts is that an index serves the order.
    QFETCH(Engine, engine);
    QFETCH(QString, select);
    QFETCH(QString, index);
    TestDb& db = shared(engine);
    TransactionGuard tx(db.conn());
    if (engine == Engine::PostgreSQL) {
        db.conn().execute(QStringLiteral("set local enable_seqscan = off"));
        db.conn().execute(QStringLiteral("set local enable_sort = off"));
    }
    const QString plan = planOf(db.conn(), select);
    QVERIFY2(plan.contains(index), qPrintable(plan));
    // 'TEMP B-TREE' marks a separate sort in SQLite's plan and 'Sort' in PostgreSQL's; either
    // would mean the index did not supply the order.
    QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")) && !plan.contains(QLatin1String("Sort")),
             qPrintable(plan));
}

void TestSchema::plainSqlite_data() {
    // 0 builds the current schema directly; 1 and 3 build that older schema and bring it up to
    // date with Schema::atualiza.
    QTest::addColumn<int>("version");
    QTest::newRow("new database") << 0;
    QTest::newRow("upgraded from version 1") << 1;
    QTest::newRow("upgraded from version 3") << 3;
}

// A SQLite file of the program is checked, counted, edited and rebuilt by a connection that
// registers nothing of its own, as the sqlite3 tool or any SQLite browser opens it.
void TestSchema::plainSqlite() {
    QFETCH(int, version);
    // The current schema is created only for a new database; older versions start empty and get
    // their own schema next.
    TestDb db(Engine::SQLite, version == 0);
    if (version != 0) {
        db.createSchemaOfVersion(version);
        Schema::atualiza(db.conn());
    }
    for (const char* name : {"memberLot", "memberDept", "memberFree"})
        db.conn().execute(QStringLiteral("insert into associado (nom_associado) values (?)"),
                          {QLatin1String(name)});
    // The program's connection is closed so that the plain handle alone has the file open.
    db.conn().close();

    sqlite3* plain = nullptr;
    // SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE: the file written above must already exist.
    QCOMPARE(
        sqlite3_open_v2(db.target().toUtf8().constData(), &plain, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    // Returns the first column of every row joined by commas, or "erro: " with SQLite's message
    // when prepare or step fails; a statement that needs anything only the program registers fails
    // this way.
    const auto run = [plain](const QString& sql) {
        QStringList rows;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(plain, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return QStringLiteral("erro: ") + QString::fromUtf8(sqlite3_errmsg(plain));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE
                   ? rows.join(QLatin1Char(','))
                   : QStringLiteral("erro: ") + QString::fromUtf8(sqlite3_errmsg(plain));
    };
    QTemporaryDir dir;
    // The writes touch tables with name indexes, then reindex, vacuum and vacuum into rebuild
    // them; integrity_check runs both before and after.
    QStringList statements{
        "pragma integrity_check",
        "pragma quick_check",
        "update associado set nom_associado = 'Ângela' where nom_associado = 'memberFree'",
        "insert into departamento (cod_associado, nom_departamento) values (1, 'Árvore')",
        "insert into funcionario (cod_associado, nom_funcionario) values (1, 'Élcio')",
        "delete from funcionario where nom_funcionario = 'Élcio'",
        "delete from departamento where nom_departamento = 'Árvore'",
        "reindex",
        "vacuum",
        QStringLiteral("vacuum into '%1'").arg(dir.filePath(QStringLiteral("copia.db"))),
        "pragma integrity_check",
    };
    // A count from every table shows whether the plain connection can read them all.
    for (const QString& t : Schema::tableNames())
        statements << QStringLiteral("select count(*) from %1").arg(t);
    for (const QString& sql : statements) {
        const QString result = run(sql);
        QVERIFY2(!result.startsWith(QLatin1String("erro")), qPrintable(sql + ": " + result));
        if (sql.startsWith(QLatin1String("pragma")))
            QCOMPARE(result, QStringLiteral("ok"));
    }
    // What the tool wrote is in the order of names for the program too.
    QCOMPARE(run(QStringLiteral("select nom_associado from associado where nom_associado in "
                                "('Ângela', 'memberDept', 'memberLot') order by ") +
                 Dialect::byName(Engine::SQLite, QStringLiteral("nom_associado"))),
             QStringLiteral("Ângela,memberDept,memberLot"));
    sqlite3_close(plain);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
