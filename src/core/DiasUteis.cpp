/*
 * Tells holidays from the feriado table and moves a holiday to a business day. AjustaDiaUtil asks
 * EhFeriado about the given date, then about each weekday it tries, one day at a time, so a search
 * can make up to BuscaDiaUtilMaxDias queries.
 */
#include "core/DiasUteis.h"

#include "platform/data/DateCodec.h"
#include "platform/data/Dialect.h"

bool EhFeriado(const QDate& date, const Connection& cnx) {
    const Engine e = cnx.engine();
    // The first pair matches one-off holidays (flag false) on the exact date; the second matches
    // yearly holidays against the "dd/MM" text, e.g. 25/12 in any year.
    const QString sql = QStringLiteral("select count(*) from feriado"
                                       " where (ind_dia_fixo = ? and %1 = %2)"
                                       " or (ind_dia_fixo = ? and %3 = ?)")
                            .arg(Dialect::datePart(e, QStringLiteral("dat_feriado")),
                                 Dialect::datePart(e, QStringLiteral("?")),
                                 Dialect::dayMonth(e, QStringLiteral("dat_feriado")));
    const QString dayMonth = date.toString(QStringLiteral("dd/MM"));
    // The values follow the placeholders' order.
    return cnx.selectValue(sql, {false, date, true, dayMonth}).toLongLong() != 0;
}

namespace {
bool isWeekend(const QDate& d) {
    return d.dayOfWeek() == Qt::Saturday || d.dayOfWeek() == Qt::Sunday;
}
} // namespace

QString AjustaDiaUtil(const QString& date, const Connection& cnx, const QString& direction) {
    const QDate given = DateCodec::fromText(date);
    if (!given.isValid())
        throw DbError(QStringLiteral("Data inválida: \"%1\".").arg(date));
    if (!EhFeriado(given, cnx))
        return date;
    // Any direction other than "P" searches backwards.
    const int step = direction == QLatin1String("P") ? 1 : -1;
    QDate d = given;
    // A Friday holiday with "P" skips Saturday and Sunday and returns Monday, unless Monday is a
    // holiday too.
    for (int i = 0; i < BuscaDiaUtilMaxDias; ++i) {
        d = d.addDays(step);
        if (!isWeekend(d) && !EhFeriado(d, cnx))
            return DateCodec::toText(d);
    }
    throw DbError(
        QStringLiteral("Nenhum dia útil encontrado nos %1 dias %2 %3.")
            .arg(QString::number(BuscaDiaUtilMaxDias),
                 step > 0 ? QStringLiteral("seguintes a") : QStringLiteral("anteriores a"), date));
}
