#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The one conversion point for dates between the program, the screens and the engines.
namespace DateCodec {

// Has the C library read the machine's time zone once, rather than look at its file again for
// each local date and time the program builds (a stat of /etc/localtime for each date shown,
// printed or checked). Called first thing in main, before any thread. A zone the environment
// already names (TZ) is left as it is; a change of the machine's zone is seen at the next start.
void readZoneOnce();

// Text stored by SQLite and bound to both engines: "YYYY-MM-DD HH:MM:SS".
QString toSql(const QDateTime& dt);
QString toSql(const QDate& d);
// Reads what an engine returns (QDateTime, QDate or our stored text); null for NULL or garbage.
QDateTime fromDb(const QVariant& v);

// The same reading as a date and a time of day, never looked up in the time zone: what a check
// of millions of rows compares. Invalid date for NULL or garbage.
struct Momento {
    QDate data;
    QTime hora;
    bool isValid() const { return data.isValid(); }
    bool operator==(const Momento&) const = default;
};
Momento momentoFromDb(const QVariant& v);

// The screens' "dd/mm/yyyy", independent of the machine's regional settings.
QString toText(const QDate& d);
// Parses "dd/mm/yyyy" strictly; an invalid QDate for anything else.
QDate fromText(const QString& text);

// The empty text of a date box.
inline const QString EmptyMask = QStringLiteral("  /  /    ");

} // namespace DateCodec
