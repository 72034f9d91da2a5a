#include "capture/udtmCapturaCheque.h"

#include "core/Auditoria.h"
#include "core/Schema.h"
#include "platform/data/Dialect.h"
#include "platform/data/TransactionGuard.h"

#include <QDateTime>

namespace {

const QString LoteJaEnviado = QStringLiteral(
    "Não é possível capturar cheques para\n\reste lote, pois o mesmo já foi enviado!");
const QString EnviadoNaoMuda = QStringLiteral(
    "O lote já foi enviado ao banco: seu associado e sua data não podem ser alterados!");

QString objetoLote(const QString& numLote) {
    return QStringLiteral("Lote ") + numLote;
}

// The audit entry's words for a cheque: its number, its line and its value.
Auditoria::Registro registroCheque(Auditoria::Acao acao, const QString& numLote,
                                   const LinhaCheque& l, Money valor) {
    return {acao,
            QStringLiteral("Cheque ") + l.numCheque,
            numLote,
            QStringLiteral("Linha CMC-7 %1, valor R$ %2").arg(l.formatted(), valor.format()),
            {}};
}

} // namespace

TdtmCapturaCheque::TdtmCapturaCheque(Connection* cnx, QObject* parent)
    : QObject(parent), m_qryLoteCheque(cnx), m_qryCheque(cnx), m_qryLkpAssociado(cnx), m_cnx(cnx) {
    // Years of lots, read a block at a time as the operator moves through them.
    m_qryLoteCheque.setPaged(QStringLiteral("select * from lote_cheque where 1 = 1%1"),
                             {{QStringLiteral("dat_lote"), QStringLiteral("dat_lote"), false, true},
                              {QStringLiteral("num_lote"), QStringLiteral("num_lote")}},
                             {{QStringLiteral("num_lote"), QStringLiteral("num_lote")},
                              {QStringLiteral("cod_lote"), QStringLiteral("cod_lote")}});
    m_qryLoteCheque.setUpdateTable(QStringLiteral("lote_cheque"), QStringLiteral("cod_lote"));
    m_qryLoteCheque.defineField(QStringLiteral("cod_lote"), FieldKind::Integer).readOnly = true;
    m_qryLoteCheque.defineField(QStringLiteral("cod_associado"), FieldKind::Integer,
                                QStringLiteral("Associado"));
    Schema::textField(m_qryLoteCheque, QStringLiteral("lote_cheque"), QStringLiteral("num_lote"),
                      QStringLiteral("Nº Lote"));
    m_qryLoteCheque.defineField(QStringLiteral("idt_dep_custodia"), FieldKind::String,
                                QStringLiteral("Dep/Cust."));
    m_qryLoteCheque.defineField(QStringLiteral("ind_gerado"), FieldKind::Boolean,
                                QStringLiteral("Gerado?"));
    m_qryLoteCheque.defineField(QStringLiteral("dat_lote"), FieldKind::Date,
                                QStringLiteral("Data"));
    m_qryLoteCheque.defineField(QStringLiteral("dat_gerado"), FieldKind::Date);

    m_qryCheque.setSql(
        QStringLiteral("select * from cheque where cod_lote = :pCodLote order by cod_cheque"));
    m_qryCheque.setUpdateTable(QStringLiteral("cheque"), QStringLiteral("cod_cheque"));
    m_qryCheque.defineField(QStringLiteral("cod_cheque"), FieldKind::Integer).readOnly = true;
    m_qryCheque.defineField(QStringLiteral("cod_lote"), FieldKind::Integer);
    for (const GrupoLinhaCheque& g : GruposLinhaCheque)
        Schema::textField(m_qryCheque, QStringLiteral("cheque"), QLatin1String(g.coluna),
                          QString::fromUtf8(g.titulo));
    m_qryCheque.defineField(QStringLiteral("vlr_cheque"), FieldKind::Money,
                            QStringLiteral("Vlr. cheque"));
    m_qryCheque.defineField(QStringLiteral("dat_deposito"), FieldKind::Date,
                            QStringLiteral("Data boa"));
    m_qryCheque.defineField(QStringLiteral("ind_devolvido"), FieldKind::Boolean,
                            QStringLiteral("Devolvido?"));
    m_qryCheque.defineField(QStringLiteral("dat_devolucao"), FieldKind::Date);
    m_qryCheque.defineField(QStringLiteral("dat_reapresentacao"), FieldKind::Date,
                            QStringLiteral("Data reap."));
    m_qryCheque.defineField(QStringLiteral("dat_2reapresentacao"), FieldKind::Date,
                            QStringLiteral("Data 2ª reap."));

    m_qryLkpAssociado.setSql(
        QStringLiteral("select cod_associado, nom_associado from associado ac order by ") +
        Dialect::byName(cnx->engine(), QStringLiteral("nom_associado")));
    m_qryLkpAssociado.defineField(QStringLiteral("cod_associado"), FieldKind::Integer);
    m_qryLkpAssociado.defineField(QStringLiteral("nom_associado"), FieldKind::String,
                                  QStringLiteral("Nome"));

    m_dtsLoteCheque.setDataSet(&m_qryLoteCheque);
    m_dtsCheque.setDataSet(&m_qryCheque);
    m_dtsLkpAssociado.setDataSet(&m_qryLkpAssociado);

    m_qryLoteCheque.afterOpen = [this] { qryLoteChequeAfterOpen(); };
    m_qryLoteCheque.afterClose = [this] { qryLoteChequeAfterClose(); };
    m_qryLoteCheque.afterScroll = [this] { qryLoteChequeAfterScroll(); };
    m_qryLoteCheque.afterInsert = [this] { qryLoteChequeAfterInsert(); };
    // Every write of a lot, by "Salvar" or by a move that posts it, is logged in its
    // transaction; a deletion logs its own entry (excluiLote).
    m_qryLoteCheque.afterWrite = [this](const Dataset::RowChange& m) { loteEscrito(m); };
    m_qryCheque.beforeOpen = [this] { qryChequeBeforeOpen(); };
}

void TdtmCapturaCheque::qryLoteChequeAfterOpen() {
    m_qryCheque.open();
}

void TdtmCapturaCheque::qryLoteChequeAfterClose() {
    m_qryCheque.close();
}

void TdtmCapturaCheque::qryLoteChequeAfterScroll() {
    m_qryCheque.reopen();
}

void TdtmCapturaCheque::qryLoteChequeAfterInsert() {
    const QDateTime agora = QDateTime::currentDateTime();
    m_qryLoteCheque.setValue(
        QStringLiteral("dat_lote"),
        QDateTime(agora.date(),
                  QTime(agora.time().hour(), agora.time().minute(), agora.time().second())));
    m_qryLoteCheque.setValue(QStringLiteral("ind_gerado"), false);
    m_qryLoteCheque.setValue(QStringLiteral("idt_dep_custodia"), QStringLiteral("D"));
}

void TdtmCapturaCheque::qryChequeBeforeOpen() {
    // A lot not saved yet has no code: 0 lists no cheque.
    m_qryCheque.setParam(
        QStringLiteral("pCodLote"),
        m_qryLoteCheque.isEmpty() ? 0 : m_qryLoteCheque.asInteger(QStringLiteral("cod_lote")));
}

QString TdtmCapturaCheque::sqlEstadoLote(bool segura) const {
    const QString sql = QStringLiteral("select ind_gerado from lote_cheque where cod_lote = ?");
    return segura ? sql + Dialect::forShare(m_cnx->engine()) : sql;
}

bool TdtmCapturaCheque::loteEnviado(int codLote, bool segura) const {
    return m_cnx->selectValue(sqlEstadoLote(segura), {codLote}).toBool();
}

TdtmCapturaCheque::Totais TdtmCapturaCheque::totaisLote(int codLote) const {
    const ResultSet rs = m_cnx->select(
        QStringLiteral("select sum(vlr_cheque), count(*) from cheque where cod_lote = ?"),
        {codLote});
    Totais t;
    const QVariantList& r = rs.rows.first();
    if (!r.at(0).isNull() && !r.at(1).isNull()) {
        t.total = Money::fromVariant(r.at(0));
        t.quantidade = r.at(1).toInt();
    }
    return t;
}

std::optional<TdtmCapturaCheque::Totais> TdtmCapturaCheque::totaisDaLista(int codLote) const {
    if (!m_qryCheque.isOpen() || m_qryCheque.param(QStringLiteral("pCodLote")).toInt() != codLote)
        return std::nullopt;
    Totais t;
    t.quantidade = m_qryCheque.recordCount();
    for (int i = 0; i < t.quantidade; ++i)
        t.total += Money::fromVariant(m_qryCheque.valueAt(i, QStringLiteral("vlr_cheque")));
    return t;
}

qint64 TdtmCapturaCheque::proximoNumeroLote() const {
    const QVariant max = m_cnx->selectValue(
        QStringLiteral("select max(%1) from lote_cheque")
            .arg(Dialect::castInteger(m_cnx->engine(), QStringLiteral("num_lote"))));
    return max.isNull() ? 1 : max.toLongLong() + 1;
}

Auditoria::Registro TdtmCapturaCheque::registroLote(Auditoria::Acao acao) const {
    const QString numLote = m_qryLoteCheque.asString(QStringLiteral("num_lote"));
    const QVariant associado = m_qryLoteCheque.value(QStringLiteral("cod_associado"));
    const QString nome =
        m_cnx
            ->selectValue(QStringLiteral("select nom_associado from associado where "
                                         "cod_associado = ?"),
                          {associado})
            .toString();
    return {
        acao,
        objetoLote(numLote),
        numLote,
        QStringLiteral("Associado %1 - %2, %3")
            .arg(associado.toString(), nome,
                 m_qryLoteCheque.asString(QStringLiteral("idt_dep_custodia")) == QLatin1String("C")
                     ? QStringLiteral("custódia")
                     : QStringLiteral("depósito")),
        {}};
}

void TdtmCapturaCheque::naTransacao(const std::function<void()>& trabalho) {
    const int atual = m_qryLoteCheque.currentRow();
    const auto chave = [this](int row) {
        return row >= 0 && row < m_qryLoteCheque.recordCount()
                   ? m_qryLoteCheque.valueAt(row, QStringLiteral("cod_lote"))
                   : QVariant();
    };
    const QVariant lote = chave(atual);
    try {
        TransactionGuard tx(*m_cnx);
        trabalho();
        tx.commit();
    } catch (const DbError&) {
        // The rollback put the list back as it was. A lot another copy deleted is not listed
        // any longer: the list is read again, on the lot that followed it (or preceded it).
        try {
            if (!lote.isNull() &&
                m_cnx->selectValue(
                         QStringLiteral("select count(*) from lote_cheque where cod_lote = ?"),
                         {lote})
                        .toInt() == 0) {
                const QVariant depois = chave(atual + 1), antes = chave(atual - 1);
                m_qryLoteCheque.open();
                if (!m_qryLoteCheque.locate(QStringLiteral("cod_lote"), depois))
                    m_qryLoteCheque.locate(QStringLiteral("cod_lote"), antes);
            }
        } catch (const DbError&) {
            // What the operator must hear is why the lot was refused.
        }
        throw;
    }
}

void TdtmCapturaCheque::salvaLote() {
    if (!m_qryLoteCheque.isEditing())
        return;
    // When anything fails, commit included, the rollback puts the lot back as it was before:
    // a new one in insert, without a number.
    naTransacao([this] {
        if (m_qryLoteCheque.state() == Dataset::State::Insert) {
            // The copies take lot numbers one after the other: the highest number is read and
            // the next one inserted while this copy holds the numbering.
            m_cnx->lockNumbering(QStringLiteral("lote_cheque.num_lote"));
            m_qryLoteCheque.setValue(QStringLiteral("num_lote"),
                                     QString::number(proximoNumeroLote()));
        }
        m_qryLoteCheque.post();
    });
}

void TdtmCapturaCheque::loteEscrito(const Dataset::RowChange& m) {
    if (m.kind == Dataset::RowChange::Kind::Delete)
        return;
    Auditoria::Registro r = registroLote(Auditoria::Acao::LoteGravado);
    if (m.kind == Dataset::RowChange::Kind::Update) {
        // The row as stored: a lot another copy generated meanwhile is refused too.
        QStringList mudou;
        bool associadoOuData = false;
        for (const Dataset::RowChange::Field& f : m.fields) {
            mudou << QStringLiteral("%1: %2 → %3").arg(f.title, f.before, f.after);
            associadoOuData = associadoOuData || f.title == QLatin1String("Associado") ||
                              f.title == QLatin1String("Data");
        }
        if (associadoOuData && m_qryLoteCheque.asBoolean(QStringLiteral("ind_gerado")))
            throw DbError(EnviadoNaoMuda);
        if (!mudou.isEmpty())
            r.detalhe += QStringLiteral("; ") + mudou.join(QStringLiteral("; "));
    }
    Auditoria::registra(*m_cnx, r);
}

void TdtmCapturaCheque::excluiLote() {
    // A lot not saved yet is only given up; changes not saved are not part of what is deleted.
    const bool novo = m_qryLoteCheque.state() == Dataset::State::Insert;
    m_qryLoteCheque.cancel();
    if (novo)
        return;
    naTransacao([this] {
        const Auditoria::Registro r = registroLote(Auditoria::Acao::LoteExcluido);
        m_qryLoteCheque.remove();
        Auditoria::registra(*m_cnx, r);
    });
}

bool TdtmCapturaCheque::gravaChequeNoServidor(const LinhaCheque& linha, Money valor) {
    // The function holds the lot's state, inserts and logs (see DireitosServidor): called
    // outside a transaction, it is one statement that commits by itself, with the caller's
    // rights, the server's triggers stamping and chaining the entry as any other.
    const int lote = m_qryLoteCheque.asInteger(QStringLiteral("cod_lote"));
    const QString numLote = m_qryLoteCheque.asString(QStringLiteral("num_lote"));
    const Auditoria::Registro r =
        registroCheque(Auditoria::Acao::ChequeCapturado, numLote, linha, valor);
    QVariantList params{lote};
    for (const GrupoLinhaCheque& g : GruposLinhaCheque)
        params << linha.*g.campo;
    params << valor.toVariant() << Auditoria::usuarioDaSessao() << Sessao::estacao()
           << (r.lote.isEmpty() ? QVariant() : QVariant(r.lote)) << r.objeto << r.detalhe;
    const ResultSet gravado =
        m_cnx->writeReturning(QStringLiteral("select * from fn_captura_cheque(%1)")
                                  .arg(Dialect::placeholders(int(params.size()))),
                              params);
    if (gravado.rows.isEmpty())
        throw ChequeEmLoteEnviado(LoteJaEnviado);
    m_qryCheque.appendWritten(gravado);
    return true;
}

bool TdtmCapturaCheque::gravaCheque(const LinhaCheque& linha, Money valor) {
    if (m_cnx->engine() == Engine::PostgreSQL) {
        try {
            return gravaChequeNoServidor(linha, valor);
        } catch (const DbError& e) {
            if (e.kind() == DbError::Kind::Unique)
                return false;
            throw;
        }
    }
    std::shared_ptr<const ResultSet> estado;
    // Whether the lot was found generated: a cheque of a generated lot is refused with the
    // sent-lot text, whatever else the insert met.
    const auto enviado = [&estado] {
        return estado && !estado->rows.isEmpty() && estado->rows.first().value(0).toBool();
    };
    try {
        // The lot's state and the insert are one transaction holding the lot: a generation
        // of the lot either comes after and writes this cheque, or came first and the cheque
        // is refused; it never lands in a generated lot outside its file. The read of the
        // state goes to the server with the insert, and is answered first: a cheque inserted
        // into a generated lot is rolled back with the transaction.
        TransactionGuard tx(*m_cnx);
        const int lote = m_qryLoteCheque.asInteger(QStringLiteral("cod_lote"));
        estado = m_cnx->selectAhead(sqlEstadoLote(true), {lote});
        m_qryCheque.append();
        m_qryCheque.setValue(QStringLiteral("cod_lote"), lote);
        for (const GrupoLinhaCheque& g : GruposLinhaCheque)
            m_qryCheque.setValue(QLatin1String(g.coluna), linha.*g.campo);
        m_qryCheque.setValue(QStringLiteral("vlr_cheque"), valor.toVariant());
        m_qryCheque.setValue(QStringLiteral("ind_devolvido"), false);
        m_qryCheque.post();
        if (enviado())
            throw ChequeEmLoteEnviado(LoteJaEnviado);
        Auditoria::registra(*m_cnx,
                            registroCheque(Auditoria::Acao::ChequeCapturado,
                                           m_qryLoteCheque.asString(QStringLiteral("num_lote")),
                                           linha, valor));
        tx.commit();
        return true;
    } catch (const DbError& e) {
        if (m_qryCheque.isEditing())
            m_qryCheque.cancel();
        if (enviado())
            throw ChequeEmLoteEnviado(LoteJaEnviado);
        if (e.kind() == DbError::Kind::Unique)
            return false;
        throw;
    }
}

void TdtmCapturaCheque::excluiCheque() {
    // Like the capture, the lot's state and the delete are one transaction holding the lot: a
    // cheque is deleted before a generation reads its lot, or refused once the lot is sent.
    try {
        TransactionGuard tx(*m_cnx);
        if (loteEnviado(m_qryCheque.asInteger(QStringLiteral("cod_lote")), true))
            throw DbError(LoteJaEnviado);
        LinhaCheque l;
        for (const GrupoLinhaCheque& g : GruposLinhaCheque)
            l.*g.campo = m_qryCheque.asString(QLatin1String(g.coluna));
        const Auditoria::Registro r = registroCheque(
            Auditoria::Acao::ChequeExcluido, m_qryLoteCheque.asString(QStringLiteral("num_lote")),
            l, Money::fromVariant(m_qryCheque.value(QStringLiteral("vlr_cheque"))));
        m_qryCheque.remove();
        Auditoria::registra(*m_cnx, r);
        tx.commit();
    } catch (const DbError&) {
        // The rollback put the list back as it was; another copy may have deleted the cheque
        // meanwhile, so the list is read again before the refusal is shown.
        const QVariant perto =
            m_qryCheque.isEmpty() ? QVariant() : m_qryCheque.value(QStringLiteral("cod_cheque"));
        try {
            m_qryCheque.open();
            if (perto.isValid())
                m_qryCheque.locate(QStringLiteral("cod_cheque"), perto);
        } catch (const DbError&) {
        }
        throw;
    }
}
