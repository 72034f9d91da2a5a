/*
 * Builds the salary payment file as fixed-width Windows-1252 byte records and checks it before the
 * operator confirms. Field helpers encode each value, then pad it or check its width. On a bad
 * value they throw CampoInvalido with a message naming the member or employee and the field.
 * registros chains these helpers into the header, one detail per employee and the trailer, summing
 * the amounts in cents as it goes. confere builds the records with a fixed date, runs them through
 * VerificaArquivo, and maps the first problem's record and position back to a named field through
 * the Campo tables.
 */
#include "bankformats/ArquivoPagamento.h"

#include "bankformats/VerificaArquivo.h"

#include <QStringEncoder>

namespace ArquivoPagamento {

namespace {

// Amounts take 17 digits; MaxAmount is the largest 17-digit number, and MaxRecords the largest
// count the trailer's 5 digits hold.
constexpr int AmountWidth = 17;
constexpr qint64 MaxAmount = 99999999999999999LL;
constexpr int MaxRecords = 99999;

QString quem(const Associado& a) {
    return QStringLiteral("O associado \"%1\"").arg(a.nomAssociado);
}

QString quem(const Funcionario& f) {
    return QStringLiteral("O funcionário \"%1\"").arg(f.nomFuncionario);
}

[[noreturn]] void recusa(const QString& quem, const QString& texto) {
    throw CampoInvalido(quem + QLatin1Char(' ') + texto);
}

// Any character cp1252 rejects makes the whole field refused, with its name and value in the text.
QByteArray bytes(const QString& quem, const QString& campo, const QString& valor) {
    const std::optional<QByteArray> b = cp1252(valor);
    if (!b)
        recusa(quem, QStringLiteral("tem no campo \"%1\" o valor \"%2\", com um caractere que o "
                                    "arquivo do banco não aceita.")
                         .arg(campo, valor));
    return *b;
}

// The value filled on the left with `fill` to `width`; a wider value is refused.
QByteArray esquerda(const QString& quem, const QString& campo, const QString& valor, int width,
                    char fill) {
    // Width is compared in characters before encoding; cp1252 gives one byte per character, so the
    // byte count matches. Example: account "12345" at width 10 becomes "0000012345".
    if (valor.size() > width)
        recusa(quem, QStringLiteral("tem no campo \"%1\" o valor \"%2\", mais largo que os %3 "
                                    "caracteres do arquivo.")
                         .arg(campo, valor)
                         .arg(width));
    const QByteArray b = bytes(quem, campo, valor);
    return QByteArray(width - b.size(), fill) + b;
}

// A value that must fill its place exactly.
QByteArray exato(const QString& quem, const QString& campo, const QString& valor, int width) {
    // Used for the two-character codes; "1" or "123" is refused rather than padded.
    if (valor.size() != width)
        recusa(quem, QStringLiteral("tem no campo \"%1\" o valor \"%2\", que não tem exatamente "
                                    "%3 caracteres.")
                         .arg(campo, valor)
                         .arg(width));
    return bytes(quem, campo, valor);
}

QByteArray valor(const QString& quem, qint64 centavos) {
    const QByteArray t = QByteArray::number(centavos);
    // A negative amount would put a '-' in the field, so it is refused like an amount that is too
    // wide. Example: 150000 cents becomes eleven zeros followed by "150000".
    if (centavos < 0 || t.size() > AmountWidth)
        recusa(quem, QStringLiteral("tem um valor que não cabe no arquivo do banco."));
    return QByteArray(AmountWidth - t.size(), '0') + t;
}

QByteArray brancos(int n) {
    return QByteArray(n, ' ');
}

// A value and the positions of its record it is written to, to name the field of a position
// the file check refuses.
struct Campo {
    // Positions start at 1 and include both ends, the same numbering as VerificaArquivo's
    // Problema::inicio.
    int inicio;
    int fim;
    QString nome;
    QString valor;
};

// Header layout: "01" at 1–2, bank at 3–5, agency at 6–9, agreement at 10–16, blanks at 17–26,
// movement code at 27–28, destination at 29–30, date at 31–38.
QList<Campo> campos(const Associado& a, const QString& numCodMovimento) {
    return {{3, 5, QStringLiteral("Nº Banco"), a.numBancoob},
            {6, 9, QStringLiteral("Agência"), a.numAgBancoob},
            {10, 16, QStringLiteral("Nº conv."), a.numConvBancoob},
            {27, 28, QStringLiteral("Cód. movimento"), numCodMovimento},
            {29, 30, QStringLiteral("Dest. mov."), a.idtDstMovBancoob}};
}

// Detail layout: "1C" at 1–2, account at 3–12, name at 13–52, CPF at 53–66, blanks at 67–78, "000"
// at 79–81, blanks at 82–111, amount at 112–128, blanks at 129–200.
QList<Campo> campos(const Funcionario& f) {
    return {{3, 12, QStringLiteral("Nº conta"), f.numCcBancoob},
            {13, 52, QStringLiteral("Funcionário"), f.nomFuncionario},
            {53, 66, QStringLiteral("Cpf"), f.numCpf},
            {112, 128, QStringLiteral("Salário"), f.vlrSalario.format(2)}};
}

} // namespace

std::optional<QByteArray> cp1252(const QString& text) {
    // The encoder passes the control characters U+0081, U+008D, U+008F, U+0090 and U+009D
    // through as the five bytes the code page leaves undefined; no name or code holds one.
    for (const QChar c : text)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            return std::nullopt;
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    QByteArray out = encoder.encode(text);
    if (!encoder.isValid() || encoder.hasError())
        return std::nullopt;
    return out;
}

QList<QByteArray> registros(const Associado& a, const QString& numCodMovimento,
                            const QDate& dataPagamento, const QList<Funcionario>& funcionarios) {
    QList<QByteArray> out;
    out.reserve(funcionarios.size() + 2);

    // 2 + 3 + 4 + 7 + 10 + 2 + 2 + 8 + 162 = 200 bytes.
    QByteArray header = "01";
    header += esquerda(quem(a), QStringLiteral("Nº Banco"), a.numBancoob, 3, '0');
    header += esquerda(quem(a), QStringLiteral("Agência"), a.numAgBancoob, 4, '0');
    header += esquerda(quem(a), QStringLiteral("Nº conv."), a.numConvBancoob, 7, '0');
    header += brancos(10);
    header += exato(quem(a), QStringLiteral("Cód. movimento"), numCodMovimento, 2);
    header += exato(quem(a), QStringLiteral("Dest. mov."), a.idtDstMovBancoob, 2);
    header += dataPagamento.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    header += brancos(162);
    out += header;

    qint64 soma = 0;
    for (const Funcionario& f : funcionarios) {
        const QString q = quem(f);
        // 2 + 10 + 40 + 14 + 12 + 3 + 30 + 17 + 72 = 200 bytes.
        QByteArray d = "1C";
        d += esquerda(q, QStringLiteral("Nº conta"), f.numCcBancoob, 10, '0');
        // A longer name is cut, as the bank's field holds 40 characters.
        d += bytes(q, QStringLiteral("Funcionário"), f.nomFuncionario.left(40)).leftJustified(40);
        d += esquerda(q, QStringLiteral("Cpf"), f.numCpf, 14, '0');
        d += brancos(12);
        d += "000";
        d += brancos(30);
        const qint64 centavos = f.vlrSalario.cents();
        d += valor(q, centavos);
        d += brancos(72);
        soma += centavos;
        // Each amount has at most 17 digits; the sum is checked before it could overflow.
        if (soma > MaxAmount)
            recusa(QStringLiteral("O total do arquivo"),
                   QStringLiteral("passa de 17 dígitos em centavos."));
        out += d;
    }

    // Checked after the loop, so a bad employee field is reported before a count that is too
    // large.
    if (funcionarios.size() > MaxRecords)
        recusa(QStringLiteral("O arquivo"),
               QStringLiteral("teria mais de %1 funcionários, que o banco não aceita.")
                   .arg(MaxRecords));
    // 1 + 22 + 5 + 17 + 155 = 200 bytes.
    QByteArray trailer = "9";
    trailer += QByteArray(22, '0');
    trailer += QByteArray::number(funcionarios.size()).rightJustified(5, '0');
    trailer += valor(QStringLiteral("O total do arquivo"), soma);
    trailer += brancos(155);
    out += trailer;
    return out;
}

void confere(const Associado& a, const QString& numCodMovimento,
             const QList<Funcionario>& funcionarios) {
    // Any valid date: the payment date comes from a date box that holds only real dates.
    QByteArray conteudo;
    // A CampoInvalido from registros leaves here first. The records are joined with CR LF because
    // the check reports any other line end.
    for (const QByteArray& r : registros(a, numCodMovimento, QDate(2000, 1, 1), funcionarios))
        conteudo += r + "\r\n";
    const VerificaArquivo::Resultado r = VerificaArquivo::verifica(conteudo);
    if (r.ok())
        return;
    const VerificaArquivo::Problema& p = r.problemas.first();
    // Record 1 is the header and records 2 to n+1 are details. Example: a problem in record 3
    // belongs to funcionarios[1].
    const bool cabecalho = p.registro == 1;
    const bool detalhe = p.registro >= 2 && p.registro <= funcionarios.size() + 1;
    if (cabecalho || detalhe) {
        const Funcionario* f = detalhe ? &funcionarios.at(p.registro - 2) : nullptr;
        // The first field whose range holds the problem's start position names the error.
        // Positions outside every table entry, and position 0 for whole-record problems, fall
        // through to the generic message.
        for (const Campo& c : f ? campos(*f) : campos(a, numCodMovimento))
            if (p.inicio >= c.inicio && p.inicio <= c.fim)
                recusa(f ? quem(*f) : quem(a),
                       QStringLiteral("tem no campo \"%1\" o valor \"%2\", que o arquivo do "
                                      "banco recusa: %3.")
                           .arg(c.nome, c.valor, p.texto));
    }
    throw CampoInvalido(QStringLiteral("O arquivo não passaria na conferência: ") + p.descricao());
}

} // namespace ArquivoPagamento
