/*
 * Splits, rebuilds and checks the 30-digit cheque line through one table, GruposLinhaCheque. Its
 * offsets and member pointers drive both the split into LinhaCheque and the join back, so for a
 * full-length line the two undo each other. ValidaLinhaCheque tests the three modulus-10 check
 * digits in a fixed order, and the message functions turn its result character into the operator's
 * warning.
 */
#include "core/LinhaCheque.h"

#include <QStringList>

// Starts are from 0 and run on without gaps: each inicio is the previous inicio plus its largura,
// ending at 29 + 1 = 30. Widening one group means moving every later start.
const std::array<GrupoLinhaCheque, 9> GruposLinhaCheque = {{
    {"num_banco", "Banco", 0, 3, &LinhaCheque::banco},
    {"num_agencia", "Agência", 3, 4, &LinhaCheque::agencia},
    {"num_dv2", "Dv2", 7, 1, &LinhaCheque::dv2},
    {"num_compe", "Comp.", 8, 3, &LinhaCheque::compe},
    {"num_cheque", "Nº cheque", 11, 6, &LinhaCheque::numCheque},
    {"num_tipificacao", "Tipif.", 17, 1, &LinhaCheque::tipificacao},
    {"num_dv1", "Dv1", 18, 1, &LinhaCheque::dv1},
    {"num_conta", "Nº conta", 19, 10, &LinhaCheque::conta},
    {"num_dv3", "Dv3", 29, 1, &LinhaCheque::dv3},
}};

QStringList ColunasLinhaCheque(const QString& prefixo) {
    QStringList out;
    for (const GrupoLinhaCheque& g : GruposLinhaCheque)
        out << prefixo + QLatin1String(g.coluna);
    return out;
}

QStringList LinhaCheque::grupos() const {
    QStringList out;
    for (const GrupoLinhaCheque& g : GruposLinhaCheque)
        out << this->*g.campo;
    return out;
}

QString LinhaCheque::joined() const {
    return grupos().join(QString());
}

QString LinhaCheque::formatted() const {
    const QString line = joined();
    // Cuts after 8 and 18 characters, so a full line gives parts of 8, 10 and 12. A short line
    // leaves empty parts, which removeAll drops so that no blank is doubled or left at the end.
    QStringList parts{line.left(8), line.mid(8, 10), line.mid(18)};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

LinhaCheque SeparaLinhaCheque(const QString& line) {
    const QString l = line.left(TamanhoLinhaCheque);
    LinhaCheque c;
    for (const GrupoLinhaCheque& g : GruposLinhaCheque)
        c.*g.campo = l.mid(g.inicio, g.largura);
    return c;
}

int CalculaDVModulo10(const QString& digits) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        const int product = (c.unicode() - '0') * weight;
        // A product of two digits counts the sum of its digits. For "18": 8×2 = 16 counts 7, then
        // 1×1 = 1, so the sum is 8 and the result is 10 − 8 = 2.
        sum += product / 10 + product % 10;
        weight = 3 - weight;
    }
    // An empty text sums 0 and yields 0.
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

namespace {
// Whether the digit at `checkPos` checks the `len` digits from `from` (positions from 1).
bool groupHolds(const QString& line, int from, int len, int checkPos) {
    // Positions are from 1, so the line must reach both the group's last digit and the check
    // digit.
    if (line.size() < checkPos || line.size() < from + len - 1)
        return false;
    const int dv = CalculaDVModulo10(line.mid(from - 1, len));
    return dv >= 0 && line[checkPos - 1] == QChar(u'0' + dv);
}
} // namespace

QChar ValidaLinhaCheque(const QString& line) {
    // The order decides which digit is reported when several fail.
    if (!groupHolds(line, 1, 7, 19))
        return QLatin1Char('2');
    if (!groupHolds(line, 9, 10, 8))
        return QLatin1Char('1');
    if (!groupHolds(line, 20, 10, 30))
        return QLatin1Char('3');
    return QLatin1Char('0');
}

QString MensagemLinhaIncompleta() {
    return QStringLiteral("A Linha do Cheque não é válida!");
}

QString MensagemLinhaCheque(QChar resultado) {
    switch (resultado.unicode()) {
    case u'1':
        return QStringLiteral("DV-1 Inválido. Verifique!!");
    case u'2':
        return QStringLiteral("DV-2 Inválido. Verifique!!");
    case u'3':
        return QStringLiteral("DV-3 Inválido. Verifique!!");
    default:
        return {};
    }
}
