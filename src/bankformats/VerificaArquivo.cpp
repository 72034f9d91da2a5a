/*
 * Checks the bytes of a bank file and collects every problem instead of stopping at the first.
 * separa splits the content into record views that remember how each line ended. verifica picks
 * the file type from the first record and runs that type's checks. For each line a Registro checks
 * the ending, the width and each field, and reports through Resultado::anota, which lists at most
 * MaxListados problems but counts them all. Amounts are summed into the result until Money's
 * limit, and the salary trailer is compared with that sum and with the detail count. exige turns a
 * failed check into a FileError listing the first five problems.
 */
#include "bankformats/VerificaArquivo.h"

#include "core/LinhaCheque.h"
#include "platform/data/Money.h"
#include "platform/files/RecordFile.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <limits>

namespace VerificaArquivo {

namespace {

constexpr int LarguraDeposito = 100;
constexpr int LarguraSalario = 200;

// One record of the file: its bytes without the line end, and how the line ended.
struct Linha {
    QByteArrayView bytes;
    bool soLf = false;   // ended by LF alone
    bool semFim = false; // the file ends without a line end
};

// The records of a file, as views into its content: a big file is not copied record by record.
QList<Linha> separa(const QByteArray& conteudo) {
    QList<Linha> linhas;
    const QByteArrayView todo(conteudo);
    qsizetype inicio = 0;
    while (inicio < todo.size()) {
        const qsizetype lf = conteudo.indexOf('\n', inicio);
        Linha l;
        if (lf < 0) {
            l.bytes = todo.sliced(inicio);
            l.semFim = true;
            inicio = todo.size();
        } else {
            l.bytes = todo.sliced(inicio, lf - inicio);
            if (l.bytes.endsWith('\r'))
                l.bytes.chop(1);
            else
                l.soLf = true;
            inicio = lf + 1;
        }
        linhas << l;
    }
    return linhas;
}

// An amount for the texts: "R$ 1.234,56", "R$ 0,29"; beyond what Money holds, says so.
QString emReais(qint64 centavos) {
    const std::optional<Money> m = Money::fromCentsChecked(centavos);
    return m ? QStringLiteral("R$ ") + m->format(2)
             : QStringLiteral("acima de R$ ") +
                   Money::fromUnits(std::numeric_limits<qint64>::max()).format(2);
}

// Adds a record's amount to a total; false, leaving the total as it was, when the sum would go
// beyond what Money holds (about R$ 922 trillion, far above any real file).
bool acumula(qint64& total, qint64 centavos) {
    // Both are at most 17 digits of cents, so their sum cannot overflow.
    if (!Money::fromCentsChecked(total + centavos))
        return false;
    total += centavos;
    return true;
}

// The checks of one record, field by field; positions from 1 as the layouts give them.
class Registro {
public:
    // Whole-record problems are reported at position 0, and the field checks still run afterwards;
    // only the first CR inside the record is reported.
    Registro(const Linha& linha, int numero, int largura, Resultado& r)
        : m_bytes(linha.bytes), m_numero(numero), m_r(r) {
        if (linha.semFim)
            falha(0, 0, QStringLiteral("o último registro não termina com CR LF"));
        else if (linha.soLf)
            falha(0, 0, QStringLiteral("registro terminado só com LF, sem CR"));
        const auto cr = std::find(m_bytes.begin(), m_bytes.end(), '\r');
        if (cr != m_bytes.end()) {
            const int posicao = int(cr - m_bytes.begin()) + 1;
            falha(posicao, posicao, QStringLiteral("CR no meio do registro"));
        }
        if (m_bytes.size() != largura)
            falha(0, 0,
                  QStringLiteral("o registro tem %1 caracteres em vez de %2")
                      .arg(m_bytes.size())
                      .arg(largura));
    }

    // The field's bytes; fewer, or none, when the record ends before the field does.
    QByteArrayView campo(int inicio, int fim) const {
        // Example: in a 90-byte record, campo(67, 100) gives the 24 bytes 67–90, and campo(95,
        // 100) gives none.
        const qsizetype de = qMin<qsizetype>(inicio - 1, m_bytes.size());
        return m_bytes.sliced(de, qMin<qsizetype>(fim - inicio + 1, m_bytes.size() - de));
    }

    // A field cut short by the record's end never equals the expected bytes, so it fails here.
    bool constante(int inicio, int fim, const QByteArray& esperado, const QString& nome) {
        if (campo(inicio, fim) == QByteArrayView(esperado))
            return true;
        falha(inicio, fim,
              QStringLiteral("%1: esperado \"%2\"").arg(nome, QString::fromLatin1(esperado)));
        return false;
    }
    // A non-digit is reported before a short field, so "termina antes" means that every byte
    // present was a digit.
    bool digitos(int inicio, int fim, const QString& nome) {
        const QByteArrayView c = campo(inicio, fim);
        for (char ch : c)
            if (ch < '0' || ch > '9') {
                falha(inicio, fim, QStringLiteral("%1 com caractere que não é dígito").arg(nome));
                return false;
            }
        if (c.size() != fim - inicio + 1) {
            falha(inicio, fim,
                  QStringLiteral("%1: o registro termina antes do fim do campo").arg(nome));
            return false;
        }
        return true;
    }
    void brancos(int inicio, int fim) {
        const QByteArrayView c = campo(inicio, fim);
        if (c.size() != fim - inicio + 1 || c.count(' ') != c.size())
            falha(inicio, fim, QStringLiteral("campo que deve ficar em branco"));
    }
    // Bytes from 0x80 upward pass, since accented letters in Windows-1252 live there; the cast
    // keeps them from reading as negative, which would look like control characters.
    void texto(int inicio, int fim, const QString& nome) {
        // One byte per character; control characters would break the bank's reading.
        for (char ch : campo(inicio, fim))
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
                falha(inicio, fim, QStringLiteral("%1 com caractere de controle").arg(nome));
                return;
            }
    }
    // A field of digits that passed digitos(), as a number.
    qint64 numero(int inicio, int fim) const { return campo(inicio, fim).toLongLong(); }
    void falha(int inicio, int fim, const QString& texto) {
        m_r.anota(Problema{m_numero, inicio, fim, texto});
    }

private:
    QByteArrayView m_bytes;
    int m_numero;
    Resultado& m_r;
};

// A CMC-7 line of 30 digits as two numbers of 15 digits: a small key for finding it again.
QPair<qint64, qint64> chaveDaLinha(QByteArrayView linha) {
    return {linha.first(15).toLongLong(), linha.sliced(15).toLongLong()};
}

// The problem of an amount that takes the file's total beyond what the program sums.
const QString TotalExcedido = QStringLiteral("valor que leva o total do arquivo além do maior "
                                             "total que o programa soma exatamente");

// Deposit/custody files have no header or trailer: every record is checked the same way.
void verificaDeposito(const QList<Linha>& linhas, Resultado& r) {
    // The record where each CMC-7 line was first seen: the same cheque twice would be
    // presented twice.
    QHash<QPair<qint64, qint64>, int> vistos;
    for (int i = 0; i < linhas.size(); ++i) {
        Registro reg(linhas[i], i + 1, LarguraDeposito, r);
        reg.constante(1, 1, "1", QStringLiteral("código do registro"));
        if (reg.digitos(2, 31, QStringLiteral("linha CMC-7"))) {
            const QString linha = QString::fromLatin1(reg.campo(2, 31));
            // A result of '1', '2' or '3' names which check digit failed; any other result reports
            // nothing here.
            const QChar dv = ValidaLinhaCheque(linha);
            // The positions in the file of the check digit that failed and of what it checks.
            if (dv == QLatin1Char('2'))
                reg.falha(2, 20,
                          QStringLiteral("dígito verificador da posição 20 não confere com "
                                         "as posições 2 a 8 (linha CMC-7)"));
            else if (dv == QLatin1Char('1'))
                reg.falha(9, 19,
                          QStringLiteral("dígito verificador da posição 9 não confere com "
                                         "as posições 10 a 19 (linha CMC-7)"));
            else if (dv == QLatin1Char('3'))
                reg.falha(21, 31,
                          QStringLiteral("dígito verificador da posição 31 não confere "
                                         "com as posições 21 a 30 (linha CMC-7)"));
            const QPair<qint64, qint64> chave = chaveDaLinha(reg.campo(2, 31));
            // value() returns 0 for a line not yet seen, and record numbers start at 1, so 0 can
            // only mean a first sighting.
            if (const int primeiro = vistos.value(chave))
                reg.falha(2, 31,
                          QStringLiteral("cheque repetido: a mesma linha CMC-7 do registro %1")
                              .arg(primeiro));
            else
                vistos.insert(chave, i + 1);
        }
        if (reg.digitos(32, 48, QStringLiteral("valor"))) {
            const qint64 centavos = reg.numero(32, 48);
            if (centavos == 0)
                reg.falha(32, 48, QStringLiteral("valor zero"));
            // After the first overflow the total is no longer summed, and no further overflow is
            // reported.
            if (!r.totalExcedido && !acumula(r.totalCentavos, centavos)) {
                r.totalExcedido = true;
                reg.falha(32, 48, TotalExcedido);
            }
        }
        reg.constante(49, 66, QByteArray(18, '0'), QStringLiteral("campos de zeros"));
        reg.brancos(67, 100);
    }
}

// The first record is read as the header and the last as the trailer; with a single record, the
// header check wins.
void verificaSalario(const QList<Linha>& linhas, Resultado& r) {
    const int n = int(linhas.size());
    if (n < 2)
        r.anota(Problema{0, 0, 0,
                         QStringLiteral("o arquivo precisa de um cabeçalho e de um registro "
                                        "final")});
    int detalhes = 0;
    for (int i = 0; i < n; ++i) {
        Registro reg(linhas[i], i + 1, LarguraSalario, r);
        const QByteArrayView tipo = reg.campo(1, 2);
        const bool primeiro = i == 0;
        const bool ultimo = i == n - 1;
        if (primeiro) {
            // A wrong type skips the rest of that record's field checks, since its layout cannot
            // be trusted.
            if (!reg.constante(1, 2, "01", QStringLiteral("tipo do registro de cabeçalho")))
                continue;
            reg.digitos(3, 5, QStringLiteral("número do banco"));
            reg.digitos(6, 9, QStringLiteral("agência"));
            reg.digitos(10, 16, QStringLiteral("convênio"));
            reg.brancos(17, 26);
            reg.texto(27, 28, QStringLiteral("código de movimento"));
            reg.digitos(29, 30, QStringLiteral("destino do movimento"));
            if (reg.digitos(31, 38, QStringLiteral("data de pagamento")) &&
                !QDate::fromString(QString::fromLatin1(reg.campo(31, 38)),
                                   QStringLiteral("yyyyMMdd"))
                     .isValid())
                reg.falha(31, 38, QStringLiteral("data de pagamento inexistente"));
            reg.brancos(39, 200);
        } else if (ultimo) {
            if (!reg.constante(1, 1, "9", QStringLiteral("tipo do registro final")))
                continue;
            reg.constante(2, 23, QByteArray(22, '0'), QStringLiteral("campo de zeros"));
            // detalhes counts only records that began with "1C", so a count that includes a
            // mistyped record is reported.
            if (reg.digitos(24, 28, QStringLiteral("quantidade de registros")) &&
                reg.numero(24, 28) != detalhes)
                reg.falha(24, 28,
                          QStringLiteral("quantidade %1 diferente dos %2 registros de "
                                         "funcionário")
                              .arg(reg.numero(24, 28))
                              .arg(detalhes));
            // The sum is compared only while the total was summed in full; after an overflow, that
            // problem stands instead.
            if (reg.digitos(29, 45, QStringLiteral("soma dos valores")) && !r.totalExcedido &&
                reg.numero(29, 45) != r.totalCentavos)
                reg.falha(29, 45,
                          QStringLiteral("soma %1 diferente da soma dos registros de "
                                         "funcionário, %2")
                              .arg(emReais(reg.numero(29, 45)), emReais(r.totalCentavos)));
            reg.brancos(46, 200);
        } else {
            // A misplaced header or trailer gets its own text, so the operator sees the order
            // problem and not just an unknown type.
            if (tipo != QByteArrayView("1C")) {
                reg.falha(1, 2,
                          tipo == QByteArrayView("01")
                              ? QStringLiteral("cabeçalho fora do primeiro registro")
                          : tipo.startsWith('9')
                              ? QStringLiteral("registro final antes do último registro")
                              : QStringLiteral("tipo de registro desconhecido: esperado \"1C\""));
                continue;
            }
            ++detalhes;
            reg.digitos(3, 12, QStringLiteral("conta corrente"));
            reg.texto(13, 52, QStringLiteral("nome"));
            reg.digitos(53, 66, QStringLiteral("CPF"));
            reg.brancos(67, 78);
            reg.constante(79, 81, "000", QStringLiteral("campo de zeros"));
            reg.brancos(82, 111);
            if (reg.digitos(112, 128, QStringLiteral("valor")) && !r.totalExcedido &&
                !acumula(r.totalCentavos, reg.numero(112, 128))) {
                r.totalExcedido = true;
                reg.falha(112, 128, TotalExcedido);
            }
            reg.brancos(129, 200);
        }
    }
}

QString nomeDoTipo(Tipo t) {
    switch (t) {
    case Tipo::DepositoCustodia:
        return QStringLiteral("depósito/custódia de cheques");
    case Tipo::PagamentoSalario:
        return QStringLiteral("pagamento de salários");
    case Tipo::Desconhecido:
        break;
    }
    return QStringLiteral("desconhecido");
}

} // namespace

// Example: record 3 at positions 112 to 128 gives "Registro 3, posições 112 a 128: " followed by
// the text; a problem with record 0 and position 0 gives the text alone.
QString Problema::descricao() const {
    QString onde;
    if (registro > 0)
        onde = QStringLiteral("Registro %1").arg(registro);
    if (inicio > 0)
        onde += inicio == fim ? QStringLiteral(", posição %1").arg(inicio)
                              : QStringLiteral(", posições %1 a %2").arg(inicio).arg(fim);
    return onde.isEmpty() ? texto : onde + QStringLiteral(": ") + texto;
}

void Resultado::anota(const Problema& p) {
    // Past MaxListados a problem is only counted, so totalProblemas can exceed problemas.size().
    if (problemas.size() < MaxListados)
        problemas << p;
    ++totalProblemas;
}

QString Resultado::resumo() const {
    if (tipo == Tipo::Desconhecido)
        return QStringLiteral("Arquivo de tipo desconhecido: %1 registro(s).").arg(registros);
    return QStringLiteral("Arquivo de %1: %2 registro(s), total %3.")
        .arg(nomeDoTipo(tipo))
        .arg(registros)
        .arg(emReais(totalExcedido ? std::numeric_limits<qint64>::max() : totalCentavos));
}

Resultado verifica(const QByteArray& conteudo) {
    Resultado r;
    const QList<Linha> linhas = separa(conteudo);
    // Counts every record split off, including those that failed their checks.
    r.registros = int(linhas.size());
    if (linhas.isEmpty()) {
        r.anota(Problema{0, 0, 0, QStringLiteral("arquivo vazio")});
        return r;
    }
    // A deposit/custody record begins with "1" and the bank number; a salary file with its
    // header "01" (or, out of order, with an employee's "1C").
    const QByteArrayView primeira = linhas.first().bytes;
    // "1C" also begins with '1', so the salary test must come first. Example: a file starting with
    // "1C" is treated as salary, not as deposit/custody.
    if (primeira.startsWith("01") || primeira.startsWith("1C"))
        r.tipo = Tipo::PagamentoSalario;
    else if (primeira.startsWith('1'))
        r.tipo = Tipo::DepositoCustodia;
    if (r.tipo == Tipo::DepositoCustodia)
        verificaDeposito(linhas, r);
    else if (r.tipo == Tipo::PagamentoSalario)
        verificaSalario(linhas, r);
    else
        r.anota(Problema{1, 1, 2,
                         QStringLiteral("não é um arquivo de depósito/custódia (registros "
                                        "começados por \"1\") nem de pagamento de salários "
                                        "(cabeçalho \"01\")")});
    return r;
}

void exige(const QByteArray& conteudo, Tipo esperado) {
    Resultado r = verifica(conteudo);
    // A type mismatch is added only when nothing else failed, so a damaged file reports its own
    // problems first.
    if (r.tipo != esperado && r.ok())
        r.anota(
            Problema{0, 0, 0, QStringLiteral("o arquivo não é de %1").arg(nomeDoTipo(esperado))});
    if (r.ok())
        return;
    QStringList linhas;
    for (const Problema& p : r.problemas.mid(0, 5))
        linhas << p.descricao();
    // totalProblemas counts even the unlisted problems, so the "e mais" number covers all of them.
    if (r.totalProblemas > 5)
        linhas << QStringLiteral("(e mais %1 problema(s))").arg(r.totalProblemas - 5);
    throw FileError(QStringLiteral("O arquivo gerado não passou na conferência e não foi "
                                   "gravado:\n\r") +
                    linhas.join(QStringLiteral("\n\r")));
}

} // namespace VerificaArquivo
