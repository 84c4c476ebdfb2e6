/*
 * Seeds the printing site with companies and people, points the host at its mail and log folders
 * and starts browsing, with the recording add-in created but not registered. A test registers it
 * through installAddIn, so leaving that call out is how a test plays a missing add-in.
 */
#include "mail_fixture.h"

#include "common/host_context.h"

void MailTest::SetUp()
{
    PrintTest::SetUp();
    // B1 has no address here or among the people, so it must not turn up in the form's directory
    // list.
    addCompanies({
        {"A1", "ACME & SONS", "GENERAL", "2", "", "", "", "", "", "", "", "", "Sales@Acme.Example"},
        {"B1", "BOLTS", "GENERAL", "2", "", "", "", "", "", "", "", "", ""},
        {"C1", "CRANES", "INACTIVE", "2", "", "", "", "", "", "", "", "", "OFFICE@CRANES.EXAMPLE  BACKUP"},
    });
    addPeople({
        {"A1", "ANN O'NEIL", "BUYER", "", "Ann@Acme.Example"},
        {"A1", "BOB", "", "", "BOB@ACME.EXAMPLE"},
        {"B1", "CARL", "CLERK", "", ""},
    });
    Host().strMailPath = site.layout().mailDir;
    Host().strLogPath = site.layout().logDir;
    addIn = std::make_shared<automation::testing::FakeObject>(QStringLiteral("Wistral.clsMain"));
    startBrowsing();
}

void MailTest::TearDown()
{
    PrintTest::TearDown();
    registration_.reset();
}

void MailTest::installAddIn(const QString& answer)
{
    addIn->setResult(QStringLiteral("SendMail"), automation::Value(vb::Variant(answer)));
    registration_ = std::make_unique<automation::testing::FakeRegistration>(QStringLiteral("Wistral.clsMain"), addIn);
}

QList<automation::testing::Call> MailTest::sent() const { return addIn->callsTo(QStringLiteral("SendMail")); }

void MailTest::mailCompany(std::function<void(frmEMail&)> user)
{
    modals.onNext<frmEMail>(std::move(user));
    forms::testing::click(main().cmdMail);
}
