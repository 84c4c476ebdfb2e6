// End to end: the e-mail form sends through the stand-in e-mail add-in on the session bus, which
// writes the message into the host's mail folder and relays it to an SMTP server the test runs.
#include "mail_fixture.h"

#include "common/host_context.h"
#include "common/settings.h"
#include "support/child_run.h"
#include "support/private_bus.h"
#include "support/smtp_sink.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

// Runs in two processes: the parent starts a private bus and repeats this same test in a child
// that uses it, and the child does the real work. There the SMTP sink and the profile come first,
// then the add-in process, then the form's send. The message is finally compared at both ends, as
// received by the sink and as written to the mail folder.
TEST_F(MailTest, AMessageSentFromTheFormArrivesAtTheRelayAndInTheMailFolder)
{
    if (!testsupport::inChildRun()) {
        // The add-in's name is served on a bus of this test's own, which the child process uses.
        testsupport::PrivateBus bus;
        ASSERT_TRUE(bus.isUp());
        const testsupport::ChildRun run =
            testsupport::runThisTestInChild({QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address()});
        EXPECT_TRUE(run.passed) << run.output.toStdString();
        return;
    }

    testsupport::SmtpSink sink;
    HostProfile profile = site.profile();
    // The sink's address reaches the add-in through the profile file, so the profile must be saved
    // before the process is started with its path.
    profile.mail = {QStringLiteral("1"), sink.url()};
    site.saveProfile(profile);
    QProcess addIn;
    addIn.setProcessChannelMode(QProcess::ForwardedChannels);
    addIn.start(QStringLiteral(WISTRAL_EXE), {QStringLiteral("--profile"), site.layout().profile});
    ASSERT_TRUE(addIn.waitForStarted(20000));
    QDBusConnectionInterface* daemon = QDBusConnection::sessionBus().interface();
    // Up to 400 waits of at most 50 ms, about 20 seconds in all. A started process has not
    // necessarily claimed its bus name yet, and a send before that would find no add-in.
    for (int i = 0; i < 400 && !daemon->isServiceRegistered(QStringLiteral("Wistral.clsMain")).value(); ++i)
        addIn.waitForReadyRead(50);
    ASSERT_TRUE(daemon->isServiceRegistered(QStringLiteral("Wistral.clsMain")).value());

    boxes.answerNext(forms::vbYes);
    mailCompany([&](frmEMail& f) {
        forms::testing::click(f.Option5);
        forms::testing::type(f.Text1, QStringLiteral("buyer@north.example"));
        forms::testing::click(f.Option2);
        forms::testing::type(f.txtNotes, QStringLiteral("The sheet is attached."));
        forms::testing::click(f.cmdSend);
    });

    // The first box is the confirmation answered above, the second the outcome, whose text is
    // printed if it is not a success.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.asked(1).title, "Success") << boxes.asked(1).text.toStdString();
    ASSERT_EQ(sink.messages().size(), 1);
    const testsupport::SmtpSink::Message& m = sink.messages()[0];
    EXPECT_EQ(m.to, QList<QByteArray>{"buyer@north.example"});
    EXPECT_EQ(m.from, Host().strUserEmail.toLatin1());
    EXPECT_THAT(m.data.toStdString(), HasSubstr("Subject: Company Information: ACME & SONS\r\n"));
    EXPECT_THAT(m.data.toStdString(), HasSubstr("filename=\"tbltmp.htm\""));
    // The file's name is not fixed here, so the folder is searched by extension and must hold
    // exactly one message.
    const QStringList written = QDir(site.layout().mailDir).entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    QFile eml(QDir(site.layout().mailDir).filePath(written[0]));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    // Byte for byte, so the copy in the folder and the relayed message cannot differ even in line
    // endings.
    EXPECT_EQ(eml.readAll(), m.data);
    addIn.kill();
    addIn.waitForFinished();
}

}  // namespace
