/*
 * Stands in for automation objects, so tests can script what a member returns or throws and read
 * back which calls were made. Calls of both kinds end in `invoke`, which records them and then
 * consults the scripted failures and handlers. A registration makes such an object available under
 * a program id for as long as it lives. The printers give calls and values a readable form in test
 * failures.
 */
#include "platform/automation/testing.h"

namespace automation::testing {

FakeObject::FakeObject(QString source) : source_(std::move(source)) {}

vb::Variant FakeObject::call(const QString& member, const Args& args)
{
    return invoke(member, Values(args.begin(), args.end())).variant();
}

Value FakeObject::invoke(const QString& member, const Values& args)
{
    // Recorded before anything can throw, so a failing call is listed too. The record keeps the
    // caller's spelling, while the lookups below use lower case: "Open" and "open" share one
    // script.
    calls_.append({member, args});
    const QString key = member.toLower();
    // A failure wins over a handler and stays until clearFailure removes it, after which the
    // handler answers again. A member with neither returns a default Value.
    if (const auto failure = failures_.constFind(key); failure != failures_.cend())
        throw *failure;
    const auto handler = handlers_.value(key);
    return handler ? handler(args) : Value();
}

// Shares its table with setHandler, so whichever is set last for a member replaces the other.
void FakeObject::setResult(const QString& member, const Value& result)
{
    handlers_.insert(member.toLower(), [result](const Values&) { return result; });
}

void FakeObject::setHandler(const QString& member, std::function<Value(const Values&)> handler)
{
    handlers_.insert(member.toLower(), std::move(handler));
}

void FakeObject::failOn(const QString& member, long number, const QString& description)
{
    failOn(member, vb::RuntimeError(source_, number, description));
}

void FakeObject::failOn(const QString& member, const vb::RuntimeError& error)
{
    failures_.insert(member.toLower(), error);
}

void FakeObject::clearFailure(const QString& member)
{
    failures_.remove(member.toLower());
}

QList<Call> FakeObject::callsTo(const QString& member) const
{
    QList<Call> out;
    for (const Call& c : calls_)
        if (c.member.compare(member, Qt::CaseInsensitive) == 0)
            out << c;
    return out;
}

QStringList FakeObject::members() const
{
    QStringList out;
    for (const Call& c : calls_)
        out << c.member;
    return out;
}

FakeRegistration::FakeRegistration(QString progId, std::shared_ptr<FakeObject> fake) : progId_(std::move(progId))
{
    // The factory holds a shared pointer and hands out the same object each time, so calls made
    // through several creations collect in one record.
    registerFactory(progId_, [fake] { return fake; });
}

FakeRegistration::~FakeRegistration()
{
    unregisterFactory(progId_);
}

void PrintTo(const Call& call, std::ostream* os)
{
    *os << call.member.toStdString() << "(";
    for (qsizetype i = 0; i < call.args.size(); ++i) {
        if (i > 0)
            *os << ", ";
        automation::PrintTo(call.args[i], os);
    }
    *os << ")";
}

}  // namespace automation::testing

namespace automation {

namespace {
void printVariant(const vb::Variant& v, std::ostream* os)
{
    // Indexed by the numeric value of the type, so the order must follow the enumerators of
    // vb::VarType.
    static const char* const names[] = {"Empty", "Null", "Integer", "Long", "Byte", "Double", "Date", "String", "Boolean"};
    *os << names[static_cast<int>(v.type())];
    // Quotes mark text, so String "5" and Long 5 stay distinct. Empty and Null print their type
    // name alone.
    if (v.type() == vb::VarType::String)
        *os << " \"" << v.toText().toStdString() << "\"";
    else if (!v.isEmpty() && !v.isNull())
        *os << " " << v.toText().toStdString();
}
}  // namespace

void PrintTo(const Value& value, std::ostream* os)
{
    if (!value.isCollection()) {
        printVariant(value.variant(), os);
        return;
    }
    *os << "Collection [";
    for (qsizetype i = 0; i < value.items().size(); ++i) {
        if (i > 0)
            *os << ", ";
        printVariant(value.items()[i], os);
    }
    *os << "]";
}

}  // namespace automation
