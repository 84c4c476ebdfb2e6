/*
 * Turns an error number into a RuntimeError: raise looks up the text with errorDescription and
 * throws, so control does not come back to its caller. The constructor builds the joined text once
 * and stores it, which lets what() hand out a pointer that lives as long as the exception.
 */
#include "platform/vb/error.h"

#include <utility>

namespace vb {

// joined() reads the three members before what_, so they must stay declared ahead of it in the
// class.
RuntimeError::RuntimeError(QString source, long number, QString description)
    : source_(std::move(source)), number_(number), description_(std::move(description)),
      what_(joined().toStdString())
{
}

QString RuntimeError::joined() const
{
    return QStringLiteral("%1: %2: %3").arg(source_).arg(number_).arg(description_);
}

void raise(long number, const QString& source)
{
    throw RuntimeError(source, number, errorDescription(number));
}

QString errorDescription(long number)
{
    // A number without a text of its own still gets the general description, so raise can be given
    // any number.
    switch (number) {
    case err::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow: return QStringLiteral("Overflow");
    case err::TypeMismatch: return QStringLiteral("Type mismatch");
    case err::InputPastEndOfFile: return QStringLiteral("Input past end of file");
    case err::InvalidUseOfNull: return QStringLiteral("Invalid use of Null");
    case err::InvalidPropertyValue: return QStringLiteral("Invalid property value");
    case err::CannotCreateObject: return QStringLiteral("ActiveX component can't create object");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

}  // namespace vb
