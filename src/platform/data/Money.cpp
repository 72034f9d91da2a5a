/*
 * Implements the fixed-point Money type: an amount is one qint64 of ten-thousandths of a real.
 * parse, format and cents() convert between that number and the operator's Brazilian text or whole
 * cents without going through floating point.
 */
#include "platform/data/Money.h"

#include <QRegularExpression>

qint64 Money::cents() const {
    // Rounded from the remainder, so that the largest amounts do not overflow on the way.
    const qint64 whole = m_units / 100;
    const qint64 rest = m_units % 100;
    // Rounds half away from zero for either sign: 12350 units give 123 + 1 = 124 cents, and -150
    // units give -1 - 1 = -2.
    return rest >= 50 ? whole + 1 : rest <= -50 ? whole - 1 : whole;
}

std::optional<Money> Money::fromCentsChecked(qint64 cents) {
    qint64 units = 0;
    // The compiler builtin stores the product and returns true when it does not fit in a qint64.
    if (__builtin_mul_overflow(cents, qint64(100), &units))
        return std::nullopt;
    return Money(units);
}

std::optional<Money> Money::parse(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("R$")))
        t = t.mid(2).trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3}(\\.\\d{3})+|\\d*)(,(\\d*))?$"));
    const auto m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(1);
    whole.remove(QLatin1Char('.'));
    const QString frac = m.captured(4);
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    // At most 14 whole digits keep w * Scale + f within qint64, since a 14-digit number times
    // 10000 stays below 10^18.
    if (frac.size() > 4 || whole.size() > 14)
        return std::nullopt;
    const qint64 w = whole.isEmpty() ? 0 : whole.toLongLong();
    // The fraction is padded to four digits: "1.234,5" gives whole 1234 and frac "5000", so 12 345
    // 000 units.
    const qint64 f = (frac + QString(4 - frac.size(), QLatin1Char('0'))).toLongLong();
    const qint64 units = w * Scale + f;
    return Money(negative ? -units : units);
}

static QString groupThousands(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A dot goes before each digit that has a multiple of three digits after it: "1234567"
        // becomes "1.234.567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

QString Money::format(int decimals, bool thousands) const {
    qint64 div = 1;
    for (int i = decimals; i < 4; ++i)
        div *= 10;
    // Unsigned, so that the most negative amount has an absolute value and rounding the largest
    // ones up does not overflow.
    quint64 a = m_units < 0 ? 0 - quint64(m_units) : quint64(m_units);
    // With two decimals div is 100: 12 345 678 units (R$ 1.234,5678) become 123 456, plus 1 for
    // the remainder 78, shown as "1.234,57".
    a = a / div + (div > 1 && a % div >= quint64(div / 2) ? 1 : 0); // rounded to the shown decimals
    quint64 pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    const QString whole = QString::number(a / pow);
    QString out = thousands ? groupThousands(whole) : whole;
    if (decimals > 0)
        out += QLatin1Char(',') + QStringLiteral("%1").arg(a % pow, decimals, 10, QLatin1Char('0'));
    // The sign is added only when the rounded figure is not zero, so a tiny negative amount reads
    // "0,00".
    if (m_units < 0 && a != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString Money::formatTotal() const {
    // "###,###,###.00": no leading zero before the decimal comma.
    QString s = format(2);
    if (s.startsWith(QLatin1String("0,")))
        s = s.mid(1);
    else if (s.startsWith(QLatin1String("-0,")))
        s = QLatin1Char('-') + s.mid(2);
    return QStringLiteral("R$ ") + s;
}

Money Money::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return Money();
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    // The string is read as a count of units, not as formatted text; text that is not a plain
    // integer gives zero units.
    if (v.metaType().id() == QMetaType::QString) {
        // Text from an engine that returned a number as text.
        return Money(v.toString().toLongLong());
    }
    return Money(v.toLongLong());
}
