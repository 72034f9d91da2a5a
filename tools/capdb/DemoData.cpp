/*
 * Fills a database with a reproducible demo data set: members with movements, departments and
 * employees, national holidays, cheque lots whose cheques go through several return stories, the
 * return reasons, and last month's salary payments. A single fixed-seed generator drives every
 * random choice, so the values also depend on the order of the calls that draw them. Filler::run
 * inserts in dependency order, and the keys that insertReturning gives back are threaded into the
 * child rows. Members come first, since lots pick member keys and payments use the payable
 * employees collected then. Reasons runs after lots because it updates the cheques that lots
 * inserted.
 */
#include "DemoData.h"

#include "core/Documentos.h"
#include "core/Feriados.h"
#include "core/LinhaCheque.h"
#include "platform/data/Money.h"

#include <QSet>
#include <random>

namespace {

// A fixed seed, and only the generator's raw output (whose sequence the standard fixes), so
// every run and every platform makes the same data.
constexpr quint32 Seed = 7560301;

// Draws integers by taking the Mersenne Twister's raw output modulo the width of the range:
// between(8, 17) takes a raw value mod 10 and adds 8, giving 8 to 17 inclusive. Callers must pass
// hi >= lo.
class Random {
public:
    Random() : m_gen(Seed) {}
    int between(int lo, int hi) { return lo + int(m_gen() % quint32(hi - lo + 1)); }
    // Each character is a separate draw of 0 to 9, so leading zeros are allowed; number() below
    // avoids them.
    QString digits(int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + between(0, 9));
        return s;
    }
    // Digits that are not all the same, as taxpayer numbers never are.
    QString mixedDigits(int n) {
        // Loops until at least one digit differs from the first.
        for (;;) {
            const QString s = digits(n);
            if (s != QString(n, s[0]))
                return s;
        }
    }
    // A number of n digits without a leading zero.
    QString number(int n) { return QString::number(between(1, 9)) + digits(n - 1); }
    // The list must not be empty.
    template <class T> const T& pick(const QList<T>& list) {
        return list[between(0, int(list.size()) - 1)];
    }

private:
    // Seeded once per Filler, so every draw depends on all the draws before it: moving a step in
    // run() or adding a draw changes every later value.
    std::mt19937 m_gen;
};

// The taxpayer number that `base` begins: the two check digits the registry screens accept.
QString withCheckDigits(const QString& base, bool (*valid)(const QString&)) {
    // Tries 00 to 99 as the last two digits and keeps the first that the validator accepts; e.g.
    // base 123456789 is tried as 12345678900, then 12345678901, and so on.
    for (int dv = 0; dv < 100; ++dv) {
        const QString n = base + QStringLiteral("%1").arg(dv, 2, 10, QLatin1Char('0'));
        if (valid(n))
            return n;
    }
    Q_UNREACHABLE();
    return {};
}

QString cpf(const QString& nineDigits) {
    return withCheckDigits(nineDigits, &ValidaCPF);
}

// Callers pass eight digits plus the branch suffix 0001 to make the twelve.
QString cnpj(const QString& twelveDigits) {
    return withCheckDigits(twelveDigits, &ValidaCNPJ);
}

// A CMC-7 line from its groups, with the three check digits computed.
QString cmc7Line(const QString& bank, const QString& branch, const QString& compe,
                 const QString& number, const QString& type, const QString& account) {
    // The check digits are crossed: the one after bank and branch is computed over the second
    // group, and the one after the second group is computed over bank plus branch. With a 3-digit
    // bank, a 4-digit branch, a 3+6+1 digit second group and a 10-digit account, the line has 30
    // digits.
    const QString second = compe + number + type;
    return bank + branch + QString::number(CalculaDVModulo10(second)) + second +
           QString::number(CalculaDVModulo10(bank + branch)) + account +
           QString::number(CalculaDVModulo10(account));
}

QDate weekdayOnOrAfter(QDate d) {
    // Qt numbers Saturday 6 and Sunday 7, so a Saturday moves forward two days to Monday.
    while (d.dayOfWeek() > 5)
        d = d.addDays(1);
    return d;
}

QDate weekdayOnOrBefore(QDate d) {
    // A Sunday moves back two days to Friday.
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    return d;
}

QVariant dateOrNull(const QDate& d) {
    // An invalid date becomes a null QVariant, so unset dates are stored as NULL.
    return d.isValid() ? QVariant(d) : QVariant();
}

// One member to create and how many movements, departments and employees it gets; movements
// indexes MovementCodes, so it must not exceed three.
struct Member {
    const char* name;
    const char* kind;        // "F" natural person, "J" company
    const char* destination; // idt_dst_mov_bancoob
    int movements;
    int departments;
    int employees;
};

// Four companies and four people; their employee counts add up to 23, so employees are numbered 0
// to 22 for the rules in employee().
const QList<Member> Members = {
    {"Padaria Pão Dourado Ltda", "J", "03", 3, 3, 6},
    {"Comercial Santos & Filhos Ltda", "J", "02", 2, 2, 5},
    {"Auto Peças Rota Sul Ltda", "J", "04", 2, 3, 5},
    {"Farmácia Vida Nova Ltda", "J", "06", 3, 2, 4},
    {"Ana Paula Ferreira Lima", "F", "07", 1, 1, 2},
    {"José Carlos Moreira", "F", "08", 1, 1, 1},
    {"Maria de Lourdes Souza Prado", "F", "03", 1, 0, 0},
    {"Ricardo Almeida Teixeira", "F", "03", 0, 0, 0},
};

const QList<std::pair<const char*, const char*>> MovementCodes = {
    {"01", "Pagamento de salário"},
    {"02", "Adiantamento salarial"},
    {"13", "Décimo terceiro salário"},
};

const QStringList CompanyDepartments = {
    QStringLiteral("Administrativo"), QStringLiteral("Vendas"),      QStringLiteral("Produção"),
    QStringLiteral("Financeiro"),     QStringLiteral("Atendimento"), QStringLiteral("Logística"),
};

const QStringList FirstNames = {
    QStringLiteral("Adriana"),   QStringLiteral("Antônio"),  QStringLiteral("Beatriz"),
    QStringLiteral("Bruno"),     QStringLiteral("Camila"),   QStringLiteral("Carlos"),
    QStringLiteral("Daniela"),   QStringLiteral("Eduardo"),  QStringLiteral("Fernanda"),
    QStringLiteral("Francisco"), QStringLiteral("Gabriela"), QStringLiteral("João"),
    QStringLiteral("Juliana"),   QStringLiteral("Luiz"),     QStringLiteral("Márcia"),
    QStringLiteral("Paulo"),     QStringLiteral("Patrícia"), QStringLiteral("Rafael"),
    QStringLiteral("Sebastião"), QStringLiteral("Tatiane"),
};

const QStringList Surnames = {
    QStringLiteral("Alves"),      QStringLiteral("Barbosa"),   QStringLiteral("Cardoso"),
    QStringLiteral("Carvalho"),   QStringLiteral("Conceição"), QStringLiteral("Costa"),
    QStringLiteral("Gomes"),      QStringLiteral("Lopes"),     QStringLiteral("Martins"),
    QStringLiteral("Nascimento"), QStringLiteral("Oliveira"),  QStringLiteral("Pereira"),
    QStringLiteral("Ribeiro"),    QStringLiteral("Rocha"),     QStringLiteral("Santos"),
    QStringLiteral("Silva"),
};

// Banks whose cheques members bring in.
const QStringList Banks = {
    QStringLiteral("001"), QStringLiteral("033"), QStringLiteral("041"), QStringLiteral("104"),
    QStringLiteral("237"), QStringLiteral("341"), QStringLiteral("399"), QStringLiteral("422"),
    QStringLiteral("748"), QStringLiteral("756"),
};

// Open lots have no generation. Released lots were generated once but are stored as not generated,
// and their cheques keep the deposit date. Generated lots carry their generation date.
enum class LotState { Open, Released, Generated };

// What happened to a cheque after its lot's file was generated.
enum class History {
    Clean,            // nothing
    Returned,         // returned, not yet re-presented
    Represented,      // returned and re-presented once
    ReturnedAgain,    // returned again after the first re-presentation
    RepresentedTwice, // re-presented a second time; it can no longer be returned
};

// daysAgo places the lot before today. histories sets the fate of the first cheques and also
// raises the lot's minimum number of cheques. empty makes a lot with no cheques.
struct LotPlan {
    int daysAgo;
    LotState state;
    QList<History> histories; // of the lot's first cheques; the others stay clean
    bool empty = false;
};

using H = History;
// Lots are numbered 1 to 14 in this order. Only Generated lots list histories, because a lot that
// is not generated must not hold returned or re-presented cheques.
const QList<LotPlan> Lots = {
    {130, LotState::Generated, {H::RepresentedTwice, H::RepresentedTwice, H::Represented}},
    {118, LotState::Generated, {H::RepresentedTwice, H::ReturnedAgain}},
    {104, LotState::Generated, {H::ReturnedAgain, H::Represented}},
    {90, LotState::Generated, {H::Returned, H::Represented}},
    {75, LotState::Generated, {}},
    {62, LotState::Released, {}},
    {50, LotState::Generated, {}},
    {41, LotState::Generated, {H::Returned, H::Returned}},
    {30, LotState::Generated, {}},
    {21, LotState::Generated, {H::Returned}},
    {12, LotState::Open, {}},
    {7, LotState::Open, {}},
    {2, LotState::Open, {}},
    {0, LotState::Open, {}, true},
};

class Filler {
public:
    Filler(Connection& c, const QDate& today) : m_c(c), m_today(today) {}

    // The order matters: lots() picks from m_members and payments() reads m_payable, both filled
    // by members(), and reasons() updates the cheques that lots() inserted.
    void run() {
        members();
        holidays();
        lots();
        reasons();
        payments();
    }

    // Returned cheques with the reason the bank gave: the first return for lack of funds, which
    // allows a new presentation, and the second one, which does not. Cheques re-presented twice
    // were returned before reasons were recorded and have none.
    void reasons() {
        const QString sql = QStringLiteral(
            "update cheque set cod_alinea = (select cod_alinea from alinea where num_alinea = ?) "
            "where dat_devolucao is not null and dat_2reapresentacao is null and %1");
        // Cheques returned and never re-presented (History::Returned) get 11.
        m_c.execute(sql.arg(QStringLiteral("dat_reapresentacao is null")), {QStringLiteral("11")});
        // Cheques re-presented once and then returned again (History::ReturnedAgain) get 12.
        m_c.execute(sql.arg(QStringLiteral("dat_reapresentacao is not null and ind_devolvido = ?")),
                    {QStringLiteral("12"), true});
        // Cheques re-presented once and not returned again (History::Represented) get 11. The
        // dat_2reapresentacao condition keeps twice re-presented cheques out of every update, and
        // the dat_devolucao condition keeps clean cheques out.
        m_c.execute(sql.arg(QStringLiteral("dat_reapresentacao is not null and ind_devolvido = ?")),
                    {QStringLiteral("11"), false});
    }

private:
    // Every insert statement here ends with a returning clause, and this converts its single key.
    qint64 insert(const QString& sql, const QVariantList& params) {
        return m_c.insertReturning(sql, params).toLongLong();
    }

    // Keeps derived dates out of the future for recent lots; e.g. a return planned five days after
    // a generation two days ago is clamped to today.
    QDate notAfterToday(const QDate& d) const { return qMin(d, m_today); }

    void members() {
        const QString sqlMember = QStringLiteral(
            "insert into associado (idt_tpo_associado, nom_associado, num_cgc_cpf, num_bancoob, "
            "num_ag_bancoob, num_conv_bancoob, idt_dst_mov_bancoob) values (?, ?, ?, ?, ?, ?, ?) "
            "returning cod_associado");
        const QString sqlMovement = QStringLiteral(
            "insert into movimento (cod_associado, num_cod_movimento, dsc_movimento) "
            "values (?, ?, ?) returning cod_movimento");
        const QString sqlDepartment = QStringLiteral(
            "insert into departamento (cod_associado, nom_departamento) values (?, ?) "
            "returning cod_departamento");
        const QStringList branches = {QStringLiteral("3019"), QStringLiteral("4027"),
                                      QStringLiteral("3150")};
        int companyDepartment = 0;
        int companies = 0;
        for (const Member& m : Members) {
            const bool company = QLatin1String(m.kind) == QLatin1String("J");
            // A company gets eight digits for its root, to which cnpj() adds 0001 and the check
            // digits; a person gets nine digits for the CPF.
            QString base = company ? m_rnd.mixedDigits(8) : m_rnd.mixedDigits(9);
            // The second company has one of the numbers with letters issued since July 2026.
            if (company && ++companies == 2)
                base.replace(0, 3, QStringLiteral("CAP"));
            const QString taxNumber = company ? cnpj(base + "0001") : cpf(base);
            // The bank is always 756, the branch is one of three, and the agreement is a
            // seven-digit number with no leading zero.
            const qint64 member =
                insert(sqlMember, {QLatin1String(m.kind), QString::fromUtf8(m.name), taxNumber,
                                   QStringLiteral("756"), m_rnd.pick(branches), m_rnd.number(7),
                                   QLatin1String(m.destination)});
            m_members << member;

            QList<qint64> movements;
            for (int i = 0; i < m.movements; ++i)
                movements << insert(sqlMovement, {member, QLatin1String(MovementCodes[i].first),
                                                  QString::fromUtf8(MovementCodes[i].second)});
            QList<qint64> departments;
            for (int i = 0; i < m.departments; ++i) {
                // One department counter is shared by all companies, so names cycle through the
                // six: the first company takes the first three, the second the next two, the third
                // wraps around to the sixth, first and second, and so on.
                const QString name =
                    company ? CompanyDepartments[companyDepartment++ % CompanyDepartments.size()]
                            : QStringLiteral("Serviços domésticos");
                departments << insert(sqlDepartment, {member, name});
            }
            for (int i = 0; i < m.employees; ++i)
                employee(member, departments, movements);
        }
    }

    void employee(qint64 member, const QList<qint64>& departments, const QList<qint64>& movements) {
        // n counts employees across all members from 0 and drives the fixed exceptions below.
        const int n = m_employees++;
        QString name;
        // Redraws a repeated full name; 20 first names and two picks from 16 surnames give 5120
        // combinations for 23 employees.
        do {
            name = m_rnd.pick(FirstNames) + QLatin1Char(' ') + m_rnd.pick(Surnames) +
                   QLatin1Char(' ') + m_rnd.pick(Surnames);
        } while (m_names.contains(name));
        m_names << name;

        // Admission is 400 to 4000 days ago, and birth is 18 to 45 years of 365 days before that.
        const QDate admitted = m_today.addDays(-m_rnd.between(400, 4000));
        const QDate born = admitted.addDays(-m_rnd.between(18 * 365, 45 * 365));
        // Every sixth employee has left; every eighth has no salary; one has no department.
        QDate dismissed;
        // Employees 4, 10, 16 and 22 leave. Admission is at least 400 days ago, so the upper bound
        // is at least 380, above 180, and the dismissal falls at least 20 days before today.
        if (n % 6 == 4)
            dismissed = admitted.addDays(m_rnd.between(180, int(admitted.daysTo(m_today)) - 20));
        // Employees 6, 14 and 22 get an empty Money. The others get 1412 to 9500 reais plus 0, 50
        // or 75 cents, with 0 twice as likely; e.g. 2000 reais and 50 cents give 200050 cents.
        const Money salary = n % 8 == 6 ? Money()
                                        : Money::fromCents(m_rnd.between(1412, 9500) * 100LL +
                                                           m_rnd.pick(QList<int>{0, 0, 50, 75}));
        // Employee 10, and any employee whose member has no departments, gets a NULL department.
        const QVariant department =
            n == 10 || departments.isEmpty() ? QVariant() : QVariant(m_rnd.pick(departments));
        // An identity in the form 12.345.678-9, made of random digits.
        const QString identity =
            QStringLiteral("%1.%2.%3-%4")
                .arg(m_rnd.digits(2), m_rnd.digits(3), m_rnd.digits(3), m_rnd.digits(1));
        const qint64 key = insert(
            QStringLiteral("insert into funcionario (cod_associado, cod_departamento, "
                           "cod_movimento, nom_funcionario, num_cpf, dat_nascimento, "
                           "num_identidade, dat_admissao, dat_demissao, vlr_salario, "
                           "num_cc_bancoob) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                           "returning cod_funcionario"),
            {member, department, movements.isEmpty() ? QVariant() : QVariant(movements.first()),
             name, cpf(m_rnd.mixedDigits(9)), born, identity, admitted, dateOrNull(dismissed),
             salary.toVariant(), m_rnd.number(m_rnd.between(5, 8))});
        // Keeps only the first member's employees who are still employed, paid and in a
        // department. Of that member's employees 0 to 5, only 4 is dismissed, which leaves five
        // for payments().
        if (member == m_members.first() && !dismissed.isValid() && !salary.isZero() &&
            department.isValid())
            m_payable << key;
    }

    void holidays() {
        const QString sql = QStringLiteral("insert into feriado (dat_feriado, dsc_feriado, "
                                           "ind_dia_fixo) values (?, ?, ?) returning cod_feriado");
        const int year = m_today.year();
        // Fixed-date holidays match their day and month in every year: one row each; those that
        // move with Easter take one row per year.
        for (const Feriados::Feriado& f : Feriados::nacionais(year))
            insert(sql, {f.data, f.descricao, f.diaFixo});
        for (const Feriados::Feriado& f : Feriados::nacionais(year + 1))
            if (!f.diaFixo)
                insert(sql, {f.data, f.descricao, false});
    }

    QString newLine() {
        for (;;) {
            // Bank from the list, random branch, a 3-digit compe and a 6-digit number, type 5
            // eight times in ten and 6 otherwise, and a ten-digit account starting with 000.
            const QString line =
                cmc7Line(m_rnd.pick(Banks), m_rnd.digits(4), m_rnd.digits(3), m_rnd.digits(6),
                         m_rnd.between(0, 9) < 8 ? QStringLiteral("5") : QStringLiteral("6"),
                         QStringLiteral("000") + m_rnd.digits(7));
            // Redraws any line already made, so no two cheques share a CMC-7 line.
            if (!m_lines.contains(line)) {
                m_lines << line;
                return line;
            }
        }
    }

    Money chequeValue() {
        // One cheque in ten is 5000 to 25000 reais and the rest are 25 to 3500, plus 0 to 99
        // cents; the smallest is 25.00, so no cheque is worth zero.
        const qint64 reais =
            m_rnd.between(0, 9) == 0 ? m_rnd.between(5000, 25000) : m_rnd.between(25, 3500);
        return Money::fromCents(reais * 100 + m_rnd.between(0, 99));
    }

    void lots() {
        const QString sqlLot = QStringLiteral(
            "insert into lote_cheque (cod_associado, num_lote, idt_dep_custodia, ind_gerado, "
            "dat_lote, dat_gerado) values (?, ?, ?, ?, ?, ?) returning cod_lote");
        // The sixteen placeholders must match the column list: the lot key, one per CMC-7 group,
        // then the value and the five deposit and return columns.
        const QString sqlCheque =
            QStringLiteral("insert into cheque (cod_lote, ") + ColunasLinhaCheque().join(u", ") +
            QStringLiteral(", vlr_cheque, dat_deposito, ind_devolvido, dat_devolucao, "
                           "dat_reapresentacao, dat_2reapresentacao) values (?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning cod_cheque");
        // Lot numbers run 1, 2, 3 and on in plan order, stored as text without leading zeros.
        int number = 0;
        for (const LotPlan& plan : Lots) {
            // Members bring their lots on weekdays; the newest lot is today's, whatever the day.
            const QDate day =
                plan.daysAgo == 0 ? m_today : weekdayOnOrBefore(m_today.addDays(-plan.daysAgo));
            // Older lots get a time from 8:00 to 17:59; today's lot always falls in the 8 o'clock
            // hour.
            const QTime time = plan.daysAgo == 0
                                   ? QTime(8, m_rnd.between(0, 59))
                                   : QTime(m_rnd.between(8, 17), m_rnd.between(0, 59));
            // The file is generated a few days after the lot; a released lot was generated
            // once and keeps its cheques' "data boa".
            const QDate generated =
                plan.state == LotState::Open
                    ? QDate()
                    : notAfterToday(weekdayOnOrAfter(day.addDays(m_rnd.between(1, 3))));
            // Only Generated lots store the flag and the generation date, passed as a date with no
            // time of day. A Released lot stores neither, but its cheques still get the date
            // computed above as their deposit date.
            const qint64 lot = insert(
                sqlLot, {m_rnd.pick(m_members), QString::number(++number), QStringLiteral("D"),
                         plan.state == LotState::Generated, QDateTime(day, time),
                         plan.state == LotState::Generated ? QVariant(generated) : QVariant()});
            // At least three cheques, and at least as many as the plan has histories, so every
            // listed history gets a cheque; at most nine.
            const int cheques =
                plan.empty ? 0 : m_rnd.between(qMax(3, int(plan.histories.size())), 9);
            for (int i = 0; i < cheques; ++i) {
                const QString line = newLine();
                const History h = i < plan.histories.size() ? plan.histories[i] : History::Clean;
                // Return, re-present, return again, re-present again, each a few days on.
                const QDate returned1 =
                    notAfterToday(weekdayOnOrAfter(generated.addDays(m_rnd.between(3, 6))));
                const QDate represented1 =
                    notAfterToday(weekdayOnOrAfter(returned1.addDays(m_rnd.between(2, 5))));
                const QDate returned2 =
                    notAfterToday(weekdayOnOrAfter(represented1.addDays(m_rnd.between(3, 6))));
                const QDate represented2 =
                    notAfterToday(weekdayOnOrAfter(returned2.addDays(m_rnd.between(2, 5))));
                // The whole chain of dates is drawn for every cheque, even a clean one, so each
                // cheque takes the same draws whatever its history. Only Generated plans list
                // histories, so these dates are used only where generated is valid.
                QDate returned, represented, representedAgain;
                bool standsReturned = false;
                switch (h) {
                case History::Clean:
                    break;
                case History::Returned:
                    standsReturned = true;
                    returned = returned1;
                    break;
                case History::Represented:
                    returned = returned1;
                    represented = represented1;
                    break;
                // Still returned; its return is the second one, after the first re-presentation.
                case History::ReturnedAgain:
                    standsReturned = true;
                    returned = returned2;
                    represented = represented1;
                    break;
                // No longer stands returned; its latest return is the second one.
                case History::RepresentedTwice:
                    returned = returned2;
                    represented = represented1;
                    representedAgain = represented2;
                    break;
                }
                // Values follow sqlCheque: the lot key, the groups that SeparaLinhaCheque splits
                // the line into, then the value, the deposit date, the returned flag and the three
                // event dates.
                QVariantList values{lot};
                for (const QString& group : SeparaLinhaCheque(line).grupos())
                    values << group;
                // The deposit date is the generation date computed for the lot, and NULL for open
                // lots.
                insert(sqlCheque, values << chequeValue().toVariant() << dateOrNull(generated)
                                         << standsReturned << dateOrNull(returned)
                                         << dateOrNull(represented)
                                         << dateOrNull(representedAgain));
            }
        }
    }

    // Last month's salaries of the first member's employees, as the salary screen records them.
    void payments() {
        // generatedOn is the 25th of last month, moved back to a weekday; payday is the last
        // weekday of last month; the reference month is written as yyyyMM.
        const QDate firstOfMonth(m_today.year(), m_today.month(), 1);
        const QDate lastMonth = firstOfMonth.addMonths(-1);
        const QDate generatedOn = weekdayOnOrBefore(lastMonth.addDays(24));
        const QDate payday = weekdayOnOrBefore(firstOfMonth.addDays(-1));
        for (qint64 employee : m_payable) {
            // Reads back the stored account and salary, so each payment copies exactly what the
            // employee row holds.
            const ResultSet r = m_c.select(QStringLiteral("select num_cc_bancoob, vlr_salario "
                                                          "from funcionario where "
                                                          "cod_funcionario = ?"),
                                           {employee});
            m_c.execute(QStringLiteral("insert into pagamento_funcionario (cod_funcionario, "
                                       "dat_geracao, dat_pagamento, mes_referencia, "
                                       "num_cc_func_bancoob, vlr_salario) "
                                       "values (?, ?, ?, ?, ?, ?)"),
                        {employee, generatedOn, payday,
                         lastMonth.toString(QStringLiteral("yyyyMM")), r.rows[0][0], r.rows[0][1]});
        }
    }

    Connection& m_c;
    const QDate m_today;
    Random m_rnd;
    QList<qint64> m_members;
    QList<qint64> m_payable;
    QSet<QString> m_names;
    // Every CMC-7 line made so far; newLine() checks it to keep lines unique.
    QSet<QString> m_lines;
    int m_employees = 0;
};

} // namespace

namespace DemoData {

// The seed is fixed, so the same today and the same starting database give the same rows.
void fill(Connection& c, const QDate& today) {
    Filler(c, today).run();
}

} // namespace DemoData
