// The stand-in e-mail add-in: the MIME message it writes, the .eml file in the mail folder, and a
// message sent through an SMTP relay to a sink of the test's own.
#include "site/host_profile.h"
#include "support/private_bus.h"
#include "support/smtp_sink.h"
#include "wistral/send_mail.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const QByteArray kPage = "<html><body>ACME &amp; SONS caf\xE9</body></html>\r\n";

// The headers (up to the first empty line) and what follows.
struct Parsed {
    QList<QByteArray> headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& h : headers)
            if (h.startsWith(name + ": "))
                return h.mid(name.size() + 2);
        return QByteArray();
    }
};
Parsed parse(const QByteArray& message)
{
    Parsed p;
    const qsizetype end = message.indexOf("\r\n\r\n");
    p.headers = message.left(end).split('\n');
    for (QByteArray& h : p.headers)
        h = h.trimmed();
    p.body = message.mid(end + 4);
    return p;
}

class WistralTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mailDir = QDir(dir.path()).filePath(QStringLiteral("mail"));
        logDir = QDir(dir.path()).filePath(QStringLiteral("log"));
        QDir().mkpath(mailDir);
        QDir().mkpath(logDir);
        page = QDir(dir.path()).filePath(QStringLiteral("tbltmp.htm"));
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kPage);
    }

    // The stand-in started on `bus` with `profile` written to `profileFile`, once it serves its name.
    void startOnTheBus(testsupport::PrivateBus& bus, const HostProfile& profile, const QString& profileFile, QProcess& addIn)
    {
        ASSERT_TRUE(profile.save(profileFile));
        addIn.setProcessEnvironment(bus.environment());
        addIn.start(QStringLiteral(WISTRAL_EXE), {QStringLiteral("--profile"), profileFile});
        ASSERT_TRUE(bus.waitFor(QStringLiteral("Wistral.clsMain"), true));
    }

    // A message as the add-in's send hands it over.
    wistral::MailRequest request(bool html) const
    {
        wistral::MailRequest r;
        r.token = QStringLiteral("PLR01");
        r.mailFolder = mailDir + "/";
        r.logFolder = logDir + "/";
        r.system = QStringLiteral("PELLORIN");
        r.subject = r.title = QStringLiteral("Company Information: ACME & SONS");
        r.account = QStringLiteral("1001");
        r.fullName = QStringLiteral("PAT O'HARE");
        r.from = r.replyTo = r.sender = QStringLiteral("pat@site.example");
        r.machine = QStringLiteral("plant-pc");
        r.site = QStringLiteral("NORTH SITE");
        r.priority = QStringLiteral("NORMAL");
        r.to = r.toName = QStringLiteral("sales@acme.example");
        r.html = html ? 1 : 0;
        r.body = html ? page : QStringLiteral("See the sheet.\r\nThanks");
        r.attachment = html ? QString() : page;
        return r;
    }

    QStringList emlFiles() const { return QDir(mailDir).entryList({QStringLiteral("*.eml")}, QDir::Files); }

    QTemporaryDir dir;
    QString mailDir, logDir, page;
};

TEST_F(WistralTest, AnHtmlMessageCarriesThePageAsItsBody)
{
    QString error;
    const Parsed m = parse(wistral::BuildMessage(request(true), QDateTime::currentDateTime(), &error));

    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(m.header("From"), "\"PAT O'HARE\" <pat@site.example>");
    EXPECT_EQ(m.header("To"), "<sales@acme.example>");
    EXPECT_EQ(m.header("Reply-To"), "<pat@site.example>");
    EXPECT_EQ(m.header("Subject"), "Company Information: ACME & SONS");
    EXPECT_EQ(m.header("X-Priority"), "3 (Normal)");
    EXPECT_EQ(m.header("Organization"), "NORTH SITE");
    EXPECT_EQ(m.header("MIME-Version"), "1.0");
    EXPECT_EQ(m.header("Content-Type"), "text/html; charset=windows-1252");
    EXPECT_EQ(m.header("Content-Transfer-Encoding"), "base64");
    EXPECT_THAT(m.header("Message-ID").toStdString(), HasSubstr("@plant-pc>"));
    EXPECT_FALSE(m.header("Date").isEmpty());
    EXPECT_EQ(QByteArray::fromBase64(m.body), kPage);
}

TEST_F(WistralTest, ASenderWithoutAnAddressSendsFromTheMachine)
{
    wistral::MailRequest r = request(true);
    r.from.clear();
    r.replyTo.clear();
    r.fullName = QStringLiteral("Zo\u00EB");
    QString error;
    const Parsed m = parse(wistral::BuildMessage(r, QDateTime::currentDateTime(), &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(m.header("From"), "=?UTF-8?B?" + QStringLiteral("Zo\u00EB").toUtf8().toBase64() + "?= <noreply@plant-pc>");
    EXPECT_EQ(m.header("Reply-To"), "");
}

TEST_F(WistralTest, AnAttachedPageFollowsTheCommentsInTwoParts)
{
    QString error;
    const QByteArray message = wistral::BuildMessage(request(false), QDateTime::currentDateTime(), &error);
    const Parsed m = parse(message);

    const QByteArray type = m.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/mixed; boundary=\"")) << type.toStdString();
    const QByteArray boundary = type.mid(type.indexOf('"') + 1).chopped(1);
    const QList<QByteArray> sections = [&] {
        QList<QByteArray> s;
        qsizetype from = message.indexOf("--" + boundary);
        while (from >= 0) {
            const qsizetype next = message.indexOf("--" + boundary, from + 2);
            if (next < 0)
                break;
            s << message.mid(from + boundary.size() + 4, next - from - boundary.size() - 4);
            from = next;
        }
        return s;
    }();
    ASSERT_EQ(sections.size(), 2);
    const Parsed text = parse(sections[0]);
    EXPECT_EQ(text.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(QByteArray::fromBase64(text.body), "See the sheet.\r\nThanks");
    const Parsed attached = parse(sections[1]);
    EXPECT_EQ(attached.header("Content-Type"), "text/html; charset=windows-1252; name=\"tbltmp.htm\"");
    EXPECT_EQ(attached.header("Content-Disposition"), "attachment; filename=\"tbltmp.htm\"");
    EXPECT_EQ(QByteArray::fromBase64(attached.body), kPage);
    EXPECT_TRUE(message.endsWith("--" + boundary + "--\r\n"));
}

TEST_F(WistralTest, HeadersThatWouldCarryMoreThanOneValueAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(wistral::MailRequest&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"line break in the subject", [](auto& r) { r.subject = "Hi\r\nBcc: x@evil.example"; }, "line break"},
        {"line break in the recipient", [](auto& r) { r.to = "a@b.example\nBcc: x@y"; }, "line break"},
        {"two recipients", [](auto& r) { r.to = "a@b.example, c@d.example"; }, "Not a valid e-mail address"},
        {"a display name", [](auto& r) { r.to = "Ann <a@b.example>"; }, "Not a valid e-mail address"},
        {"no page", [](auto& r) { r.body = "/nowhere/tbltmp.htm"; }, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wistral::MailRequest r = request(true);
        c.change(r);
        QString written;
        const QString answer = wistral::SendMail(r, QString(), &written);
        EXPECT_THAT(answer.toStdString(), HasSubstr(c.reason));
        EXPECT_TRUE(written.isEmpty());
    }
    EXPECT_THAT(emlFiles(), IsEmpty());
}

TEST_F(WistralTest, TheMessageIsWrittenIntoTheMailFolderAndARelayThatIsDownIsReported)
{
    QString written;
    EXPECT_EQ(wistral::SendMail(request(true), QString(), &written), "");
    ASSERT_EQ(emlFiles().size(), 1);
    QFile eml(written);
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    EXPECT_EQ(parse(eml.readAll()).header("To"), "<sales@acme.example>");

    const QString down = wistral::SendMail(request(false), QStringLiteral("smtp://127.0.0.1:1"));
    EXPECT_THAT(down.toStdString(), HasSubstr("did not take the message"));
    EXPECT_EQ(emlFiles().size(), 2);
    EXPECT_THAT(wistral::SendMail(request(false), QStringLiteral("smtp://user:secret@127.0.0.1:1")).toStdString(),
                HasSubstr("credentials"));

    wistral::MailRequest lost = request(true);
    lost.mailFolder = QStringLiteral("/nowhere/mail/");
    EXPECT_EQ(wistral::SendMail(lost, QString()), "The mail folder does not exist: /nowhere/mail/");
    QFile log(QDir(logDir).filePath(QStringLiteral("wistral.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count('\n'), 4);
}

TEST(WistralRelay, OnlyARelayOnThisMachineIsUsedWithoutEncryptionByDefault)
{
    struct Case {
        const char* relay;
        bool here;
    } cases[] = {
        {"smtp://127.0.0.1:2525", true}, {"smtp://127.0.0.9", true}, {"smtp://localhost:25", true},
        {"smtp://LOCALHOST", true}, {"smtp://[::1]:25", true}, {"smtp://mail.example:25", false},
        {"smtp://192.0.2.9:25", false}, {"smtp://[2001:db8::1]:587", false}, {"smtp://localhost.evil.example", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wistral::RelayOnThisMachine(QString::fromLatin1(c.relay)), c.here) << c.relay;
}

TEST_F(WistralTest, ARelayElsewhereWithoutEncryptionIsRefusedUnlessTheProfileAllowsIt)
{
    QHostAddress elsewhere;  // an address of this machine that is not a loopback one stands for another machine
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            elsewhere = a;
    if (elsewhere.isNull())
        GTEST_SKIP() << "no address but the loopback one";
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    testsupport::SmtpSink sink(elsewhere);
    HostProfile profile;
    profile.mail = {QStringLiteral("1"), sink.url()};
    const QString profileFile = QDir(dir.path()).filePath(QStringLiteral("host.profile"));
    QProcess addIn;
    startOnTheBus(bus, profile, profileFile, addIn);
    if (HasFatalFailure())
        return;
    const auto send = [&] {
        const wistral::MailRequest r = request(false);
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("Wistral.clsMain"), QStringLiteral("/clsMain"),
                                                           QStringLiteral("Wistral._clsMain"), QStringLiteral("SendMail"));
        call.setArguments({r.token, r.mailFolder, r.logFolder, r.system, r.subject, r.account, r.fullName, r.from,
                           r.machine, r.site, r.priority, r.to, r.toName, r.replyTo, r.sender, r.cc, r.bcc, r.title,
                           r.body, QVariant::fromValue<short>(0), r.attachment, "", "", "", ""});
        QDBusPendingCallWatcher watcher(bus.connection().asyncCall(call, 60000));
        QEventLoop loop;  // the sink serves the relay while the call waits
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        return watcher.reply().arguments().value(0).toString();
    };

    EXPECT_THAT(send().toStdString(), HasSubstr("offers no encryption (STARTTLS), so the message was not sent"));
    EXPECT_THAT(sink.messages(), IsEmpty());

    profile.mail = {QStringLiteral("1"), sink.url(), QStringLiteral("1")};
    ASSERT_TRUE(profile.save(profileFile));
    EXPECT_EQ(send(), "");
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0].to, QList<QByteArray>{"sales@acme.example"});
    addIn.kill();
    addIn.waitForFinished();
}

TEST_F(WistralTest, OnTheBusSendMailRelaysTheMessageToTheSmtpServer)
{
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    testsupport::SmtpSink sink;
    HostProfile profile;
    profile.mail = {QStringLiteral("1"), sink.url()};
    const QString profileFile = QDir(dir.path()).filePath(QStringLiteral("host.profile"));
    QProcess addIn;
    startOnTheBus(bus, profile, profileFile, addIn);
    if (HasFatalFailure())
        return;

    const wistral::MailRequest r = request(true);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("Wistral.clsMain"), QStringLiteral("/clsMain"),
                                                       QStringLiteral("Wistral._clsMain"), QStringLiteral("SendMail"));
    QVariantList args{r.token, r.mailFolder, r.logFolder, r.system, r.subject, r.account, r.fullName, r.from,
                      r.machine, r.site, r.priority, r.to, r.toName, r.replyTo, r.sender, r.cc, r.bcc, r.title,
                      r.body, QVariant::fromValue<short>(1), r.attachment, "", "", "", ""};
    call.setArguments(args);
    QDBusPendingCallWatcher watcher(bus.connection().asyncCall(call, 60000));
    QEventLoop loop;  // the sink serves the relay while the call waits
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_TRUE(watcher.isFinished());
    const QDBusMessage reply = watcher.reply();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toString(), "");
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0].from, "pat@site.example");
    EXPECT_EQ(sink.messages()[0].to, QList<QByteArray>{"sales@acme.example"});
    EXPECT_EQ(parse(sink.messages()[0].data).header("Subject"), "Company Information: ACME & SONS");
    EXPECT_EQ(QByteArray::fromBase64(parse(sink.messages()[0].data).body), kPage);
    EXPECT_EQ(emlFiles().size(), 1);

    // Arguments of other kinds are refused without a message.
    args[19] = QStringLiteral("1");
    call.setArguments(args);
    const QDBusMessage refused = bus.connection().call(call, QDBus::Block, 20000);
    EXPECT_EQ(refused.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(emlFiles().size(), 1);
    addIn.kill();
    addIn.waitForFinished();
}

}  // namespace
