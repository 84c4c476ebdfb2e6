// A company deletion with sibling cascades killed at random moments: every file still opens whole, no
// person or association is left without its company, and the next start-up finishes every cascade
// the kill cut short.
#define SQLITE_HAS_CODEC 1
#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/sibling_folders.h"
#include "common/site_secrets.h"
#include "companies/company_cascades.h"
#include "data/settings_store.h"
#include "host/window_hooks.h"
#include "platform/dao/jet_text.h"
#include "platform/forms/testing.h"
#include "support/site_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include "platform/dao/dao.h"

namespace {

// Carries the site's root and then the sibling folders, joined with "|", from the test to the
// child process.
const char* const kChildVariable = "PELLORIN_CASCADE_CRASH_CHILD";
constexpr int kCompanies = 40;
// A round waits for up to three deletions, so 15 rounds can ask for 45 while there are 40
// companies. That is why the rounds also stop once none is left.
constexpr int kRounds = 15;

// The number is padded to two digits: 3 gives CRASH CO 03.
QString nameOf(int i) { return QStringLiteral("CRASH CO %1").arg(i, 2, 10, QLatin1Char('0')); }

// "ok" when the file opens with the site's password and passes the full integrity check.
QString integrityOf(const QString& file)
{
    // A file that cannot be opened and one that opens with faults both come back as text, so the
    // failing comparison prints the reason.
    try {
        auto db = dao::Engine::openDatabase(file, QStringLiteral("MS Access;PWD=") + site_secrets::databasePassword());
        const QStringList faults = db.integrityFaults();
        return faults.isEmpty() ? QStringLiteral("ok") : faults.join(QLatin1Char(';'));
    } catch (const vb::RuntimeError& e) {
        return e.description();
    }
}

// A count that can be run for any company, with the sibling and the file it belongs to. Several
// entries may share a file.
struct SiblingRows {
    const char* owner;
    const char* file;
    const char* sql;  // the rows of that file naming the company ?1
};
// What a deletion's cascade removes or blanks; purchasing keeps a deleted company's orders.
const SiblingRows kNaming[] = {
    {"Tobrisk", "assetreg.mdb", "SELECT count(*) FROM Equip WHERE eManufacturer = ?"},
    {"Kesmund", "stockreg.mdb", "SELECT count(*) FROM MfgVend WHERE CompName = ?"},
    {"Orlavex", "jobplan.mdb", "SELECT count(*) FROM JobPlan WHERE Contractor = ?"},
    {"Orlavex", "jobplan.mdb", "SELECT count(*) FROM OpenWO WHERE Contractor = ?"},
    {"Orlavex", "jobplan.mdb", "SELECT count(*) FROM rTasks WHERE RoutItem = ? AND RoutType = 'CONTACT'"},
    {"Orlavex", "jobdone.mdb", "SELECT count(*) FROM JobDone WHERE Contractor = ?"},
};

}  // namespace

// Started by the test below in a process of its own, on the test's site: shows the companies and
// deletes them one after the other (the question answered Yes), saying on its output which one it
// is about to delete, until it is killed.
TEST(CascadeCrashChild, DeletesCompaniesUntilKilled)
{
    // When the variable is not set, splitting the empty text still gives one part, so the size is
    // 1 and an ordinary run of the whole suite skips this test.
    const QStringList given = qEnvironmentVariable(kChildVariable).split(QLatin1Char('|'));
    if (given.size() < 2)
        GTEST_SKIP() << "started by the cascade crash test";
    const QString root = given[0];
    // Both variables are set before the reload, which then reads the secrets of the test's site.
    qputenv("PELLORIN_SECRETS", (root + QStringLiteral("/secrets/site.secrets")).toLocal8Bit());
    qputenv("PELLORIN_PROGRAM_DIR", (root + QStringLiteral("/program")).toLocal8Bit());
    site_secrets::reload();
    testsupport::RecordingHost host;
    testsupport::FakeSiblings siblings(given.mid(1));
    forms::testing::ScriptedBoxes boxes;
    Host().strAccessLevel = QStringLiteral("2");
    Retry().strDataPath = site::Layout::of(root + QStringLiteral("/site")).dataDir;
    Retry().intRetryCount = 50;
    RegisterWindowHooks();
    LoadSecuritySettings();
    ApplyAccessRights();
    LoadCategoryCombos();
    frmMain& m = forms::get<frmMain>();
    m.Combo1.setText(QStringLiteral("VENDORS"));
    for (;;) {
        // The child must still be running when the parent comes to kill it, so it does not return
        // here. It says that it is done and then blocks on its input.
        if (m.Combo2.listCount() == 0) {
            std::cout << "none left" << std::endl;
            std::string line;
            std::getline(std::cin, line);  // until killed
            continue;
        }
        // A deleted company leaves the list, so the first entry is the next one to delete.
        m.Combo2.setListIndex(0);
        // endl flushes the line before the click, so the parent can read it while the deletion is
        // still under way. Left in a buffer it would arrive too late to time the kill by.
        std::cout << "deleting " << m.Label2.caption().toStdString() << std::endl;
        boxes.answerNext(forms::vbYes);
        m.Command13.click();
        boxes.clear();
    }
}

TEST(CascadeCrashTest, KilledAtRandomMomentsEveryFileIsWholeNoRowIsOrphanedAndTheNextStartFinishesTheCascades)
{
    testsupport::TempSite site;
    const QStringList folders = site.addSiblings();
    std::vector<site::Company> companies;
    std::vector<site::Person> people;
    for (int i = 0; i < kCompanies; ++i) {
        companies.push_back({.code = QStringLiteral("K%1").arg(i), .name = nameOf(i), .category = QStringLiteral("VENDORS")});
        people.push_back({.companyCode = QStringLiteral("K%1").arg(i), .name = QStringLiteral("PERSON %1").arg(i)});
    }
    site.addCompanies(companies);
    site.addPeople(people);
    // Links the companies in a chain, K0 to K1 up to K38 to K39, which makes 39 associations.
    // Whichever company is deleted, at least one association has to go with it.
    for (int i = 0; i + 1 < kCompanies; ++i)
        site.addAssociation(QStringLiteral("K%1").arg(i), QStringLiteral("K%1").arg(i + 1));
    auto siblingFile = [&](const char* owner, const char* file) {
        return site.siblingFile(QString::fromLatin1(owner), QString::fromLatin1(file));
    };
    // Names each company once in each of the six sibling tables, so every deletion has work to do
    // in all four sibling files.
    for (int i = 0; i < kCompanies; ++i) {
        const QString id = QString::number(i), n = nameOf(i);
        using testsupport::TempSite;
        TempSite::exec(siblingFile("Tobrisk", "assetreg.mdb"), QStringLiteral("INSERT INTO Equip VALUES (?, ?)"), {id, n});
        TempSite::exec(siblingFile("Kesmund", "stockreg.mdb"), QStringLiteral("INSERT INTO MfgVend VALUES (?, ?)"), {id, n});
        TempSite::exec(siblingFile("Orlavex", "jobplan.mdb"), QStringLiteral("INSERT INTO JobPlan VALUES (?, ?)"), {id, n});
        TempSite::exec(siblingFile("Orlavex", "jobplan.mdb"), QStringLiteral("INSERT INTO OpenWO VALUES (?, ?, '', '')"), {id, n});
        TempSite::exec(siblingFile("Orlavex", "jobplan.mdb"), QStringLiteral("INSERT INTO rTasks VALUES (?, ?, 'CONTACT')"), {id, n});
        TempSite::exec(siblingFile("Orlavex", "jobdone.mdb"), QStringLiteral("INSERT INTO JobDone VALUES (?, '', '', ?)"), {id, n});
    }

    const quint32 seed = QRandomGenerator::global()->generate();
    // Shown with any failure, so the random choices of that run can be repeated. The exact moment
    // of the kill still depends on how fast the machine is.
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    int killsLeavingWork = 0;
    int deletionsSeen = 0;
    bool noneLeft = false;

    for (int round = 0; round < kRounds && !noneLeft; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), (QStringList{site.root()} + folders).join(QLatin1Char('|')));
        child.setProcessEnvironment(env);
        // Runs this same test program again, filtered down to the child test.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CascadeCrashChild.DeletesCompaniesUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // The moment: a little after the child says it begins a deletion, the first or a later one.
        const int wantedDeletion = static_cast<int>(random.bounded(1, 4));
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        auto deletions = [&] { return static_cast<int>(output.count("deleting ")); };
        // Ends when enough deletions were announced, when none is left, after 30 seconds, or when
        // the child has stopped. The assertion after it tells the first two from the others.
        while (deletions() < wantedDeletion && !output.contains("none left") && waited.elapsed() < 30000 &&
               child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        noneLeft = output.contains("none left");
        ASSERT_TRUE(deletions() >= wantedDeletion || noneLeft) << output.toStdString();
        // Used as a pause of 0 to 39 milliseconds that is expected to time out. It lets the kill
        // fall before, within or after the deletion's commit, or among the cascades that follow
        // it.
        child.waitForFinished(static_cast<int>(random.bounded(0, 40)));
        ASSERT_EQ(child.state(), QProcess::Running) << "the child never ends by itself";
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        // Counts only the announcements read before the kill, so the child may have begun more
        // deletions than this.
        deletionsSeen += deletions();

        // Every file whole.
        QStringList files{site.contactFile(), site.securityFile()};
        // Three entries name jobplan.mdb. Without the duplicates there are six files: the site's
        // two and four of the siblings.
        for (const SiblingRows& s : kNaming)
            files << siblingFile(s.owner, s.file);
        files.removeDuplicates();
        for (const QString& file : files)
            EXPECT_EQ(integrityOf(file), QStringLiteral("ok")) << file.toStdString();

        // No person or association without its company.
        const QString contacts = site.contactFile();
        // Checked before the recovery below runs, so the deletion itself has to keep these rows
        // consistent; no later repair can hide a fault.
        EXPECT_EQ(testsupport::TempSite::rows(
                      contacts, QStringLiteral("SELECT count(*) FROM Dozudi_g WHERE VNum NOT IN (SELECT Vendor_Number FROM Listing)")),
                  QStringList{QStringLiteral("0")});
        // Rows with an empty or null Parent are not counted.
        EXPECT_EQ(testsupport::TempSite::rows(contacts,
                                              QStringLiteral("SELECT count(*) FROM Relatives WHERE Parent > '' AND "
                                                             "(Parent NOT IN (SELECT Vendor_Number FROM Listing) OR "
                                                             "Child NOT IN (SELECT Vendor_Number FROM Listing))")),
                  QStringList{QStringLiteral("0")});
        // Only counted, not required: whether a kill leaves a queued cascade is a matter of
        // timing.
        if (testsupport::TempSite::rows(contacts, QStringLiteral("SELECT count(*) FROM SiblingCascades")) !=
            QStringList{QStringLiteral("0")})
            ++killsLeavingWork;

        // The next start-up finishes what the kill cut short.
        {
            // Plays the next program start inside this process, with a host and siblings of its
            // own that are gone before the next child starts. The known sibling folders are
            // forgotten before and after, so no answer is carried from one round to the next.
            testsupport::RecordingHost host;
            testsupport::FakeSiblings siblings(folders);
            ResetSiblingFolders();
            Retry().strDataPath = site.dataDir();
            Retry().intRetryCount = 50;
            FinishPendingCascades();
            EXPECT_EQ(testsupport::TempSite::rows(contacts, QStringLiteral("SELECT count(*) FROM SiblingCascades")),
                      QStringList{QStringLiteral("0")});
            ResetSiblingFolders();
        }
        const QStringList left = testsupport::TempSite::rows(contacts, QStringLiteral("SELECT Company_Name FROM Listing"));
        // A company still listed was not deleted, so the siblings may go on naming it. For a
        // company that is gone all six counts must be 0, whichever round deleted it.
        for (int i = 0; i < kCompanies; ++i) {
            if (left.contains(nameOf(i)))
                continue;
            for (const SiblingRows& s : kNaming)
                EXPECT_EQ(testsupport::TempSite::rows(siblingFile(s.owner, s.file), QString::fromLatin1(s.sql), {nameOf(i)}),
                          QStringList{QStringLiteral("0")})
                    << nameOf(i).toStdString() << " still named by " << s.sql;
        }
    }
    // Printed so that a run in which no kill left a cascade unfinished can be noticed, since such
    // a run passes as well.
    std::cout << "[ crash   ] deletions begun: " << deletionsSeen << "; kills leaving a cascade to finish: "
              << killsLeavingWork << std::endl;
}
