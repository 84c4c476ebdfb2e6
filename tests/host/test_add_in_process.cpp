// The add-in process on a session bus, driven as the host drives it: by pellorin directly and
// through the stand-in host.
#include "common/site_secrets.h"
#include "host/cls_main_service.h"
#include "platform/automation/dbus_server.h"
#include "common/file_names.h"
#include "site/host_profile.h"
#include "support/private_bus.h"
#include "support/site_fixture.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <array>
#include <tuple>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::PrivateBus;
using testsupport::TempSite;

namespace {

// The tests take the presence of this name on the bus as the sign that the add-in is up, and its
// absence as the sign that it has gone.
const QString kService = QStringLiteral("PELLORIN.clsMain");
// The stand-in host prints its line once the add-in and its helpers are up, and gives each of them up
// to 20 s: on a loaded machine (a sanitizer build beside other tests) the line may come after 20 s.
constexpr int kHostLineWaitMs = 90000;

// Wraps each text in a variant of its own, so that Qt sends the list as "av". A QStringList would
// go out as "as", which the add-in refuses.
QVariantList av(const QStringList& items)
{
    QVariantList list;
    for (const QString& item : items)
        list << item;
    return list;
}

// The error name expected when the number or the types of the arguments do not fit a member.
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// Blocks for up to 20 s and gives back the reply or the error as a message; it checks nothing, so
// the caller has to look at the type or the error name.
QDBusMessage callOn(const QDBusConnection& connection, const QString& member, const QVariantList& args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, QStringLiteral("/clsMain"),
                                                    QStringLiteral("PELLORIN._clsMain"), member);
    m.setArguments(args);
    return connection.call(m, QDBus::Block, 20000);
}

// A member's argument and result types on the bus.
struct Signature {
    std::string member;
    std::string in;
    std::string out;
    // Comparison and PrintTo serve the matcher that holds the introspected members against
    // kMembers: a mismatch is printed as a readable signature.
    bool operator==(const Signature&) const = default;
    friend void PrintTo(const Signature& s, std::ostream* os) { *os << s.member << "(" << s.in << ") " << s.out; }
};

// The nineteen members in their order: collections av, texts s, RRP's result n, cView's y.
const std::vector<Signature> kMembers = {
    {"Identify", "", "s"},    {"Author", "", "av"},    {"coLogPic", "", "s"},     {"Drop", "", ""},
    {"Register", "", "av"},   {"M_Execute", "", ""},   {"M_ExecAlert", "s", ""},  {"R_PATH", "av", ""},
    {"R_USER", "av", ""},     {"R_FLAG", "av", ""},    {"CLOC", "", "s"},         {"DLOC", "", "s"},
    {"ELOC", "", "s"},        {"RRP", "", "n"},        {"Cert", "", "s"},         {"CertDet", "", "s"},
    {"Ping", "", "s"},        {"cView", "ss", "y"},    {"SetOverride", "ss", ""},
};

// One argument of each type of a signature made of "s" and "av".
QVariantList argumentsOf(const std::string& signature)
{
    QVariantList args;
    // Walks the signature letter by letter: "ss" gives two texts, "av" one collection and an empty
    // signature no argument.
    for (size_t i = 0; i < signature.size(); ++i) {
        if (signature.compare(i, 2, "av") == 0) {
            args << QVariant(QVariantList{QStringLiteral("/srv")});
            // Steps over the "v", which would otherwise be taken for a further text argument.
            ++i;
        } else {
            args << QStringLiteral("ACME");
        }
    }
    return args;
}

// Another program on the bus that uses the add-in and may leave the bus.
class Peer {
public:
    // The running number gives each peer a connection name of its own. With a shared name Qt would
    // hand back the same connection, and two peers would be one program to the bus.
    explicit Peer(const PrivateBus& bus) : name_(QStringLiteral("pellorin-test-peer-%1").arg(++count_))
    {
        QDBusConnection::connectToBus(bus.address(), name_);
    }
    // A test may have called leave() already; disconnecting the name a second time changes
    // nothing.
    ~Peer() { leave(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // To be asked before leave(): afterwards there is no connection under this name to ask.
    QString uniqueName() const { return QDBusConnection(name_).baseService(); }
    QDBusMessage call(const QString& member, const QVariantList& args = {}) const
    {
        return callOn(QDBusConnection(name_), member, args);
    }
    // Qt closes a connection only when no QDBusConnection object refers to it any more. That is
    // why the class keeps just the name and makes such objects as temporaries.
    void leave() { QDBusConnection::disconnectFromBus(name_); }

private:
    static inline int count_ = 0;
    QString name_;
};

class BusTest : public testing::Test {
protected:
    PrivateBus bus;

    // A skip here keeps the test body from running, so the tests may take a running bus for
    // granted.
    void SetUp() override
    {
        if (!bus.isUp())
            GTEST_SKIP() << "no session bus could be started (dbus-daemon missing)";
    }

    // Runs after a skipped test as well, hence the question whether the bus is up before its
    // connection is used.
    void TearDown() override
    {
        // An add-in left behind by a failed test goes with its bus.
        if (bus.isUp() && bus.connection().interface()->isServiceRegistered(kService).value())
            call(QStringLiteral("Drop"));
    }

    QDBusMessage call(const QString& member, const QVariantList& args = {}) const
    {
        return callOn(bus.connection(), member, args);
    }

    // For calls that must succeed: an error reply fails the test but lets it go on. A member
    // without a result gives an invalid QVariant, as value(0) of an empty list does.
    QVariant result(const QString& member, const QVariantList& args = {}) const
    {
        const QDBusMessage reply = call(member, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0);
    }

    // Returns once the name is on the bus, so calls may follow at once. A failed ASSERT leaves
    // only this function, not the test that called it.
    void startAddIn(QProcess& pellorin, const TempSite& site) const
    {
        pellorin.setProcessEnvironment(environment(site));
        pellorin.start(QStringLiteral(PELLORIN_EXE), {});
        ASSERT_TRUE(bus.waitFor(kService, true)) << pellorin.readAllStandardError().toStdString();
    }

    // The bus's own environment with the site's program folder and secrets file added. The data
    // folder is not among them: the add-in learns it from the profile passed to R_PATH.
    QProcessEnvironment environment(const TempSite& site) const
    {
        QProcessEnvironment env = bus.environment();
        env.insert(QStringLiteral("PELLORIN_PROGRAM_DIR"), site.programDir());
        env.insert(QStringLiteral("PELLORIN_SECRETS"), site.secretsFile());
        return env;
    }
};

using AddInProcessTest = BusTest;
using StandInHostTest = BusTest;

}  // namespace

// The whole life of the add-in in the order a host goes through it: start, identity, the three
// context calls, queries, Drop.
TEST_F(AddInProcessTest, ServesClsMainUntilTheHostDropsIt)
{
    TempSite site;
    QProcess pellorin;
    pellorin.setProcessEnvironment(environment(site));
    pellorin.start(QStringLiteral(PELLORIN_EXE), {});
    ASSERT_TRUE(bus.waitFor(kService, true)) << pellorin.readAllStandardError().toStdString();

    EXPECT_EQ(result("Identify").toString(), "&290Pellorin");

    const HostProfile profile = site.profile();
    HostProfile overridden = profile;
    // Entry 7 of the paths, when filled, takes the place of the data folder. The blanks around it
    // show that DLOC gives it back untrimmed.
    overridden.path[7] = QStringLiteral(" /srv/Other ");
    // The overridden profile goes first and the real one second. So a later context must replace
    // an earlier one, and the checks after the loop see the site's own folders.
    for (const HostProfile* p : std::array<const HostProfile*, 2>{&overridden, &profile}) {
        result("R_PATH", {QVariant(av(p->path))});
        result("R_USER", {QVariant(av(p->user))});
        result("R_FLAG", {QVariant(av(p->flag))});
        EXPECT_EQ(result("DLOC").toString(), p == &profile ? site.dataDir() : QStringLiteral(" /srv/Other "));
    }
    EXPECT_EQ(result("CLOC").toString(), site.programDir());
    EXPECT_EQ(result("ELOC").toString(), site.backupDir());

    const QVariant rrp = result("RRP");
    // The type is part of the contract: a plain int would carry the same 1 but go over the bus as
    // "i" and not "n".
    EXPECT_EQ(rrp.metaType(), QMetaType::fromType<short>());
    EXPECT_EQ(rrp.value<short>(), 1);
    // A blank code and an empty name match no company, so the answer is 0, and it has to come as a
    // byte.
    const QVariant view = result("cView", {QStringLiteral(" "), QString()});
    EXPECT_EQ(view.metaType(), QMetaType::fromType<uchar>());
    EXPECT_EQ(view.value<uchar>(), 0);

    // The add-in must answer Drop before it ends; otherwise the caller would get an error in place
    // of a reply.
    EXPECT_EQ(call("Drop").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(pellorin.waitForFinished(20000));
    EXPECT_EQ(pellorin.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(bus.connection().interface()->isServiceRegistered(kService).value());
}

TEST_F(AddInProcessTest, IntrospectionListsTheNineteenMembersInOrderAndGdbusReadsTheIdentity)
{
    TempSite site;
    QProcess pellorin;
    pellorin.setProcessEnvironment(environment(site));
    pellorin.start(QStringLiteral(PELLORIN_EXE), {});
    ASSERT_TRUE(bus.waitFor(kService, true));

    QDBusMessage introspect = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/clsMain"), QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect"));
    const QString xml = bus.connection().call(introspect).arguments().value(0).toString();
    // The object's description holds the standard D-Bus interfaces too, so only the part from this
    // tag to its closing tag is read.
    const qsizetype start = xml.indexOf(QStringLiteral("<interface name=\"PELLORIN._clsMain\">"));
    ASSERT_GE(start, 0) << xml.toStdString();
    // The closing tag is searched from start on, since an interface described earlier has one as
    // well.
    const QString ours = xml.mid(start, xml.indexOf(QStringLiteral("</interface>"), start) - start);
    std::vector<Signature> members;
    // The lazy match stops at the first closing tag, so one match holds one method; the option
    // lets it run over line breaks.
    const QRegularExpression method(QStringLiteral("<method name=\"([^\"]+)\">(.*?)</method>"),
                                    QRegularExpression::DotMatchesEverythingOption);
    // Relies on the attributes coming as name, type, direction; an argument written in another
    // order would be missed and show up as a wrong signature.
    const QRegularExpression arg(QStringLiteral("<arg name=\"[^\"]*\" type=\"([^\"]+)\" direction=\"(in|out)\"/>"));
    for (auto m = method.globalMatch(ours); m.hasNext();) {
        const auto found = m.next();
        Signature s{found.captured(1).toStdString(), "", ""};
        // The types are joined in the order of the arguments: two "s" in and one "y" out make
        // cView "ss" and "y".
        for (auto a = arg.globalMatch(found.captured(2)); a.hasNext();) {
            const auto typed = a.next();
            (typed.captured(2) == QLatin1String("in") ? s.in : s.out) += typed.captured(1).toStdString();
        }
        members.push_back(s);
    }
    // The order counts as well as the content: a member moved to another place fails the test.
    EXPECT_THAT(members, testing::ElementsAreArray(kMembers));
    EXPECT_TRUE(ours.contains(QStringLiteral("<arg name=\"gPaths\" type=\"av\" direction=\"in\"/>")));

    // A second client that shares no code with Qt. Where gdbus is not installed, this part is left
    // out and the test still passes.
    const QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));
    if (!gdbus.isEmpty()) {
        QProcess client;
        client.setProcessEnvironment(bus.environment());
        client.start(gdbus, {"call", "--session", "--dest", kService, "--object-path", "/clsMain", "--method",
                             "PELLORIN._clsMain.Identify"});
        ASSERT_TRUE(client.waitForFinished(20000));
        // gdbus prints the results as a tuple, hence the brackets and the comma after the single
        // value.
        EXPECT_EQ(client.readAllStandardOutput(), "('&290Pellorin',)\n");
    }
}

TEST_F(AddInProcessTest, EveryMemberRefusesArgumentsOfOtherTypesWithInvalidArgs)
{
    TempSite site;
    QProcess pellorin;
    startAddIn(pellorin, site);
    // The calls come from a peer and not from the fixture's connection, so that the add-in's only
    // user can leave at the end.
    Peer host(bus);

    struct Wrong {
        std::string member;
        QVariantList args;
    };
    std::vector<Wrong> calls = {
        {"R_PATH", {QStringLiteral("/srv")}},                          // a plain text where a collection goes
        {"R_USER", {QVariant(QStringList{QStringLiteral("u1")})}},    // a text array is not "av"
        {"M_ExecAlert", {QVariant(av({"ACME"}))}},
        {"cView", {QStringLiteral("A1")}},
        {"SetOverride", {}},
    };
    for (const Signature& s : kMembers) {
        // One argument too many for each member: Identify gets one text, cView three.
        calls.push_back({s.member, argumentsOf(s.in) << QStringLiteral("extra")});
        // Members without arguments are left out here, because an empty list would be a correct
        // call to them.
        if (!s.in.empty()) {
            QVariantList integers;
            // As many numbers as the member has arguments, so that the types alone are wrong:
            // cView gets two.
            for (qsizetype i = 0; i < argumentsOf(s.in).size(); ++i)
                integers << QVariant::fromValue<qint32>(1);
            calls.push_back({s.member, integers});  // M_ExecAlert(1) must not start anything
        }
    }
    for (size_t i = 0; i < calls.size(); ++i) {
        const QDBusMessage reply = host.call(QString::fromStdString(calls[i].member), calls[i].args);
        // The index tells apart the several wrong calls made to one member.
        EXPECT_EQ(reply.errorName(), kInvalidArgs) << "call " << i << ": " << calls[i].member;
    }

    // Nothing ran, so no window is loaded: once its only user has gone the add-in ends.
    EXPECT_EQ(pellorin.state(), QProcess::Running);
    // A call that did run, such as M_ExecAlert, could have loaded a window, and the add-in would
    // then outlive this peer.
    host.leave();
    EXPECT_TRUE(pellorin.waitForFinished(20000));
}

TEST_F(AddInProcessTest, EndsOnceEveryProgramThatUsedItHasLeftTheBus)
{
    TempSite site;
    QProcess pellorin;
    startAddIn(pellorin, site);
    Peer first(bus);
    Peer second(bus);
    // Both peers make a call, since it is a call that makes a program a user of the add-in.
    EXPECT_EQ(first.call("Identify").arguments().value(0).toString(), "&290Pellorin");
    // The blank search finds nothing and so loads no window, which would keep the add-in alive
    // after both have left.
    EXPECT_EQ(second.call("cView", {QStringLiteral(" "), QString()}).type(), QDBusMessage::ReplyMessage);

    // Kept before leaving, as the name cannot be asked for afterwards.
    const QString firstName = first.uniqueName();
    first.leave();
    // Waits until the bus itself has dropped the name, so that the Ping below is sent after the
    // departure and not beside it.
    ASSERT_TRUE(bus.waitFor(firstName, false));
    EXPECT_EQ(second.call("Ping").type(), QDBusMessage::ReplyMessage);  // still served
    EXPECT_EQ(pellorin.state(), QProcess::Running);

    second.leave();
    ASSERT_TRUE(pellorin.waitForFinished(20000));
    // The add-in ends by itself with code 0, without a Drop.
    EXPECT_EQ(pellorin.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pellorin.exitCode(), 0);
    EXPECT_TRUE(bus.waitFor(kService, false));
}

TEST_F(AddInProcessTest, ALoadedWindowKeepsItAliveAfterItsUsersHaveLeft)
{
    TempSite site;
    QProcess pellorin;
    startAddIn(pellorin, site);
    Peer host(bus);
    EXPECT_EQ(host.call("coLogPic").arguments().value(0).toString(), "%");  // loads the logo window

    const QString hostName = host.uniqueName();
    host.leave();
    ASSERT_TRUE(bus.waitFor(hostName, false));
    // Asked over the fixture's connection, as the peer is gone: the add-in still answers and was
    // not merely slow to end.
    EXPECT_EQ(result("Identify").toString(), "&290Pellorin");
    EXPECT_EQ(pellorin.state(), QProcess::Running);
}

TEST_F(AddInProcessTest, TheAddInHoldingThePasswordLeavesNoCoreFile)
{
    TempSite site;
    QProcess pellorin;
    startAddIn(pellorin, site);
    // Reads the limits of the running add-in from Linux's /proc, so they are the ones it has after
    // its start-up and not those of the test.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pellorin.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    // Should the line be missing, value(0) gives an empty text and the match below fails in the
    // ordinary way.
    const QString core = QString::fromLatin1(limits.readAll()).split(QLatin1Char('\n')).filter(QStringLiteral("Max core file size")).value(0);
    // The two zeros are the soft and the hard limit. With the soft one alone at 0, the process
    // could raise it again.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Max core file size\\s+0\\s+0\\s")).match(core).hasMatch()) << core.toStdString();
    EXPECT_EQ(call("Drop").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(pellorin.waitForFinished(20000));
}

// The process is not given the private bus's environment; it has to print the version and end
// without serving anything.
TEST_F(AddInProcessTest, VersionIsPrintedWithoutABus)
{
    QProcess pellorin;
    pellorin.start(QStringLiteral(PELLORIN_EXE), {QStringLiteral("--version")});
    ASSERT_TRUE(pellorin.waitForFinished(20000));
    EXPECT_EQ(pellorin.exitCode(), 0);
    EXPECT_EQ(pellorin.readAllStandardOutput().trimmed(), QByteArray("Pellorin ") + PELLORIN_VERSION);
}

TEST_F(StandInHostTest, InitSiteThenStartHandsTheContextOverAndLastsAsLongAsTheAddIn)
{
    QTemporaryDir root;
    const QString siteDir = root.path() + QStringLiteral("/site");
    const QString programDir = root.path() + QStringLiteral("/program");
    QProcessEnvironment env = bus.environment();
    env.insert(QStringLiteral("PELLORIN_PROGRAM_DIR"), programDir);
    env.insert(QStringLiteral("PELLORIN_SECRETS"), root.path() + QStringLiteral("/site.secrets"));

    auto morvHost = [&](const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(MORV_HOST_EXE), args);
        return p;
    };
    auto init = morvHost({"init-site", siteDir, "--demo"});
    // Set-up gets 60 s, more than the 20 s given to a process that only has to end.
    ASSERT_TRUE(init->waitForFinished(60000));
    ASSERT_EQ(init->exitCode(), 0) << init->readAllStandardError().toStdString();
    for (const QString& file : {programDir + "/gConfig.mdb", siteDir + "/host.profile", siteDir + "/data/rivedor.mdb",
                                siteDir + "/data/gSecplg.mdb", siteDir + "/host/system/hostcore.mdb",
                                siteDir + "/host/users/hoststaff.mdb"})
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // The set-up ran in another process. Pointing this process at the same secrets file and
    // reloading lets the test compare with the values really written.
    testsupport::EnvGuard useSecrets("PELLORIN_SECRETS", root.path() + QStringLiteral("/site.secrets"));
    site_secrets::reload();
    const QString said = QString::fromUtf8(init->readAllStandardOutput() + init->readAllStandardError());
    ASSERT_EQ(site_secrets::databasePassword().size(), 6);
    // Neither secret may appear in what the set-up printed, on standard output or on standard
    // error.
    EXPECT_FALSE(said.contains(site_secrets::databasePassword()));
    EXPECT_FALSE(said.contains(site_secrets::overrideCode()));

    // A folder that already holds a site must be refused and not set up anew.
    auto again = morvHost({"init-site", siteDir});
    ASSERT_TRUE(again->waitForFinished(60000));
    EXPECT_NE(again->exitCode(), 0);

    // The override path of the profile proves that R_PATH reached the add-in.
    HostProfile profile = HostProfile::load(siteDir + "/host.profile");
    // Checked before entry 7 is written, which exists only in a list of eight.
    ASSERT_EQ(profile.path.size(), 8);
    profile.path[7] = QStringLiteral("/srv/override-check");
    // Two of the sibling add-ins installed.
    const QString equipment = root.path() + QStringLiteral("/equipment");
    // The place in the list decides which sibling is meant. The first folder is the one Tobrisk
    // reports below; the two empty entries stand for siblings not installed.
    profile.siblings = {equipment, QString(), QString(), root.path() + QStringLiteral("/orders")};
    ASSERT_TRUE(profile.save(siteDir + "/host.profile"));

    auto start = morvHost({"--site", siteDir, "start"});
    ASSERT_TRUE(bus.waitFor(kService, true)) << start->readAllStandardError().toStdString();
    // morv-host says so once it has handed the context over and started the add-in.
    while (!start->canReadLine() && start->waitForReadyRead(kHostLineWaitMs)) {
    }
    // Read after the wait above, so the context has arrived by the time DLOC is asked.
    EXPECT_EQ(start->readLine().trimmed(), "Pellorin started.");
    // The folder comes from the changed profile and not from the site's data folder, which the
    // set-up had put in place.
    EXPECT_EQ(result("DLOC").toString(), "/srv/override-check");
    EXPECT_EQ(result("Identify").toString(), "&290Pellorin");
    EXPECT_EQ(result("CLOC").toString(), programDir);
    EXPECT_EQ(start->state(), QProcess::Running);
    // The site has the host's e-mail add-in installed: it serves for as long as the host runs.
    EXPECT_TRUE(profile.mailAddInInstalled());
    EXPECT_TRUE(bus.connection().interface()->isServiceRegistered(QStringLiteral("Wistral.clsMain")).value());
    // So do the installed siblings, and only they.
    ASSERT_TRUE(bus.waitFor(QStringLiteral("Fenwary.clsMain"), true));
    // A sibling whose entry is empty must not be started.
    EXPECT_FALSE(bus.connection().interface()->isServiceRegistered(QStringLiteral("Kesmund.clsMain")).value());
    // Asks the sibling itself for its folder: it must give the first entry of the list and not
    // merely be on the bus.
    const QDBusMessage folder = bus.connection().call(QDBusMessage::createMethodCall(
        QStringLiteral("Tobrisk.clsMain"), QStringLiteral("/clsMain"), QStringLiteral("Tobrisk._clsMain"), QStringLiteral("DLOC")));
    EXPECT_EQ(folder.arguments().value(0).toString(), equipment) << folder.errorMessage().toStdString();

    // Only the add-in is told to go. The host has to notice and end with 0, and the helpers have
    // to follow it.
    EXPECT_EQ(call("Drop").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(start->waitForFinished(20000));
    EXPECT_EQ(start->exitCode(), 0) << start->readAllStandardError().toStdString();
    EXPECT_TRUE(bus.waitFor(QStringLiteral("Wistral.clsMain"), false));
    EXPECT_TRUE(bus.waitFor(QStringLiteral("Tobrisk.clsMain"), false));
    EXPECT_TRUE(bus.waitFor(QStringLiteral("Fenwary.clsMain"), false));

    EXPECT_EQ(TempSite::rows(siteDir + "/data/rivedor.mdb", "SELECT Vendor_Number FROM Listing").size(), 6);
    // Every demo company and person has a picture file that loads.
    for (const QString& path : TempSite::rows(siteDir + "/data/rivedor.mdb", "SELECT Logo_Path FROM Listing") +
                                   TempSite::rows(siteDir + "/data/rivedor.mdb", "SELECT xField1 FROM Dozudi_g")) {
        SCOPED_TRACE(path.toStdString());
        // An image is null when its file is missing or cannot be read as a picture, so this covers
        // both.
        EXPECT_FALSE(QImage(ResolveFileName(path)).isNull());
    }
    EXPECT_EQ(TempSite::rows(siteDir + "/host/users/hoststaff.mdb", "SELECT EmpName FROM EMPS WHERE EMail <> ''").size(), 2);
    site_secrets::reload();
}

// The site set-up keeps each new database file's key in the secrets file, so the add-in's start-up
// opens every file without deriving a key, and shows the same main window.
TEST_F(StandInHostTest, StartUpOpensTheSiteWithKeysKeptBySiteSetUp)
{
    QTemporaryDir root;
    const QString siteDir = root.path() + QStringLiteral("/site");
    const QString marker = root.path() + QStringLiteral("/marker");
    QProcessEnvironment env = bus.environment();
    env.insert(QStringLiteral("PELLORIN_PROGRAM_DIR"), root.path() + QStringLiteral("/program"));
    env.insert(QStringLiteral("PELLORIN_SECRETS"), root.path() + QStringLiteral("/site.secrets"));
    // Names a file the add-in writes during start-up; the test reads from it that the window was
    // shown and how many keys were derived.
    env.insert(QStringLiteral("PELLORIN_STARTUP_MARKER"), marker);
    // Lets the main window be drawn on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess init;
    init.setProcessEnvironment(env);
    init.start(QStringLiteral(MORV_HOST_EXE), {"init-site", siteDir, "--demo"});
    ASSERT_TRUE(init.waitForFinished(60000));
    ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();

    QFile secrets(root.path() + QStringLiteral("/site.secrets"));
    ASSERT_TRUE(secrets.open(QIODevice::ReadOnly));
    const QByteArray kept = secrets.readAll();
    // Qt reports the current user's rights beside the owner's, so the User bits are masked out
    // first. What is left must be reading and writing for the owner and nothing for group or
    // others.
    EXPECT_EQ(secrets.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString& file : {root.path() + "/program/gConfig.mdb", siteDir + "/data/rivedor.mdb",
                                siteDir + "/data/gSecplg.mdb", siteDir + "/host/system/hostcore.mdb",
                                siteDir + "/host/users/hoststaff.mdb"}) {
        QFile db(file);
        ASSERT_TRUE(db.open(QIODevice::ReadOnly)) << file.toStdString();
        // The first 16 bytes of a database file, as 32 hex digits, name its entry: "derived_key.",
        // the digits, then "=". A key kept for one file is thus not taken for another's.
        EXPECT_TRUE(kept.contains("derived_key." + db.read(16).toHex() + '=')) << file.toStdString();
    }

    QProcess start;
    start.setProcessEnvironment(env);
    start.start(QStringLiteral(MORV_HOST_EXE), {"--site", siteDir, "start"});
    QByteArray said;
    QDeadlineTimer bound(30000);
    // The marker is opened anew on each turn, because it may not exist yet or may still be without
    // its last lines.
    while (!said.contains("shown") && !bound.hasExpired()) {
        // Serves as the pause between two looks at the marker, of at most 20 ms when the host
        // prints nothing.
        start.waitForReadyRead(20);
        QFile m(marker);
        if (m.open(QIODevice::ReadOnly))
            said = m.readAll();
    }
    ASSERT_TRUE(said.contains("shown")) << "the main window was never drawn";
    // Matched with both line ends, so that the whole line must read "derived 0": no key was worked
    // out while the site was opened.
    EXPECT_TRUE(said.contains("\nderived 0\n")) << said.toStdString();
    EXPECT_EQ(call("Drop").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(start.waitForFinished(20000));
    EXPECT_EQ(start.exitCode(), 0);
}

TEST_F(StandInHostTest, InitSiteCanLeaveTheMailAddInOutOrNameARelay)
{
    QTemporaryDir root;
    QProcessEnvironment env = bus.environment();
    env.insert(QStringLiteral("PELLORIN_PROGRAM_DIR"), root.path() + QStringLiteral("/program"));
    env.insert(QStringLiteral("PELLORIN_SECRETS"), root.path() + QStringLiteral("/site.secrets"));
    auto morvHost = [&](const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(MORV_HOST_EXE), args);
        return p;
    };
    const QString without = root.path() + QStringLiteral("/without");
    const QString relayed = root.path() + QStringLiteral("/relayed");
    // The two set-ups run side by side with one program folder and one secrets file, and both must
    // succeed.
    auto a = morvHost({"init-site", without, "--no-mail-add-in"});
    auto b = morvHost({"init-site", relayed, "--smtp-relay", "smtp://127.0.0.1:2525"});
    ASSERT_TRUE(a->waitForFinished(60000) && b->waitForFinished(60000));
    ASSERT_EQ(a->exitCode(), 0) << a->readAllStandardError().toStdString();
    ASSERT_EQ(b->exitCode(), 0) << b->readAllStandardError().toStdString();
    // Whether the mail add-in is installed is kept in the profile, so the saved file is loaded
    // again instead of trusting the exit code.
    EXPECT_FALSE(HostProfile::load(without + "/host.profile").mailAddInInstalled());
    const HostProfile withRelay = HostProfile::load(relayed + "/host.profile");
    EXPECT_TRUE(withRelay.mailAddInInstalled());
    // The relay must be kept as typed, with scheme and port.
    EXPECT_EQ(withRelay.smtpRelay(), "smtp://127.0.0.1:2525");

    auto start = morvHost({"--site", without, "start"});
    ASSERT_TRUE(bus.waitFor(kService, true)) << start->readAllStandardError().toStdString();
    EXPECT_FALSE(bus.connection().interface()->isServiceRegistered(QStringLiteral("Wistral.clsMain")).value());
    EXPECT_EQ(call("Drop").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(start->waitForFinished(20000));
}

TEST_F(StandInHostTest, ThePasswordComesOnStandardInputOrADescriptorNeverOnTheCommandLine)
{
    QTemporaryDir root;
    QProcessEnvironment env = bus.environment();
    env.insert(QStringLiteral("PELLORIN_PROGRAM_DIR"), root.path() + QStringLiteral("/program"));
    const QString secretsFile = root.path() + QStringLiteral("/site.secrets");
    env.insert(QStringLiteral("PELLORIN_SECRETS"), secretsFile);
    // Reads the password afresh from the file at each call. Without the reload a value read
    // earlier would hide what the last set-up wrote.
    const auto passwordOf = [&] {
        testsupport::EnvGuard useSecrets("PELLORIN_SECRETS", secretsFile);
        site_secrets::reload();
        const QString password = site_secrets::databasePassword();
        site_secrets::reload();
        return password;
    };

    QProcess given;
    given.setProcessEnvironment(env);
    // The value itself stands on the command line here, which must be refused outright.
    given.start(QStringLiteral(MORV_HOST_EXE), {"init-site", root.path() + "/given", "--password", "qwerty"});
    ASSERT_TRUE(given.waitForFinished(60000));
    EXPECT_NE(given.exitCode(), 0);
    // The message has to name the option that is accepted instead.
    EXPECT_THAT(given.readAllStandardError().toStdString(), testing::HasSubstr("--password-stdin"));
    // The refusal comes before anything is written: there is neither a site folder nor a secrets
    // file.
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/given"));
    EXPECT_FALSE(QFileInfo::exists(secretsFile));

    QProcess piped;
    piped.setProcessEnvironment(env);
    piped.start(QStringLiteral(MORV_HOST_EXE), {"init-site", root.path() + "/piped", "--password-stdin"});
    piped.write("qwerty\n");
    // Closing the channel gives the reader its end of file, so that it does not wait for more
    // input.
    piped.closeWriteChannel();
    ASSERT_TRUE(piped.waitForFinished(60000));
    ASSERT_EQ(piped.exitCode(), 0) << piped.readAllStandardError().toStdString();
    // The line end sent after the password is not part of it.
    EXPECT_EQ(passwordOf(), "qwerty");

    // A script hands it over on a descriptor of its own; a second site must keep the first one's password.
    QProcess described;
    described.setProcessEnvironment(env);
    // The shell works through the redirections from left to right: descriptor 3 takes over the
    // pipe, then standard input becomes /dev/null. The password can therefore only have come from
    // descriptor 3.
    described.start(QStringLiteral("/bin/sh"),
                    {"-c", QStringLiteral("printf 'asdfgh' | \"%1\" init-site \"%2\" --password-fd 3 3<&0 </dev/null")
                               .arg(QStringLiteral(MORV_HOST_EXE), root.path() + "/described")});
    ASSERT_TRUE(described.waitForFinished(60000));
    // "asdfgh" differs from the "qwerty" already in the secrets file, which the first site's
    // databases need; so the second set-up has to give way.
    EXPECT_NE(described.exitCode(), 0);
    EXPECT_THAT(described.readAllStandardError().toStdString(), testing::HasSubstr("holds another password"));
    // Without a profile the folder is not a site yet, so the next attempt may use it again.
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/described/host.profile"));
    EXPECT_EQ(passwordOf(), "qwerty");

    // The same command with the matching password goes through in the same folder; the process
    // object keeps its environment from the first start.
    described.start(QStringLiteral("/bin/sh"),
                    {"-c", QStringLiteral("printf 'qwerty' | \"%1\" init-site \"%2\" --password-fd 3 3<&0 </dev/null")
                               .arg(QStringLiteral(MORV_HOST_EXE), root.path() + "/described")});
    ASSERT_TRUE(described.waitForFinished(60000));
    EXPECT_EQ(described.exitCode(), 0) << described.readAllStandardError().toStdString();
}

// Two sites made with one build: the second keeps its configuration in its own data folder, so that
// each start reaches its own site's data, however many sites were made since.
TEST_F(StandInHostTest, TwoSitesMadeWithOneBuildEachKeepTheirOwnData)
{
    QTemporaryDir root;
    const QString programDir = root.path() + QStringLiteral("/program");
    QProcessEnvironment env = bus.environment();
    env.insert(QStringLiteral("PELLORIN_PROGRAM_DIR"), programDir);
    env.insert(QStringLiteral("PELLORIN_SECRETS"), root.path() + QStringLiteral("/site.secrets"));
    const auto morvHost = [&](const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(MORV_HOST_EXE), args);
        return p;
    };
    const QString a = root.path() + QStringLiteral("/plant-a");
    const QString b = root.path() + QStringLiteral("/plant-b");
    // The order matters: the first site takes the program folder for its configuration, and the
    // second finds it taken.
    for (const QString& site : {a, b}) {
        auto init = morvHost({"init-site", site, "--no-siblings", "--no-mail-add-in"});
        ASSERT_TRUE(init->waitForFinished(60000));
        ASSERT_EQ(init->exitCode(), 0) << init->readAllStandardError().toStdString();
    }
    // The expected folders differ in kind. The first site has a backup folder of its own, while
    // the second reports its data folder for both.
    for (const auto& [site, data, backup] : {std::tuple{a, a + "/data", a + "/backup"}, std::tuple{b, b + "/data", b + "/data"}}) {
        SCOPED_TRACE(site.toStdString());
        auto start = morvHost({"--site", site, "start"});
        ASSERT_TRUE(bus.waitFor(kService, true)) << start->readAllStandardError().toStdString();
        while (!start->canReadLine() && start->waitForReadyRead(kHostLineWaitMs)) {
        }
        EXPECT_EQ(start->readLine().trimmed(), "Pellorin started.");
        EXPECT_EQ(result("DLOC").toString(), data);
        EXPECT_EQ(result("ELOC").toString(), backup);
        EXPECT_EQ(call("Drop").type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(start->waitForFinished(20000));
        EXPECT_EQ(start->exitCode(), 0) << start->readAllStandardError().toStdString();
        // Waits until the name is free. Otherwise the next turn's wait could be satisfied by the
        // add-in that is just ending.
        EXPECT_TRUE(bus.waitFor(kService, false));
    }
    // Entry 7 is the override of the data folder. The first site needs none, and the second is
    // found through it.
    EXPECT_EQ(HostProfile::load(a + "/host.profile").path.value(7), "");
    EXPECT_EQ(HostProfile::load(b + "/host.profile").path.value(7), b + "/data");
}

TEST_F(StandInHostTest, TheMailAndSiblingStandInsEndWithAHostEndedByASignal)
{
    TempSite site;
    site.addSiblings();
    QProcess host;
    host.setProcessEnvironment(environment(site));
    host.start(QStringLiteral(MORV_HOST_EXE), {"--site", site.layout().dir, "start"});
    while (!host.canReadLine() && host.waitForReadyRead(kHostLineWaitMs)) {
    }
    ASSERT_EQ(host.readLine().trimmed(), "Pellorin started.");
    // Both helpers must have been up, or finding them absent at the end would prove nothing.
    ASSERT_TRUE(bus.waitFor(QStringLiteral("Wistral.clsMain"), true));
    ASSERT_TRUE(bus.waitFor(QStringLiteral("Tobrisk.clsMain"), true));

    // On Unix this is SIGKILL, which the host can neither catch nor clean up after: the helpers
    // have to notice its end by themselves.
    host.kill();
    ASSERT_TRUE(host.waitForFinished(20000));

    EXPECT_TRUE(bus.waitFor(QStringLiteral("Wistral.clsMain"), false));
    EXPECT_TRUE(bus.waitFor(QStringLiteral("Tobrisk.clsMain"), false));
}

// The helpers the add-in needs only on a user's command start once its main window has shown, so
// that they do not compete with its start-up; they are up when the host says it has started.
TEST_F(StandInHostTest, TheMailAndSiblingStandInsStartOnlyOnceTheMainWindowHasShown)
{
    TempSite site;
    site.addSiblings();
    QStringList seen;
    QObject context;
    // The signal and both names are watched before the host starts, since a signal sent earlier
    // would be lost. All three write to one list, whose order is then the order of events.
    automation::whenSignalled(bus.connection(), kService, QStringLiteral("/clsMain"), QStringLiteral("PELLORIN.Startup"),
                              QStringLiteral("Shown"), &context, [&] { seen << QStringLiteral("shown"); });
    QDBusServiceWatcher helpers(QStringLiteral("Wistral.clsMain"), bus.connection(), QDBusServiceWatcher::WatchForRegistration);
    helpers.addWatchedService(QStringLiteral("Tobrisk.clsMain"));
    QObject::connect(&helpers, &QDBusServiceWatcher::serviceRegistered, &context, [&](const QString& name) { seen << name; });
    QProcess host;
    host.setProcessEnvironment(environment(site));
    host.start(QStringLiteral(MORV_HOST_EXE), {"--site", site.layout().dir, "start"});
    while (!host.canReadLine() && host.waitForReadyRead(kHostLineWaitMs)) {
    }
    ASSERT_EQ(host.readLine().trimmed(), "Pellorin started.");
    // The lambdas run only when this thread's event loop does, so it is turned until all three
    // entries are there or 20 s are over.
    for (QDeadlineTimer bound(20000); seen.size() < 3 && !bound.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    ASSERT_EQ(seen.size(), 3);
    // The window must come first; the two helpers may follow in either order.
    EXPECT_EQ(seen.value(0), "shown");
    EXPECT_THAT(seen.mid(1), testing::UnorderedElementsAre("Wistral.clsMain", "Tobrisk.clsMain"));

    EXPECT_EQ(call("Drop").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 0);
}

TEST(StandInSiblings, TheMailAndSiblingStandInsEndWithTheirSessionBus)
{
    TempSite site;
    HostProfile profile = site.profile();
    // Only the first sibling is installed, so the siblings' program has just Tobrisk to serve.
    profile.siblings = {site.root() + QStringLiteral("/equipment"), QString(), QString(), QString()};
    site.saveProfile(profile);
    for (const char* exe : {WISTRAL_EXE, SIBLINGS_EXE}) {
        SCOPED_TRACE(exe);
        // A new bus for each program, because the turn ends by stopping it.
        PrivateBus bus;
        if (!bus.isUp())
            GTEST_SKIP() << "no session bus could be started (dbus-daemon missing)";
        QProcess standIn;
        QProcessEnvironment env = bus.environment();
        env.insert(QStringLiteral("PELLORIN_SECRETS"), site.secretsFile());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        standIn.setProcessEnvironment(env);
        // The helper is started by itself with the profile and no host, so that nothing but the
        // loss of the bus can end it.
        standIn.start(QString::fromLocal8Bit(exe), {QStringLiteral("--profile"), site.layout().profile});
        // The name to wait for follows from the program: a path ending in "wistral" serves
        // Wistral.clsMain, the other one Tobrisk.clsMain.
        ASSERT_TRUE(bus.waitFor(QString::fromLocal8Bit(exe).endsWith(QLatin1String("wistral")) ? QStringLiteral("Wistral.clsMain")
                                                                                              : QStringLiteral("Tobrisk.clsMain"),
                                true))
            << standIn.readAllStandardError().toStdString();

        bus.stop();

        ASSERT_TRUE(standIn.waitForFinished(20000)) << "still running after its bus went";
        // The helper must end of its own accord and not crash when its connection breaks.
        EXPECT_EQ(standIn.exitStatus(), QProcess::NormalExit);
    }
}

struct CommandCase {
    const char* name;
    QStringList args;         // after "--site DIR"
    int exitCode;
    const char* said;         // first line on standard output or error
    bool addInStays;          // the add-in is still there afterwards, until dropped
    // Failure messages then show the case's name and not the bytes of the structure.
    friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

// Joins the bus fixture with the command as parameter, so each command gets a bus and a site of
// its own.
class HostCommandTest : public BusTest, public testing::WithParamInterface<CommandCase> {};

// Two courses: where the add-in stays, the host prints its line, runs on and ends after Drop;
// otherwise it ends by itself and its message is looked for on standard error.
TEST_P(HostCommandTest, CommandStartsTheAddInOrReleasesIt)
{
    TempSite site;
    QProcess host;
    host.setProcessEnvironment(environment(site));
    host.start(QStringLiteral(MORV_HOST_EXE), QStringList{"--site", site.layout().dir} + GetParam().args);

    if (GetParam().addInStays) {
        while (!host.canReadLine() && host.waitForReadyRead(kHostLineWaitMs)) {
        }
        EXPECT_EQ(host.readLine().trimmed(), GetParam().said);
        // The host must still be running after its line, as it lasts as long as the add-in.
        EXPECT_EQ(host.state(), QProcess::Running);
        EXPECT_EQ(call("Drop").type(), QDBusMessage::ReplyMessage);
    }
    // A command the add-in does not stay for ends after the add-in's whole start-up: wait as long as
    // for the host's first line.
    ASSERT_TRUE(host.waitForFinished(GetParam().addInStays ? 20000 : kHostLineWaitMs));
    EXPECT_EQ(host.exitCode(), GetParam().exitCode);
    if (!GetParam().addInStays) {
        EXPECT_TRUE(host.readAllStandardError().contains(GetParam().said));
    }
    // In both courses, and for an unknown command as well, no add-in may be left on the bus.
    EXPECT_TRUE(bus.waitFor(kService, false));
}

// The exit codes tell the outcomes apart: 0 for a command carried out, 1 for a company not found,
// 2 for a command the host does not know. The last argument makes the case's name part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    Commands, HostCommandTest,
    testing::Values(CommandCase{"Alert", {"alert", "ACME"}, 0, "Pellorin started.", true},
                    // No company has this code, so the add-in it started is released with no window.
                    CommandCase{"ViewOfNoCompany", {"view", "NO-SUCH", "NO SUCH COMPANY"}, 1, "no such company", false},
                    CommandCase{"UnknownCommand", {"open"}, 2, "usage:", false}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });


TEST_F(StandInHostTest, TheAddInAndTheHostEndWhenTheSessionBusGoes)
{
    TempSite site;
    QProcess pellorin;
    // The add-in is started by the test and not by the host, so that the end of each can be
    // watched and neither is only following its parent.
    startAddIn(pellorin, site);
    QProcess host;
    host.setProcessEnvironment(environment(site));
    host.start(QStringLiteral(MORV_HOST_EXE), {"--site", site.layout().dir, "start"});
    while (!host.canReadLine() && host.waitForReadyRead(kHostLineWaitMs)) {
    }
    ASSERT_EQ(host.readLine().trimmed(), "Pellorin started.");

    // Takes the bus away from both at once, with no Drop before it.
    bus.stop();

    ASSERT_TRUE(host.waitForFinished(20000));
    // For the host a lost bus is a failure, with code 1 and a message, unlike the 0 it gives after
    // Drop.
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(host.readAllStandardError().contains("morv-host: the session bus has gone"));
    ASSERT_TRUE(pellorin.waitForFinished(20000));
    EXPECT_EQ(pellorin.exitStatus(), QProcess::NormalExit);
}

TEST_F(AddInProcessTest, TheHostsCompanyViewFindsByCodeOrNameAndItsWindowKeepsTheProcess)
{
    TempSite site;
    site.addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")},
                       {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS")}});
    QProcess pellorin;
    startAddIn(pellorin, site);
    Peer host(bus);
    const HostProfile profile = site.profile();
    // The context goes over first, as a host does it: the search needs the data folder that comes
    // with R_PATH.
    for (const auto& [member, items] : {std::pair{"R_PATH", profile.path}, std::pair{"R_USER", profile.user},
                                       std::pair{"R_FLAG", profile.flag}})
        ASSERT_EQ(host.call(QString::fromLatin1(member), {QVariant(av(items))}).type(), QDBusMessage::ReplyMessage);

    // A code that is given decides alone: "ZZ" finds nothing although ACME exists. The name counts
    // when the code is empty. Blanks around either and the case of letters do not matter, so " a1
    // " finds A1 and " bolts " finds BOLTS.
    const struct {
        const char* code;
        const char* name;
        uchar shown;
    } views[] = {{"ZZ", "ACME", 0}, {" a1 ", "", 1}, {"", " bolts ", 1}, {"", "NO SUCH COMPANY", 0}};
    for (const auto& v : views) {
        SCOPED_TRACE(std::string(v.code) + "|" + v.name);
        const QDBusMessage reply = host.call(QStringLiteral("cView"), {QString::fromLatin1(v.code), QString::fromLatin1(v.name)});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.arguments().value(0).value<uchar>(), v.shown);
    }

    // The view's window is loaded: the process outlasts the host that asked for it.
    const QString hostName = host.uniqueName();
    // No Drop is sent: the peer just goes, which would end an add-in without a loaded window.
    host.leave();
    ASSERT_TRUE(bus.waitFor(hostName, false));
    EXPECT_EQ(result("Identify").toString(), "&290Pellorin");
    EXPECT_EQ(pellorin.state(), QProcess::Running);
}

TEST_F(StandInHostTest, ViewShowsTheCompanyAndLastsAsLongAsTheAddIn)
{
    TempSite site;
    site.addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")}});
    QProcess host;
    host.setProcessEnvironment(environment(site));
    // The code is typed in lower case and the name left empty, so the company has to be found by
    // its code alone.
    host.start(QStringLiteral(MORV_HOST_EXE), {"--site", site.layout().dir, "view", "a1", ""});
    while (!host.canReadLine() && host.waitForReadyRead(kHostLineWaitMs)) {
    }
    // The view command has a line of its own, which the host prints in place of "Pellorin
    // started."
    EXPECT_EQ(host.readLine().trimmed(), "Company view shown.");
    EXPECT_EQ(host.state(), QProcess::Running);

    EXPECT_EQ(call("Drop").type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
}
