#pragma once
#include "platform/automation/automation.h"

#include <QHash>
#include <functional>
#include <memory>
#include <ostream>

// Stand-ins for tests: objects that record what they were asked and answer from a script.
namespace automation::testing {

struct Call {
    QString member;  // as the caller spelled it
    Values args;
};

// Records every call, answers from a script and fails on demand. Member names ignore case,
// as late binding does. Unscripted members return Empty.
class FakeObject : public Object {
public:
    explicit FakeObject(QString source = QStringLiteral("FakeObject"));

    vb::Variant call(const QString& member, const Args& args = {}) override;
    Value invoke(const QString& member, const Values& args = {}) override;

    // What the member returns from now on.
    void setResult(const QString& member, const Value& result);
    // The member's result computed from its arguments (replaces a set result).
    void setHandler(const QString& member, std::function<Value(const Values&)> handler);
    // The member raises this error, after recording the call, until clearFailure.
    void failOn(const QString& member, long number = 440,
                const QString& description = QStringLiteral("Automation error"));
    void failOn(const QString& member, const vb::RuntimeError& error);
    void clearFailure(const QString& member);

    const QList<Call>& calls() const { return calls_; }
    QList<Call> callsTo(const QString& member) const;
    QStringList members() const;  // the called members in order
    void clearCalls() { calls_.clear(); }

private:
    QString source_;
    QList<Call> calls_;
    QHash<QString, std::function<Value(const Values&)>> handlers_;  // by lower-case member
    QHash<QString, vb::RuntimeError> failures_;
};

// Hands out the fake for progId (through registerFactory) while in scope.
class FakeRegistration {
public:
    FakeRegistration(QString progId, std::shared_ptr<FakeObject> fake);
    ~FakeRegistration();
    FakeRegistration(const FakeRegistration&) = delete;
    FakeRegistration& operator=(const FakeRegistration&) = delete;

private:
    QString progId_;
};

void PrintTo(const Call& call, std::ostream* os);

}  // namespace automation::testing

namespace automation {
// GoogleTest shows values as "String "text"", "Integer 5", "Collection [...]".
void PrintTo(const Value& value, std::ostream* os);
}  // namespace automation
