/*
 * Reads the reader and capture settings from config.ini, keeps this copy's current ones in a
 * file-level variable, and parses CMC-7 frames into their 30 digits. le fills a Configuracao key
 * by key over its defaults, and the result is stored with defineAtual. lida parses one frame
 * through linha with the prefix from atual(), then checks the digits with ValidaLinhaCheque,
 * turning either failure into one line for the status bar.
 */
#include "core/LeituraCmc7.h"

#include "core/LinhaCheque.h"

#include "platform/data/OperatorError.h"
#include "platform/files/IniFile.h"

namespace LeituraCmc7 {

namespace {

// Holds the defaults until defineAtual replaces it. atual returns a reference to it, so a later
// defineAtual changes what earlier callers see.
Configuracao g_atual;

// The administrator's mistake, not the program's: the general error display shows it as such.
[[noreturn]] void invalido(const char* secao, const char* chave, const QString& valor) {
    throw OperatorError(QStringLiteral("O config.ini tem um valor inválido na chave %1 da "
                                       "seção [%2]: \"%3\".")
                            .arg(QLatin1String(chave), QLatin1String(secao), valor));
}

} // namespace

Configuracao le(const QString& configIni) {
    Configuracao c;
    // Values are trimmed, and a missing or blank key keeps the default.
    const auto valor = [&](const char* secao, const char* chave) {
        return IniFile::readString(configIni, QLatin1String(secao), QLatin1String(chave)).trimmed();
    };
    if (const QString porta = valor("LEITORA", "PORTA"); !porta.isEmpty())
        c.porta = porta;
    if (const QString v = valor("LEITORA", "VELOCIDADE"); !v.isEmpty()) {
        bool ok = false;
        c.velocidade = v.toInt(&ok);
        if (!ok || c.velocidade <= 0)
            invalido("LEITORA", "VELOCIDADE", v);
    }
    if (const QString v = valor("LEITORA", "QUADRO"); !v.isEmpty()) {
        // The message quotes the value as the file has it.
        if (const QString q = v.toUpper(); q == QLatin1String("CR"))
            c.quadro = Configuracao::Quadro::CR;
        else if (q == QLatin1String("CRLF"))
            c.quadro = Configuracao::Quadro::CRLF;
        else if (q == QLatin1String("STXETX"))
            c.quadro = Configuracao::Quadro::StxEtx;
        else
            invalido("LEITORA", "QUADRO", v);
    }
    if (const QString p = valor("LEITORA", "PREFIXO"); !p.isEmpty())
        c.prefixo = p;
    if (const QString v = valor("CAPTURA", "VALOR_MAXIMO"); !v.isEmpty()) {
        const std::optional<Money> m = Money::parse(v);
        // Zero is refused as well as a negative or unparsable amount.
        if (!m || m->isNegative() || m->isZero())
            invalido("CAPTURA", "VALOR_MAXIMO", v);
        c.valorMaximo = *m;
    }
    return c;
}

const Configuracao& atual() {
    return g_atual;
}

void defineAtual(const Configuracao& c) {
    g_atual = c;
}

bool marcador(QChar c) {
    return c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(':') ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('E'));
}

Leitura lida(const QString& quadro) {
    Leitura l = linha(quadro, atual().prefixo);
    if (!l.ok())
        return {{}, QStringLiteral("Leitura inválida: %1. Passe o cheque de novo.").arg(l.erro)};
    const QChar r = ValidaLinhaCheque(l.digitos);
    if (r != QLatin1Char('0'))
        return {{}, MensagemLinhaCheque(r).replace(QLatin1String("\n\r"), QLatin1String(" "))};
    return l;
}

int tamanhoQuadro(const QString& prefixo) {
    // An empty prefix or a single marker adds nothing: '<' gives 34, and a prefix 'XY' gives 36.
    const bool proprio = !(prefixo.size() == 1 && marcador(prefixo.at(0)));
    return (proprio ? int(prefixo.size()) : 0) + 30 + 4;
}

Leitura linha(const QString& quadro, const QString& prefixo) {
    QString q = quadro;
    // A prefix of the reader's own comes before the first marker; the default one is that marker.
    if (!prefixo.isEmpty() && !(prefixo.size() == 1 && marcador(prefixo.at(0)))) {
        if (!q.startsWith(prefixo))
            return {{}, QStringLiteral("a leitura não começa pelo prefixo da leitora")};
        q.remove(0, prefixo.size());
    }
    // marker, 8 digits, marker, 10 digits, marker, 12 digits, and the end marker when sent.
    static constexpr int Grupos[] = {8, 10, 12};
    QString digitos;
    int i = 0;
    for (int largura : Grupos) {
        if (i >= q.size() || !marcador(q.at(i)))
            return {{}, QStringLiteral("leitura incompleta ou com marcadores fora do lugar")};
        ++i;
        for (int k = 0; k < largura; ++k, ++i) {
            // isDigit alone would accept digits of other scripts; the code-point bound keeps only
            // 0 to 9.
            if (i >= q.size() || !q.at(i).isDigit() || q.at(i).unicode() > '9')
                return {{}, QStringLiteral("leitura incompleta ou com caracteres ilegíveis")};
            digitos += q.at(i);
        }
    }
    // The end marker is optional: after the prefix, a frame may have 33 or 34 characters, and
    // anything further is refused.
    if (i < q.size() && marcador(q.at(i)))
        ++i;
    if (i != q.size())
        return {{}, QStringLiteral("leitura com caracteres a mais")};
    return {digitos, {}};
}

} // namespace LeituraCmc7
