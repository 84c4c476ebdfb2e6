// The in-process plugin of the automation tests.
#include "platform/automation/automation.h"

namespace {

class Echo : public automation::Object {
public:
    vb::Variant call(const QString& member, const automation::Args& args) override
    {
        if (member == QLatin1String("Where"))
            return QStringLiteral("plugin");
        if (member == QLatin1String("Echo") && !args.isEmpty())
            return args.first();
        vb::raise(438, QStringLiteral("PlTest.clsEcho"));  // object doesn't support this member
    }
};

}  // namespace

PELLORIN_AUTOMATION_PLUGIN("PlTest.clsEcho", Echo)
