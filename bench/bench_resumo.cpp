// Benchmark of the panel "Resumo do dia" on the large database (see BenchBase), with ten
// years of returns in it (one cheque in a hundred returned, nearly all presented again, a few
// hundred waiting), a busy week in the audit trail and two years of salaries of 20,000
// employees. Times the panel's opening (its four lists read and shown) against the same
// statements sent through the engine's C API.
//
//   bench_resumo [--db FILE | --pg postgresql://user@host:port/database] [--runs N]
#include "BenchBase.h"

#include "core/Resumo.h"
#include "core/Schema.h"
#include "core/Sessao.h"
#include "dashboard/ufrmResumo.h"
#include "platform/data/Connection.h"
#include "platform/data/DateCodec.h"

#include <QApplication>
#include <cstdio>

using namespace Bench;

namespace {

constexpr int Funcionarios = 10; // per member
constexpr int MesesPagos = 24;
constexpr int NaSemana = 60000; // audit entries since Monday, 1 in 200 a generation

// One statement per engine over a series 0..n-1 named i.
QString serie(Engine e, int n, const QString& sql) {
    if (e == Engine::PostgreSQL)
        return QString(sql).replace(
            QLatin1String("FROM_SERIE"),
            QStringLiteral("from generate_series(0, %1 - 1) as s(i)").arg(n));
    return QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where "
                          "i + 1 < %1) ")
               .arg(n) +
           QString(sql).replace(QLatin1String("FROM_SERIE"), QLatin1String("from n"));
}

void enche(Connection& c) {
    // Any employee row means the database was already filled, so the fill runs once per database.
    if (c.selectValue(QStringLiteral("select count(*) from funcionario")).toInt() > 0)
        return;
    printf("filling returns, the week's trail and the salaries...\n");
    fflush(stdout);
    const Engine e = c.engine();
    const QDate hoje = QDate::currentDate();
    // The long fill statements get an hour's timeout and run in one transaction. ANALYZE runs
    // after the commit.
    c.setStatementTimeout(3'600'000);
    c.beginTransaction();
    // Every 100th cheque returned with reason 11; all but the last 300 presented again.
    c.execute(QStringLiteral("update cheque set ind_devolvido = ?, dat_devolucao = ?, "
                             "dat_reapresentacao = ?, cod_alinea = (select cod_alinea from "
                             "alinea where num_alinea = '11') where cod_cheque % 100 = 0"),
              {false, QDateTime(hoje.addDays(-30), QTime(0, 0)),
               QDateTime(hoje.addDays(-29), QTime(0, 0))});
    // If cheque codes run from 1 to Lotes × ChequesPorLote, the codes above the limit are the last
    // 30,000. Of those, 300 are multiples of 100, and they stay returned with no re-presentation
    // date.
    c.execute(QStringLiteral("update cheque set ind_devolvido = ?, dat_reapresentacao = null "
                             "where cod_cheque % 100 = 0 and cod_cheque > ?"),
              {true, Lotes * ChequesPorLote - 30000});
    // The series runs to Associados × Funcionarios, but the WHERE keeps only i < Associados,
    // giving each member one 'Geral' department. The employee insert takes department k for member
    // k.
    c.execute(serie(e, Associados * Funcionarios,
                    QStringLiteral("insert into departamento (cod_associado, nom_departamento) "
                                   "select 1 + i, 'Geral' FROM_SERIE where i < %1")
                        .arg(Associados)));
    // Employee i goes to member 1 + i % Associados and to the department of the same number, so i
    // and i + Associados share a member. Each member ends with Funcionarios employees.
    c.execute(serie(e, Associados * Funcionarios,
                    QStringLiteral("insert into funcionario (cod_associado, cod_departamento, "
                                   "nom_funcionario, vlr_salario, num_cc_bancoob) select 1 + i "
                                   "% %1, 1 + i % %1, 'Funcionário ' || i, 25000000, "
                                   "'0000012345' FROM_SERIE")
                        .arg(Associados)));
    // Every month paid for the two years before this one; this month half the members.
    for (int m = MesesPagos; m >= 0; --m) {
        const QDate d = hoje.addMonths(-m);
        c.execute(
            QStringLiteral("insert into pagamento_funcionario (cod_funcionario, dat_geracao, "
                           "dat_pagamento, mes_referencia, num_cc_func_bancoob, vlr_salario) "
                           "select cod_funcionario, ?, ?, ?, num_cc_bancoob, vlr_salario from "
                           "funcionario where ? or cod_associado % 2 = 0"),
            {QDateTime(d, QTime(0, 0)), QDateTime(d, QTime(0, 0)),
             d.toString(QStringLiteral("yyyyMM")), m > 0});
    }
    // The entries start at Monday midnight and are one second apart, so 60,000 of them span about
    // 16.7 hours. i % 200 = 0 makes 300 of them 'arquivo_gerado'.
    const QDateTime segunda(Resumo::inicioSemana(hoje), QTime(0, 0));
    c.execute(serie(e, NaSemana,
                    QStringLiteral("insert into auditoria (dat_evento, cod_usuario, "
                                   "nom_estacao, idt_acao, num_lote, dsc_objeto, dsc_detalhe, "
                                   "dsc_resumo) select %1, 1, 'caixa', case when i % 200 = 0 "
                                   "then 'arquivo_gerado' else 'cheque_capturado' end, "
                                   "cast(i as varchar(10)), '/tmp/remessa-' || i || '.txt', "
                                   "'10 cheque(s), total R$ 1.000,00, 1300 bytes', 'x' "
                                   "FROM_SERIE")
                        .arg(e == Engine::PostgreSQL
                                 ? QStringLiteral("?::timestamp + i * interval '1 second'")
                                 : QStringLiteral("datetime(?, '+' || i || ' seconds')"))),
              {DateCodec::toSql(segunda)});
    c.commit();
    c.execute(QStringLiteral("analyze"));
}

} // namespace

int main(int argc, char** argv) {
    DateCodec::readZoneOnce(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // operador stays installed as the Dialogs handler for the whole run.
    ConfirmaTudo operador;
    Dialogs::setHandler(&operador);
    int runs = 11;
    bool postgres = false;
    // prepara reads the arguments, may change runs and postgres, and returns the path or
    // connection string.
    const QString path = prepara(argc, argv, runs, postgres);

    Connection cnx(QStringLiteral("CnxPrincipal"));
    if (!abre(cnx, path))
        return 1;
    const double encheMs = timeMs([&] { enche(cnx); });
    printf("filled in %.1f s\n", encheMs / 1000);
    // The session is set to an administrator before any panel is built.
    Sessao::define(
        {1, QStringLiteral("chefia"), QStringLiteral("Administrador"), Papel::Administrador});

    std::vector<double> abre;
    int linhas = 0;
    for (int r = 0; r < runs; ++r) {
        // A new panel each run. The timing covers show() plus one pass of pending events, and the
        // row count is taken from the last run.
        TfrmResumo frm(&cnx);
        abre.push_back(timeMs([&] {
            frm.show();
            QCoreApplication::processEvents();
        }));
        linhas = int(frm.dia().lotes.size() + frm.dia().devolvidos.size() +
                     frm.dia().arquivos.size() + frm.dia().salarios.size());
    }
    printf("panel opened (%d rows in its lists): median %.1f ms, max %.1f ms\n", linhas,
           median(abre), *std::max_element(abre.begin(), abre.end()));

    // The floor: the panel's statements as the engine's C API runs them, the parameters
    // written in.
    const QDate hoje = QDate::currentDate();
    const bool pg = cnx.engine() == Engine::PostgreSQL;
    const QString segunda = DateCodec::toSql(QDateTime(Resumo::inicioSemana(hoje), QTime(0, 0)));
    // The name ordering differs per engine, so that the floor's order by matches the panel's.
    const QString nome = pg ? QStringLiteral("a.nom_associado COLLATE nome_br")
                            : QStringLiteral("a.nom_associado_chave, a.nom_associado_minusc, "
                                             "a.nom_associado DESC");
    // The values the panel binds are written into the text: Monday's timestamp, the current month
    // as yyyyMM and Resumo::FiltroArquivos.
    const QStringList sqls = {
        QStringLiteral("select a.nom_associado, lc.cod_lote, lc.num_lote, lc.dat_lote, (select "
                       "count(*) from cheque ch where ch.cod_lote = lc.cod_lote), (select "
                       "sum(ch.vlr_cheque) from cheque ch where ch.cod_lote = lc.cod_lote), "
                       "lc.cod_associado from lote_cheque lc left join associado a on "
                       "a.cod_associado = lc.cod_associado where lc.ind_gerado = false order by "
                       "%1, lc.cod_associado, lc.dat_lote, lc.cod_lote")
            .arg(nome),
        QStringLiteral(
            "select al.num_alinea, al.dsc_alinea, al.ind_reapresenta, a.nom_associado, "
            "ch.cod_lote, lc.num_lote, count(*), sum(ch.vlr_cheque), min(ch.dat_devolucao) from "
            "cheque ch join lote_cheque lc on lc.cod_lote = ch.cod_lote left join associado a on "
            "a.cod_associado = lc.cod_associado left join alinea al on al.cod_alinea = "
            "ch.cod_alinea where ch.ind_devolvido = true group by al.num_alinea, al.dsc_alinea, "
            "al.ind_reapresenta, a.nom_associado, ch.cod_lote, lc.num_lote"),
        QStringLiteral("select au.idt_acao, au.num_lote, au.dsc_objeto, au.dsc_detalhe, "
                       "au.dsc_resumo, u.nom_login, au.dat_evento from auditoria au join usuario "
                       "u on u.cod_usuario = au.cod_usuario where au.%1 and au.dat_evento >= "
                       "'%2' order by au.dat_evento desc, au.cod_auditoria desc")
            .arg(QLatin1String(Resumo::FiltroArquivos), segunda),
        QStringLiteral("select a.nom_associado, sum(case when p.cod_funcionario is null then 0 "
                       "else 1 end), sum(case when p.cod_funcionario is null and f.dat_demissao "
                       "is null and f.vlr_salario > 0 then 1 else 0 end) from funcionario f join "
                       "associado a on a.cod_associado = f.cod_associado left join (select "
                       "distinct cod_funcionario from pagamento_funcionario where "
                       "mes_referencia = '%1') p on p.cod_funcionario = f.cod_funcionario group "
                       "by a.cod_associado, a.nom_associado order by %2")
            .arg(hoje.toString(QStringLiteral("yyyyMM")), nome),
    };
    // The floor is chosen by the engine of the open connection and opened on the same path.
    std::unique_ptr<Floor> floor;
    if (pg)
        floor = std::make_unique<PgFloor>(path);
    else
        floor = std::make_unique<SqliteFloor>(path);
    std::vector<double> chao;
    // Each timed run sends all four statements in turn.
    for (int r = 0; r < runs; ++r)
        chao.push_back(timeMs([&] {
            for (const QString& s : sqls)
                floor->rows(s.toUtf8().constData(), -1);
        }));
    printf("floor, the four statements through the C API: median %.1f ms\n", median(chao));
    // Panel over floor, so 30 ms against 20 ms prints 1.50.
    printf("ratio panel / floor: %.2f\n", median(abre) / median(chao));
    printf("peak memory %ld MB\n", peakMb());
    return 0;
}
