#pragma once
#include <QString>
#include <exception>
#include <string>

namespace vb {

// A runtime error as VB raises it: the component that raised it, its number and its description.
// The frame joins them as "source: number: description".
class RuntimeError : public std::exception {
public:
    RuntimeError(QString source, long number, QString description);
    const QString& source() const { return source_; }
    long number() const { return number_; }
    const QString& description() const { return description_; }
    QString joined() const;  // "source: number: description"
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString source_;
    long number_;
    QString description_;
    std::string what_;
};

// VB's own error numbers the system relies on.
namespace err {
constexpr long Overflow = 6;
constexpr long TypeMismatch = 13;
constexpr long InvalidProcedureCall = 5;
constexpr long InputPastEndOfFile = 62;
constexpr long InvalidUseOfNull = 94;
constexpr long InvalidPropertyValue = 380;
constexpr long CannotCreateObject = 429;
}  // namespace err

[[noreturn]] void raise(long number, const QString& source = QStringLiteral("Pellorin"));
QString errorDescription(long number);

}  // namespace vb
