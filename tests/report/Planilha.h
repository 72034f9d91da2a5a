#pragma once

// Reading a spreadsheet the program wrote, in tests: through le_planilha.py, Python's openpyxl,
// which shares no code with the program (LE_PLANILHA names the script).

#include "platform/data/Money.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QVariant>

namespace planilha {

inline const QString Moeda = QStringLiteral("\"R$ \"#,##0.00");

struct Celula {
    QString tipo; // "s" text, "n" number, "d" date, "f" formula; empty: no cell
    QJsonValue valor;
    QString formato;
    QString formula;
    QJsonValue guardado; // a formula's value as the file stores it
    QString texto() const { return valor.toString(); }
    // A money amount read from a number.
    Money dinheiro() const { return Money::fromCents(qRound64(valor.toDouble() * 100)); }
    QDateTime data() const { return QDateTime::fromString(valor.toString(), Qt::ISODate); }
};

struct Aba {
    QString nome;
    QList<QList<Celula>> linhas;
    QJsonObject larguras;
    QString filtro;
    QString congelado;
    Celula at(int linha, int coluna) const { return linhas.value(linha).value(coluna); }
    // The row whose first cell is `texto`; -1 when none.
    int linhaCom(const QString& texto) const {
        for (int r = 0; r < linhas.size(); ++r)
            if (at(r, 0).texto() == texto)
                return r;
        return -1;
    }
    // The texts of a row, up to its last cell.
    QStringList textos(int linha) const {
        QStringList out;
        for (const Celula& c : linhas.value(linha))
            out << c.texto();
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
};

// The sheets of `arquivo`; none when it cannot be read (the reason in `erro`).
inline QList<Aba> le(const QString& arquivo, QString* erro = nullptr) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LE_PLANILHA), arquivo});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (erro)
            *erro = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    QList<Aba> abas;
    for (const QJsonValue& s : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        const QJsonObject o = s.toObject();
        Aba a;
        a.nome = o.value(QStringLiteral("name")).toString();
        a.larguras = o.value(QStringLiteral("widths")).toObject();
        a.filtro = o.value(QStringLiteral("filter")).toString();
        a.congelado = o.value(QStringLiteral("freeze")).toString();
        for (const QJsonValue& linha : o.value(QStringLiteral("cells")).toArray()) {
            QList<Celula> cs;
            for (const QJsonValue& c : linha.toArray()) {
                const QJsonObject x = c.toObject();
                cs << Celula{x.value(QStringLiteral("t")).toString(), x.value(QStringLiteral("v")),
                             x.value(QStringLiteral("f")).toString(),
                             x.value(QStringLiteral("formula")).toString(),
                             x.value(QStringLiteral("stored"))};
            }
            a.linhas << cs;
        }
        abas << a;
    }
    return abas;
}

} // namespace planilha
