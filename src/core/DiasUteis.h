#pragma once

#include "platform/data/Connection.h"

#include <QDate>
#include <QString>

// Whether the date is a holiday: a one-off holiday on that date, or a yearly holiday on its
// day and month. One query.
bool EhFeriado(const QDate& date, const Connection& cnx);

// A holiday moved to the nearest business day (neither weekend nor holiday) after it when
// `direction` is "P", before it otherwise. A date that is not a holiday comes back unchanged,
// even on a weekend. Dates are "dd/mm/yyyy" text. Raises DbError for a text that is not such a
// date, or when no business day lies within BuscaDiaUtilMaxDias days.
QString AjustaDiaUtil(const QString& date, const Connection& cnx, const QString& direction);

inline constexpr int BuscaDiaUtilMaxDias = 60;
