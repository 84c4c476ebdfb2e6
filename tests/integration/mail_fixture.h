#pragma once
#include "../output/print_fixture.h"
#include "integration/frmEMail.h"
#include "platform/automation/testing.h"

#include <memory>

// The printing site with companies and people that have addresses, and an e-mail add-in that records
// what it is asked to send.
class MailTest : public PrintTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the recording add-in (it answers `answer` to SendMail).
    void installAddIn(const QString& answer = QString());
    void uninstallAddIn() { registration_.reset(); }
    QList<automation::testing::Call> sent() const;
    // The e-mail form about the shown company, played by `user`.
    void mailCompany(std::function<void(frmEMail&)> user);

    std::shared_ptr<automation::testing::FakeObject> addIn;

private:
    std::unique_ptr<automation::testing::FakeRegistration> registration_;
};
