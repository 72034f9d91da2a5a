/*
 * Turns one stored cheque into its 100-byte deposit/custody record. When a line group or the value
 * cannot be written as the layout needs, it throws RecordError, naming the cheque by bank, agency
 * and number.
 */
#include "bankformats/DepositoCustodia.h"

#include <limits>

namespace DepositoCustodia {

namespace {

constexpr int ValueWidth = 17;

QString naming(const Cheque& c) {
    return QStringLiteral("o cheque do banco %1, agência %2, número %3")
        .arg(c.linha.banco, c.linha.agencia, c.linha.numCheque);
}

[[noreturn]] void refuse(const Cheque& c, const QString& what) {
    throw RecordError(naming(c) + QStringLiteral(" ") + what + QLatin1Char('.'));
}

bool allDigits(const QString& s) {
    for (const QChar ch : s)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QByteArray registro(const Cheque& c) {
    QByteArray out;
    out.reserve(RecordWidth);
    out += '1';
    // The groups are copied in GruposLinhaCheque's order after the "1"; the member pointer picks
    // each field of the line.
    for (const GrupoLinhaCheque& g : GruposLinhaCheque) {
        const QString& valor = c.linha.*g.campo;
        if (valor.size() != g.largura || !allDigits(valor))
            refuse(c, QStringLiteral("tem no campo \"%1\" o valor \"%2\", que não tem "
                                     "exatamente %3")
                          .arg(QString::fromUtf8(g.titulo), valor,
                               g.largura == 1 ? QStringLiteral("1 dígito")
                                              : QStringLiteral("%1 dígitos").arg(g.largura)));
        // The width and digits were checked just above, so toLatin1 gives one byte per digit.
        out += valor.toLatin1();
    }
    if (c.valor.isZero())
        refuse(c, QStringLiteral("tem valor zero"));
    if (c.valor.isNegative())
        refuse(c, QStringLiteral("tem valor negativo"));
    // Converting to cents and back changes a value with a fraction of a centavo, so the comparison
    // detects it.
    if (Money::fromCents(c.valor.cents()) != c.valor)
        refuse(c, QStringLiteral("tem valor com frações de centavo"));
    // Every amount Money can hold has at most 17 digits in centavos.
    static_assert(std::numeric_limits<qint64>::max() / (Money::Scale / 100) < 100000000000000000LL);
    const QByteArray cents = QByteArray::number(c.valor.cents());
    // Example: R$ 1.234,56 is 123456 cents, written as eleven zeros followed by "123456".
    out += QByteArray(ValueWidth - cents.size(), '0') + cents;
    out += "00000000";
    out += "0000000000";
    out += QByteArray(34, ' ');
    return out;
}

} // namespace DepositoCustodia
