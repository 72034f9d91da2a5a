#include "platform/data/Parameters.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace Parameters {

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Where the quoted text or comment that starts at `i` ends (the index of its last character),
// or -1 when none starts there.
qsizetype skipped(const QString& sql, qsizetype i) {
    const QChar c = sql.at(i);
    const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
    qsizetype end = -1;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        end = sql.indexOf(c, i + 1);
    else if (c == QLatin1Char('-') && next == c)
        end = sql.indexOf(QLatin1Char('\n'), i + 2);
    else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        end = sql.indexOf(QLatin1String("*/"), i + 2);
        if (end >= 0)
            ++end;
    } else
        return -1;
    return end < 0 ? sql.size() - 1 : end;
}

// The reading itself; `names` gets the name of each number, empty for a "?".
Numbered parse(const QString& sql, const QList<DbBinding>& bindings, QChar marker,
               QStringList& names) {
    Numbered out;
    out.text.reserve(sql.size() + sql.size() / 4 + 8);
    out.values.reserve(bindings.size());
    qsizetype positional = 0; // the next "?" takes the next value without a name
    qsizetype positionalUsed = 0;
    qsizetype positionalGiven = 0;
    for (const DbBinding& b : bindings)
        if (b.first.isEmpty())
            ++positionalGiven;
    names.reserve(bindings.size());
    // The text between placeholders is copied a stretch at a time: a return's audit entries
    // are statements of a thousand values.
    qsizetype copied = 0; // sql[copied, i) is still to be copied
    const auto place = [&](qsizetype at, qsizetype resume, qsizetype n) {
        out.text.append(QStringView(sql).sliced(copied, at - copied));
        out.text += marker;
        out.text += QString::number(n + 1);
        copied = resume;
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c != QLatin1Char('?') && c != QLatin1Char(':') && c != QLatin1Char('\'') &&
            c != QLatin1Char('"') && c != QLatin1Char('-') && c != QLatin1Char('/'))
            continue;
        const qsizetype end = skipped(sql, i);
        if (end >= 0) {
            i = end; // quotes and comments are copied as they are
        } else if (c == QLatin1Char('?')) {
            while (positional < bindings.size() && !bindings.at(positional).first.isEmpty())
                ++positional;
            if (positional >= bindings.size())
                throw DbError(QStringLiteral("A instrução tem mais parâmetros \"?\" do que os %1 "
                                             "valores informados.")
                                  .arg(positionalGiven));
            out.values << bindings.at(positional++).second;
            names << QString();
            ++positionalUsed;
            place(i, i + 1, out.values.size() - 1);
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && sql.at(i + 1) == c) {
            ++i; // a cast, "::"
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && sql.at(i + 1).isLetter()) {
            qsizetype j = i + 1;
            while (j < sql.size() && isNameChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i, j - i);
            qsizetype n = names.indexOf(name);
            if (n < 0) {
                const auto found =
                    std::find_if(bindings.begin(), bindings.end(),
                                 [&name](const DbBinding& b) { return b.first == name; });
                if (found == bindings.end())
                    throw DbError(QStringLiteral("Parâmetro %1 sem valor.").arg(name));
                out.values << found->second;
                names << name;
                n = out.values.size() - 1;
            }
            place(i, j, n);
            i = j - 1;
        }
    }
    out.text.append(QStringView(sql).sliced(copied));
    for (const DbBinding& b : bindings)
        if (!b.first.isEmpty() && !names.contains(b.first))
            throw DbError(QStringLiteral("Parâmetro %1 não existe na instrução.").arg(b.first));
    if (positionalUsed != positionalGiven)
        throw DbError(QStringLiteral("A instrução tem %1 parâmetros \"?\" e recebeu %2 valores.")
                          .arg(positionalUsed)
                          .arg(positionalGiven));
    return out;
}

// A statement as read once: its numbered text and the name of each number ("" for a "?").
struct Shape {
    QString text;
    QStringList names;
};

// The values of `shape`'s numbers from `bindings`, or nothing when they do not match it
// exactly (the reading then tells what is wrong).
std::optional<QVariantList> valuesFor(const Shape& shape, const QList<DbBinding>& bindings) {
    QVariantList values;
    values.reserve(shape.names.size());
    qsizetype positional = 0;
    qsizetype positionalUsed = 0;
    for (const QString& name : shape.names) {
        if (name.isEmpty()) {
            while (positional < bindings.size() && !bindings.at(positional).first.isEmpty())
                ++positional;
            if (positional >= bindings.size())
                return std::nullopt;
            values << bindings.at(positional++).second;
            ++positionalUsed;
            continue;
        }
        const auto found = std::find_if(bindings.begin(), bindings.end(),
                                        [&name](const DbBinding& b) { return b.first == name; });
        if (found == bindings.end())
            return std::nullopt;
        values << found->second;
    }
    qsizetype positionalGiven = 0;
    for (const DbBinding& b : bindings) {
        if (b.first.isEmpty())
            ++positionalGiven;
        else if (!shape.names.contains(b.first))
            return std::nullopt;
    }
    if (positionalGiven != positionalUsed)
        return std::nullopt;
    return values;
}

} // namespace

Numbered number(const QString& sql, const QList<DbBinding>& bindings, QChar marker) {
    // The statements a screen runs again and again (the cheques of a lot, a return's audit
    // entries of a thousand values) are read once per thread and engine's marker.
    thread_local QHash<QString, Shape> read[2];
    if (marker != QLatin1Char('?') && marker != QLatin1Char('$')) {
        QStringList names;
        return parse(sql, bindings, marker, names);
    }
    QHash<QString, Shape>& cache = read[marker == QLatin1Char('?') ? 0 : 1];
    const auto it = cache.constFind(sql);
    if (it != cache.constEnd())
        if (std::optional<QVariantList> values = valuesFor(*it, bindings))
            return {it->text, std::move(*values)};
    Shape shape;
    Numbered out = parse(sql, bindings, marker, shape.names);
    shape.text = out.text;
    if (cache.size() >= 256)
        cache.clear();
    cache.insert(sql, std::move(shape));
    return out;
}

} // namespace Parameters
