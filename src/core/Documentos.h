#pragma once

#include <QString>

// Check digits of the personal (11 digits) and company (14 digits) taxpayer numbers.
// The empty text is accepted (the number is optional); a number made of one repeated digit,
// zeros included, is refused.
bool ValidaCPF(const QString& cpf);
bool ValidaCNPJ(const QString& cnpj);
