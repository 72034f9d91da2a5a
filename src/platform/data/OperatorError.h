#pragma once

#include <QString>
#include <stdexcept>

// An error whose text is for the operator, in Portuguese: it ends the action in progress and the
// text is shown in the "Erro" dialog. Every error the program raises for the operator derives
// from it, so the one place that shows errors needs to know no other type.
class OperatorError : public std::runtime_error {
public:
    explicit OperatorError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
