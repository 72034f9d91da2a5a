/*
 * Reads one setting from INI text. readString loads the file's bytes and hands them to valueIn,
 * which decodes them, scans the lines in order while tracking whether the current section matches,
 * and returns the first matching key's value unquoted. No state is kept between calls.
 */
#include "platform/files/IniFile.h"

#include "platform/files/RecordFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace IniFile {

namespace {
// UTF-8 is tried first; any invalid sequence makes the whole text Latin-1 instead. The byte order
// mark is dropped after decoding so that it never becomes part of the first line.
QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString unquote(const QString& value) {
    const QString v = value.trimmed();
    // Only a pair of the same quote is removed: 'abc' gives abc, but "abc' stays as it is. A lone
    // quote character is too short to be a pair.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}
} // namespace

QString valueIn(const QByteArray& contents, const QString& section, const QString& key,
                const QString& fallback) {
    bool inSection = false;
    // The split is on LF alone; the CR of a CR LF line end stays on the line until trimmed()
    // removes it.
    const QStringList lines = decode(contents).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // For "[ Geral ]", close is 8 and mid(1, 7) is " Geral ", trimmed to "Geral". A header
            // with no ']' takes the rest of the line as its name.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Returning at once makes the first occurrence win. A later header of the same section
        // turns matching on again, so a key is also found in a second block of that section.
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return unquote(line.mid(eq + 1));
    }
    return fallback;
}

QString readString(const QString& path, const QString& section, const QString& key,
                   const QString& fallback) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    // A read error after opening also raises, so a partly read file never yields a value.
    if (f.error() != QFileDevice::NoError)
        throw FileError(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, f.errorString()));
    return valueIn(bytes, section, key, fallback);
}

} // namespace IniFile
