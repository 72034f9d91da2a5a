#pragma once

#include "core/LinhaCheque.h"
#include "platform/data/Money.h"
#include "platform/data/OperatorError.h"

#include <QByteArray>
#include <QString>

// A cheque whose stored data cannot make a correct record; the text names the cheque.
class RecordError : public OperatorError {
public:
    using OperatorError::OperatorError;
};

// The deposit/custody file the bank receives: one 100-character record per cheque, the same
// for deposit and custody lots.
namespace DepositoCustodia {

constexpr int RecordWidth = 100;

// A cheque as stored: the nine groups of its CMC-7 line and its value.
struct Cheque {
    LinhaCheque linha;
    Money valor;
};

// The record of one cheque, without the line end: "1", the CMC-7 line in its printed order,
// the value in centavos zero-filled to 17 digits, 18 zeros and 34 blanks. Raises RecordError
// for a field that is not all digits or not of its width, and for a value that is not
// positive, not whole centavos or wider than 17 digits: a wrong record would move the bank's
// reading of every field after it.
QByteArray registro(const Cheque& cheque);

} // namespace DepositoCustodia
