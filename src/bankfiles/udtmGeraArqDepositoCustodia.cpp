#include "bankfiles/udtmGeraArqDepositoCustodia.h"

#include "bankformats/VerificaArquivo.h"
#include "core/Auditoria.h"
#include "core/Schema.h"
#include "platform/data/CodeLists.h"
#include "platform/data/DateCodec.h"
#include "platform/data/Dialect.h"
#include "platform/data/TransactionGuard.h"
#include "platform/files/RecordFile.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>

namespace {

// Every file is checked as the bank will read it before it reaches the operator's folder.
void confereArquivo(const QByteArray& conteudo) {
    VerificaArquivo::exige(conteudo, VerificaArquivo::Tipo::DepositoCustodia);
}

const QString JaGerado = QStringLiteral(
    "O arquivo deste lote já foi gerado em outra estação!\n\rA relação de lotes será atualizada.");
const QString JaReapresentado =
    QStringLiteral("Um ou mais cheques selecionados já foram reapresentados em outra estação!\n\r"
                   "A relação de cheques será atualizada.");

QString camposCheque() {
    return QStringLiteral("cod_cheque, cod_lote, ") + ColunasLinhaCheque().join(u", ") +
           QStringLiteral(", vlr_cheque, dat_deposito");
}

// The cheques of a lot come with those not yet dated first, then by date, then in the order
// they were captured, on both engines (PostgreSQL would put the undated last).
const char* const OrdemCheques =
    " order by case when dat_deposito is null then 0 else 1 end, dat_deposito, cod_cheque";

// Where the cheque's fields are in the rows of a select, found once for all its rows.
class ColunasCheque {
public:
    explicit ColunasCheque(const QStringList& columns)
        : m_valor(int(columns.indexOf(QLatin1String("vlr_cheque")))) {
        for (size_t i = 0; i < GruposLinhaCheque.size(); ++i)
            m_grupo[i] = int(columns.indexOf(QLatin1String(GruposLinhaCheque[i].coluna)));
    }
    DepositoCustodia::Cheque cheque(const QVariantList& row) const {
        DepositoCustodia::Cheque c;
        for (size_t i = 0; i < GruposLinhaCheque.size(); ++i)
            c.linha.*GruposLinhaCheque[i].campo = row.value(m_grupo[i]).toString();
        c.valor = Money::fromVariant(row.value(m_valor));
        return c;
    }

private:
    int m_grupo[GruposLinhaCheque.size()];
    int m_valor;
};

// What the audit entry of a deposit/custody file says of it besides its digest.
QString detalheArquivo(const QList<DepositoCustodia::Cheque>& cheques, qint64 bytes) {
    Money total;
    for (const DepositoCustodia::Cheque& c : cheques)
        total += c.valor;
    return QStringLiteral("%1 cheque(s), total R$ %2, %3 bytes")
        .arg(cheques.size())
        .arg(total.format())
        .arg(bytes);
}

QString numeroLote(const Connection& c, int codLote) {
    return c
        .selectValue(QStringLiteral("select num_lote from lote_cheque where cod_lote = ?"),
                     {codLote})
        .toString();
}

// The file's records of `cheques`, in their order; the progress is told after each.
QList<QByteArray> registrosDe(const QList<DepositoCustodia::Cheque>& cheques,
                              const TdtmGeraArqDepositoCustodia::Progresso& progresso) {
    QList<QByteArray> registros;
    registros.reserve(cheques.size());
    for (const DepositoCustodia::Cheque& c : cheques) {
        registros << DepositoCustodia::registro(c);
        if (progresso)
            progresso(int(registros.size()));
    }
    return registros;
}

// The total and the count of the cheques of the lot whose code is `codLote`, an expression.
QString totaisDoLote(const QString& codLote) {
    return QStringLiteral("(select sum(c.vlr_cheque) from cheque c where c.cod_lote = %1) as "
                          "vlr_total, (select count(*) from cheque c where c.cod_lote = %1) as "
                          "qtd_total")
        .arg(codLote);
}

} // namespace

void defineCamposCheque(Dataset& q, const QString& tituloCompe, const QString& tituloValor,
                        const QString& tituloDev) {
    q.defineField(QStringLiteral("cod_cheque"), FieldKind::Integer);
    q.defineField(QStringLiteral("cod_lote"), FieldKind::Integer);
    for (const GrupoLinhaCheque& g : GruposLinhaCheque)
        Schema::textField(q, QStringLiteral("cheque"), QLatin1String(g.coluna),
                          g.campo == &LinhaCheque::compe ? tituloCompe
                                                         : QString::fromUtf8(g.titulo));
    q.defineField(QStringLiteral("vlr_cheque"), FieldKind::Money, tituloValor);
    q.defineField(QStringLiteral("dat_deposito"), FieldKind::Date, QStringLiteral("Data boa"));
    q.defineField(QStringLiteral("ind_devolvido"), FieldKind::String, tituloDev);
    q.defineField(QStringLiteral("dat_reapresentacao"), FieldKind::Date,
                  QStringLiteral("Data reap."));
    q.defineField(QStringLiteral("dat_2reapresentacao"), FieldKind::Date,
                  QStringLiteral("Data 2ª reap."));
    q.defineField(QStringLiteral("num_alinea"), FieldKind::String, QStringLiteral("Alínea"));
}

QString sqlCheques(const QString& filtro) {
    return QStringLiteral("select ") + camposCheque() +
           QStringLiteral(
               ", case when ind_devolvido = true then 'Sim' else 'Não' end as "
               "ind_devolvido, dat_reapresentacao, dat_2reapresentacao, (select a.num_alinea "
               "from alinea a where a.cod_alinea = cheque.cod_alinea) as num_alinea "
               "from cheque where cod_lote = :pCodLote") +
           filtro + QLatin1String(OrdemCheques);
}

QString sqlLotes(Engine e, bool soGerados, bool comTotais) {
    QString sql = QStringLiteral(
        "select lc.cod_lote, lc.num_lote, lc.ind_gerado, case when lc.idt_dep_custodia = 'D' "
        "then 'Depósito' else 'Custódia' end as idt_dep_custodia, lc.dat_lote, "
        "ac.nom_associado");
    // The order's own terms are read with the row, to page from it.
    for (const Dialect::NameTerm& t : Dialect::byNameTerms(e, QStringLiteral("ac.nom_associado")))
        if (!t.expression.contains(QLatin1Char(' ')) &&
            t.expression != QLatin1String("ac.nom_associado"))
            sql += QStringLiteral(", ") + t.expression;
    if (comTotais)
        sql += QStringLiteral(", ") + totaisDoLote(QStringLiteral("lc.cod_lote"));
    return sql +
           QStringLiteral(" from lote_cheque lc join associado ac on ac.cod_associado = "
                          "lc.cod_associado where ") +
           (soGerados ? QStringLiteral("lc.ind_gerado = true") : QStringLiteral("1 = 1")) +
           QStringLiteral("%1");
}

QList<Dataset::OrderKey> ordemLotes(Engine e) {
    // By member name, then lot numbers in descending text order compared byte by byte (lot 9
    // before lot 10), the same on both engines; equal names mix their lots by number.
    QList<Dataset::OrderKey> ordem;
    for (const Dialect::NameTerm& t : Dialect::byNameTerms(e, QStringLiteral("ac.nom_associado")))
        ordem << Dataset::OrderKey{
            t.expression.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('.'), -1),
            t.expression, t.descending, true};
    ordem << Dataset::OrderKey{QStringLiteral("num_lote"),
                               e == Engine::PostgreSQL ? QStringLiteral("lc.num_lote collate \"C\"")
                                                       : QStringLiteral("lc.num_lote"),
                               true, false}
          << Dataset::OrderKey{QStringLiteral("cod_lote"), QStringLiteral("lc.cod_lote"), false,
                               false};
    return ordem;
}

void defineCamposLote(Dataset& q, bool comTotais, bool soGerados) {
    const Engine e = q.connection()->engine();
    // The lists hold years of lots: they are read a block at a time, as they are looked at.
    // SQLite sorts every lot of the members at the top of a block to cut it (members of one
    // name mix their lots): the totals are made for the block's lots alone, so that the first
    // block costs the same whatever the years of lots.
    const bool totaisDoBloco = comTotais && e == Engine::SQLite;
    q.setPaged(sqlLotes(e, soGerados, comTotais && !totaisDoBloco), ordemLotes(e),
               {{QStringLiteral("num_lote"), QStringLiteral("lc.num_lote")},
                {QStringLiteral("cod_lote"), QStringLiteral("lc.cod_lote")}});
    if (totaisDoBloco)
        q.setBlockColumns(totaisDoLote(QStringLiteral("b.cod_lote")));
    q.defineField(QStringLiteral("cod_lote"), FieldKind::Integer);
    q.defineField(QStringLiteral("num_lote"), FieldKind::String, QStringLiteral("Nº Lote"));
    q.defineField(QStringLiteral("idt_dep_custodia"), FieldKind::String,
                  QStringLiteral("Dep/Cust."));
    // Shown "Sim" or "Não".
    q.defineField(QStringLiteral("ind_gerado"), FieldKind::Boolean, QStringLiteral("Gerado?"));
    q.defineField(QStringLiteral("dat_lote"), FieldKind::Date, QStringLiteral("Data"));
    q.defineField(QStringLiteral("nom_associado"), FieldKind::String, QStringLiteral("Associado"));
    if (comTotais) {
        q.defineField(QStringLiteral("vlr_total"), FieldKind::Money, QStringLiteral("Vlr. Total"));
        q.defineField(QStringLiteral("qtd_total"), FieldKind::Integer,
                      QStringLiteral("Qtde. Total"));
    }
}

TdtmGeraArqDepositoCustodia::TdtmGeraArqDepositoCustodia(Connection* cnx, QObject* parent)
    : QObject(parent), m_qryLoteCheque(cnx), m_qryCheque(cnx), m_cnx(cnx) {
    setObjectName(QStringLiteral("dtmGeraArqDepositoCustodia"));
    defineCamposLote(m_qryLoteCheque, true, false);

    m_qryCheque.setSql(sqlCheques(
        QStringLiteral(" and (:pIndTodos = 'S' or (:pIndDev = 'S' and ind_devolvido = true and "
                       "dat_2reapresentacao is null))")));
    defineCamposCheque(m_qryCheque, QStringLiteral("Comp."), QStringLiteral("Vlr. cheque"),
                       QStringLiteral("Dev?"));

    m_dtsLoteCheque.setDataSet(&m_qryLoteCheque);
    m_dtsCheque.setDataSet(&m_qryCheque);

    // A file a copy on this machine left half-done is settled before the lots it belongs to
    // are listed as generated or not.
    m_qryLoteCheque.beforeOpen = [this] { RecordFile::recover(*m_cnx); };
    m_qryLoteCheque.afterOpen = [this] { qryLoteChequeAfterOpen(); };
    m_qryLoteCheque.afterClose = [this] { qryLoteChequeAfterClose(); };
    m_qryLoteCheque.afterScroll = [this] { qryLoteChequeAfterScroll(); };
    m_qryCheque.beforeOpen = [this] { qryChequeBeforeOpen(); };
}

void TdtmGeraArqDepositoCustodia::avisaCheques() {
    if (onChequesLidos)
        onChequesLidos();
}

void TdtmGeraArqDepositoCustodia::qryLoteChequeAfterOpen() {
    m_qryCheque.open();
    avisaCheques();
}

void TdtmGeraArqDepositoCustodia::qryLoteChequeAfterClose() {
    m_qryCheque.close();
    avisaCheques();
}

void TdtmGeraArqDepositoCustodia::qryLoteChequeAfterScroll() {
    m_qryCheque.reopen();
    avisaCheques();
}

void TdtmGeraArqDepositoCustodia::qryChequeBeforeOpen() {
    const bool gerado = loteGerado();
    m_qryCheque.setParam(QStringLiteral("pCodLote"), codLoteAtual());
    m_qryCheque.setParam(QStringLiteral("pIndTodos"),
                         gerado ? QStringLiteral("N") : QStringLiteral("S"));
    m_qryCheque.setParam(QStringLiteral("pIndDev"),
                         gerado ? QStringLiteral("S") : QStringLiteral("N"));
}

bool TdtmGeraArqDepositoCustodia::loteGerado() const {
    return m_qryLoteCheque.isOpen() && !m_qryLoteCheque.isEmpty() &&
           m_qryLoteCheque.asBoolean(QStringLiteral("ind_gerado"));
}

int TdtmGeraArqDepositoCustodia::quantidadeCheques() const {
    return m_qryCheque.isOpen() ? m_qryCheque.recordCount() : 0;
}

void TdtmGeraArqDepositoCustodia::localizaLote(const QString& numLote) {
    m_qryLoteCheque.locate(QStringLiteral("num_lote"), numLote);
}

int TdtmGeraArqDepositoCustodia::codLoteAtual() const {
    return m_qryLoteCheque.isOpen() && !m_qryLoteCheque.isEmpty()
               ? m_qryLoteCheque.asInteger(QStringLiteral("cod_lote"))
               : 0;
}

void TdtmGeraArqDepositoCustodia::recarregaLotes(int codLote) {
    // Only the lot the work changed is read again, and its cheques.
    if (codLoteAtual() == codLote)
        m_qryLoteCheque.refreshRow();
    else
        m_qryLoteCheque.locate(QStringLiteral("cod_lote"), codLote);
}

QList<int> TdtmGeraArqDepositoCustodia::codigosDe(const QList<int>& linhas) const {
    const QString codigo = QStringLiteral("cod_cheque");
    QList<int> codigos;
    codigos.reserve(linhas.size());
    for (int r : linhas)
        codigos << m_qryCheque.valueAt(r, codigo).toInt();
    return codigos;
}

void TdtmGeraArqDepositoCustodia::geraPrimeira(int codLote, const QString& arquivo,
                                               const Progresso& progresso) {
    const QString caminho = QFileInfo(arquivo).absoluteFilePath();
    Auditoria::exige(*m_cnx, Permissao::GerarArquivos, caminho);
    const QDate hoje = QDate::currentDate();
    QString numLote;
    QList<DepositoCustodia::Cheque> cheques;
    RecordFile::writeInTransaction(
        *m_cnx, arquivo,
        [&] {
            // The lot is held first: on PostgreSQL no capture can add a cheque to it until the
            // transaction ends, and a capture in progress is waited for.
            numLote = m_cnx
                          ->selectValue(QStringLiteral("select num_lote from lote_cheque where "
                                                       "cod_lote = ?") +
                                            Dialect::forUpdate(m_cnx->engine()),
                                        {codLote})
                          .toString();
            // Marked only while still not generated: of two copies generating it at once, the
            // second finds it generated and writes nothing.
            if (m_cnx->execute(
                    QStringLiteral("update lote_cheque set ind_gerado = ?, dat_gerado = ? "
                                   "where cod_lote = ? and ind_gerado = ?"),
                    {true, hoje, codLote, false}) != 1)
                throw AlteradoPorOutraEstacao(JaGerado);
            // The cheques in the list's order, read in the transaction that marks the lot: on
            // PostgreSQL no capture can add one now; one deleted meanwhile is not dated below and
            // the generation is refused rather than writing it. Only what the records hold is
            // read: every column is a value made for each of thousands of cheques.
            const ResultSet rs =
                m_cnx->select(QStringLiteral("select ") + ColunasLinhaCheque().join(u", ") +
                                  QStringLiteral(", vlr_cheque from cheque where cod_lote = ?") +
                                  QLatin1String(OrdemCheques),
                              {codLote});
            const int datados = m_cnx->execute(
                QStringLiteral("update cheque set dat_deposito = ? where cod_lote = ?"),
                {hoje, codLote});
            if (rs.rows.size() != datados)
                throw AlteradoPorOutraEstacao(JaGerado);
            cheques.reserve(rs.rows.size());
            const ColunasCheque colunas(rs.columns);
            for (const QVariantList& r : rs.rows)
                cheques << colunas.cheque(r);
            return registrosDe(cheques, progresso);
        },
        confereArquivo,
        [&](const QByteArray& conteudo) {
            Auditoria::registra(*m_cnx, {Auditoria::Acao::ArquivoGerado, caminho, numLote,
                                         detalheArquivo(cheques, conteudo.size()),
                                         RecordFile::digest(conteudo)});
        });
}

void TdtmGeraArqDepositoCustodia::reapresenta(const QList<int>& codigos, const QString& arquivo,
                                              const Progresso& progresso) {
    const QString caminho = QFileInfo(arquivo).absoluteFilePath();
    Auditoria::exige(*m_cnx, Permissao::GerarArquivos, caminho);
    const QDate hoje = QDate::currentDate();
    QList<DepositoCustodia::Cheque> cheques;
    RecordFile::writeInTransaction(
        *m_cnx, arquivo,
        [&] {
            // Only cheques still returned and not re-presented twice are re-presented: one that
            // another copy re-presented in between is not touched, and the whole file is refused.
            // Every condition of the assignments reads the row as it was before the statement.
            // A reason recorded meanwhile by another copy is judged in the transaction too.
            const QStringList recusados = recusadosPelaAlinea(codigos);
            if (!recusados.isEmpty())
                throw AlteradoPorOutraEstacao(mensagemRecusa(recusados));
            const int marcados = CodeLists::execute(
                *m_cnx,
                QStringLiteral(
                    "update cheque set ind_devolvido = ?, dat_reapresentacao = case when "
                    "dat_reapresentacao is null and dat_devolucao is not null then ? else "
                    "dat_reapresentacao end, dat_2reapresentacao = case when dat_2reapresentacao "
                    "is "
                    "null and dat_devolucao is not null and dat_reapresentacao is not null then ? "
                    "else dat_2reapresentacao end where ind_devolvido = ? and dat_2reapresentacao "
                    "is "
                    "null and cod_cheque in (%1)"),
                {false, hoje, hoje, true}, codigos);
            if (marcados != codigos.size())
                throw AlteradoPorOutraEstacao(JaReapresentado);
            // The records are read in the transaction that marks the cheques, as stored, not
            // as the list showed them; the file keeps the order of `codigos`.
            const QString campos = camposCheque();
            const ColunasCheque colunas(campos.split(QStringLiteral(", ")));
            QHash<int, DepositoCustodia::Cheque> lidos;
            for (const QVariantList& r :
                 CodeLists::select(*m_cnx,
                                   QStringLiteral("select ") + campos +
                                       QStringLiteral(" from cheque where cod_cheque in (%1)"),
                                   {}, codigos))
                lidos.insert(r[0].toInt(), colunas.cheque(r));
            cheques.reserve(codigos.size());
            for (int codigo : codigos)
                cheques << lidos.value(codigo);
            return registrosDe(cheques, progresso);
        },
        confereArquivo,
        [&](const QByteArray& conteudo) {
            // The cheques of a re-presentation come from one lot's list.
            const QString numLote =
                m_cnx
                    ->selectValue(QStringLiteral("select lc.num_lote from lote_cheque "
                                                 "lc join cheque c on c.cod_lote = "
                                                 "lc.cod_lote where c.cod_cheque = ?"),
                                  {codigos.value(0)})
                    .toString();
            // The cheques' numbers as printed on them, when the entry holds them all; their
            // count is there in any case.
            const QString detalhe = detalheArquivo(cheques, conteudo.size());
            QStringList lista;
            for (const DepositoCustodia::Cheque& c : std::as_const(cheques))
                lista << c.linha.numCheque;
            const QString comCodigos =
                detalhe + QStringLiteral("; cheques ") + lista.join(QStringLiteral(", "));
            Auditoria::registra(*m_cnx,
                                {Auditoria::Acao::ArquivoReapresentado, caminho, numLote,
                                 comCodigos.size() <= Schema::width(QStringLiteral("auditoria"),
                                                                    QStringLiteral("dsc_detalhe"))
                                     ? comCodigos
                                     : detalhe,
                                 RecordFile::digest(conteudo)});
        });
}

QStringList TdtmGeraArqDepositoCustodia::recusadosPelaAlinea(const QList<int>& codigos) const {
    QStringList out;
    const QList<QVariantList> linhas = CodeLists::select(
        *m_cnx,
        QStringLiteral("select c.num_banco, c.num_agencia, c.num_conta, c.num_cheque, "
                       "a.num_alinea, a.dsc_alinea from cheque c join alinea a on a.cod_alinea = "
                       "c.cod_alinea where a.ind_reapresenta = ? and c.cod_cheque in (%1) order "
                       "by c.cod_cheque"),
        {false}, codigos);
    for (const QVariantList& r : linhas)
        out << QStringLiteral("Cheque %1 (banco %2, agência %3, conta %4): alínea %5 - %6")
                   .arg(r[3].toString(), r[0].toString(), r[1].toString(), r[2].toString(),
                        r[4].toString(), r[5].toString());
    return out;
}

QString TdtmGeraArqDepositoCustodia::mensagemRecusa(const QStringList& recusados) {
    return QStringLiteral("Os cheques abaixo foram devolvidos por alínea que não permite nova "
                          "apresentação!\n\r") +
           recusados.join(QStringLiteral("\n\r")) +
           QStringLiteral("\n\rRetire-os da seleção. Nenhum arquivo foi gerado.");
}

bool TdtmGeraArqDepositoCustodia::temDevolvido(int codLote) const {
    return m_cnx
               ->selectValue(QStringLiteral("select count(*) from cheque where cod_lote = ? and "
                                            "(ind_devolvido = ? or dat_reapresentacao is not null "
                                            "or dat_2reapresentacao is not null)"),
                             {codLote, true})
               .toInt() != 0;
}

bool TdtmGeraArqDepositoCustodia::geradoEm(int codLote, QDate& data) const {
    const ResultSet rs = m_cnx->select(
        QStringLiteral("select ind_gerado, dat_gerado from lote_cheque where cod_lote = ?"),
        {codLote});
    if (rs.rows.isEmpty() || !rs.rows[0][0].toBool())
        return false;
    data = DateCodec::fromDb(rs.rows[0][1]).date();
    return true;
}

bool TdtmGeraArqDepositoCustodia::regeraLote(int codLote) {
    const QString numLote = numeroLote(*m_cnx, codLote);
    const QString objeto = QStringLiteral("Lote ") + numLote;
    Auditoria::exige(*m_cnx, Permissao::GerarArquivos, objeto);
    // The count and the release are one transaction holding the lot, so that a return being
    // recorded by another copy (which holds the lot too) is either counted or waits.
    TransactionGuard tx(*m_cnx);
    m_cnx->select(QStringLiteral("select cod_lote from lote_cheque where cod_lote = ?") +
                      Dialect::forUpdate(m_cnx->engine()),
                  {codLote});
    if (temDevolvido(codLote))
        return false;
    m_cnx->execute(
        QStringLiteral(
            "update lote_cheque set ind_gerado = ?, dat_gerado = null where cod_lote = ?"),
        {false, codLote});
    Auditoria::registra(*m_cnx, {Auditoria::Acao::LoteLiberado, objeto, numLote, {}, {}});
    tx.commit();
    return true;
}
