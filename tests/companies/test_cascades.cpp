// A deleted or renamed company carried into the sibling add-ins' databases, where they record a
// company by its name: the rows blanked, deleted or renamed, the inventory notice, the siblings passed
// over, and the failures logged and told once.
#include "company_fixture.h"

#include "common/sibling_folders.h"
#include "companies/companies.h"
#include "companies/company_cascades.h"
#include "host/window_hooks.h"

#include <QFile>
#include <QHash>
#include <gmock/gmock.h>
#include <optional>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

const QString kNotice = QStringLiteral(
    "Associated inventory has been detected for this company.\r\n"
    "\r\n"
    "Deleting a company from your system may have an impact on your\r\n"
    "current standard cost for inventoried items.\r\n"
    "\r\n"
    "If using standard cost calculations, it is recommended that you\r\n"
    "have the system recalculate the standard costs for all inventoried items.\r\n"
    "(Refer to the Kesmund's help file for additional details.)");

struct SiblingTable {
    const char* file;
    const char* name;
};
// The nine tables in which these tests name a company. The three of orderbook.mdb are included
// although a deletion leaves them alone, so that a comparison of everything would show a change
// there too.
const SiblingTable kTables[] = {{"assetreg.mdb", "Equip"},   {"stockreg.mdb", "MfgVend"}, {"jobplan.mdb", "JobPlan"},
                                {"jobplan.mdb", "OpenWO"},   {"jobplan.mdb", "rTasks"},   {"jobdone.mdb", "JobDone"},
                                {"orderbook.mdb", "Header"}, {"orderbook.mdb", "DefBT"},  {"orderbook.mdb", "DefST"}};

// Runs the real cascades on sibling databases made for each test. A test fills the tables, says
// which siblings answer, deletes or renames through the main window, and then reads tables, boxes
// and log.
class CascadeTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // Has to follow the base SetUp, which puts its own rename hook in place and would
        // otherwise overwrite the real one.
        RegisterWindowHooks();  // the cascades themselves, not the fixture's counters
        folders = site.addSiblings();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("O1"), .name = QStringLiteral("O'NEIL TOOLS"),
                       .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("Z1"), .name = QStringLiteral("ZENITH"), .category = QStringLiteral("VENDORS")}});
    }
    void TearDown() override
    {
        // The fake siblings go first, while the host they belong to is still standing.
        siblings.reset();
        CompanyTest::TearDown();
    }

    // The siblings report these folders (all four by default); "" leaves one not installed.
    void install(QStringList reported = {})
    {
        // An empty list means the folders made in SetUp. Earlier fakes are replaced, so a test can
        // call this again. The order is that of addSiblings(): Tobrisk, Kesmund, Orlavex, Fenwary.
        siblings.emplace(reported.isEmpty() ? folders : reported);
    }
    QString file(const char* name)
    {
        static const QHash<QString, QString> owner = {{"assetreg.mdb", "Tobrisk"}, {"stockreg.mdb", "Kesmund"},
                                                      {"jobplan.mdb", "Orlavex"},  {"jobdone.mdb", "Orlavex"},
                                                      {"orderbook.mdb", "Fenwary"}};
        return site.siblingFile(owner.value(QLatin1String(name)), QLatin1String(name));
    }
    // The INSERT names no columns, so a row has to fill every column of its table in order and
    // hold at least one field. A row of three gives "?, ?, ?".
    void put(const char* in, const char* table, const std::vector<QStringList>& rows)
    {
        for (const QStringList& row : rows) {
            dao::Params params;
            for (const QString& v : row)
                params << v;
            testsupport::TempSite::exec(file(in),
                                        QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                            .arg(QLatin1String(table),
                                                 QStringLiteral("?, ").repeated(row.size() - 1) + QStringLiteral("?")),
                                            params);
        }
    }
    // The sibling's rows in key order, fields joined with "|".
    QStringList table(const char* in, const char* name)
    {
        return testsupport::TempSite::rows(file(in), QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(name)));
    }
    // Every sibling table, so that a test can say nothing changed.
    QStringList everything()
    {
        // Gathered in the fixed order of kTables with each table sorted by its first column, so
        // two snapshots are equal only when the stored rows are.
        QStringList all;
        for (const SiblingTable& t : kTables)
            all << table(t.file, t.name);
        return all;
    }
    void emptyEverything()
    {
        for (const SiblingTable& t : kTables)
            testsupport::TempSite::exec(file(t.file), QStringLiteral("DELETE * FROM ") + QLatin1String(t.name));
    }
    // N in every named column, and rows that only look like it: another RoutType, another company.
    void nameEverywhere(const QString& n)
    {
        put("assetreg.mdb", "Equip", {{"E1", n}, {"E2", "ZENITH"}});
        put("stockreg.mdb", "MfgVend", {{"I1", n}, {"I2", "ZENITH"}});
        put("jobplan.mdb", "JobPlan", {{"P1", n}, {"P2", "ZENITH"}});
        // The columns are key, contractor, item and item type. W1 names the company as contractor
        // and W2 as a contact; in W3 the same text is the name of a piece of equipment and must
        // not be touched.
        put("jobplan.mdb", "OpenWO", {{"W1", n, "PUMP-1", "EQUIPMENT"}, {"W2", "", n, "CONTACT"},
                                      {"W3", "", n, "EQUIPMENT"}, {"W4", "ZENITH", "ZENITH", "CONTACT"}});
        put("jobplan.mdb", "rTasks", {{"T1", n, "CONTACT"}, {"T2", n, "CREW"}, {"T3", "ZENITH", "CONTACT"}});
        // Here the contractor comes last: D1 names the company as a contact, D2 as the contractor,
        // and D3 only as equipment.
        put("jobdone.mdb", "JobDone", {{"D1", n, "CONTACT", ""}, {"D2", "PUMP-1", "EQUIPMENT", n},
                                       {"D3", n, "EQUIPMENT", ""}, {"D4", "ZENITH", "CONTACT", "ZENITH"}});
        put("orderbook.mdb", "Header", {{"PO1", n, n, n}, {"PO2", "ZENITH", "ZENITH", "ZENITH"}});
        put("orderbook.mdb", "DefBT", {{n}, {"ZENITH"}});
        put("orderbook.mdb", "DefST", {{n}, {"ZENITH"}});
    }
    void deleteShown(const QString& name)
    {
        start();
        chooseCategory(QStringLiteral("VENDORS"));
        chooseCompany(name);
        // The answer is queued before the click, because the question is asked while the click is
        // being handled.
        boxes.answerNext(forms::vbYes);
        main().Command13.click();
    }
    void rename(const QString& from, const QString& to)
    {
        start();
        chooseCategory(QStringLiteral("VENDORS"));
        chooseCompany(from);
        // Captures the new name by value, and is queued before Command12 opens the form.
        whenEntryFormShows([to](frmAddEntry& f) {
            typeInto(f.Text2, to);
            f.Command16.click();
        });
        main().Command12.click();
    }
    // Adds up the calls that asked a sibling for its folder. The fakes must be installed first,
    // since the optional is read without a check.
    int dlocCalls()
    {
        int calls = 0;
        for (const QString& name : HostProfile::siblingNames())
            calls += static_cast<int>(siblings->sibling(name).callsTo(QStringLiteral("DLOC")).size());
        return calls;
    }

    QStringList folders;
    // Empty until install() is called, which stands for a machine with no sibling add-in at all.
    std::optional<testsupport::FakeSiblings> siblings;
};

TEST_F(CascadeTest, DeletingBlanksTheEquipmentDeletesItemsOrdersAndTasksAndNoticesTheInventory)
{
    for (const char* name : {"ACME", "O'NEIL TOOLS"}) {
        SCOPED_TRACE(name);
        const QString n = QString::fromLatin1(name);
        nameEverywhere(n);
        install();

        deleteShown(n);

        // The equipment itself outlives its manufacturer: E1 stays and only the name is blanked.
        // In the other tables the row goes.
        EXPECT_THAT(table("assetreg.mdb", "Equip"), ElementsAre("E1|", "E2|ZENITH"));
        EXPECT_THAT(table("stockreg.mdb", "MfgVend"), ElementsAre("I2|ZENITH"));
        EXPECT_THAT(table("jobplan.mdb", "JobPlan"), ElementsAre("P2|ZENITH"));
        // W1 and W2 are deleted for two different reasons, the contractor and the contact. W3
        // stays, because its type is EQUIPMENT.
        EXPECT_THAT(table("jobplan.mdb", "OpenWO"), ElementsAre("W3||" + n + "|EQUIPMENT", "W4|ZENITH|ZENITH|CONTACT"));
        EXPECT_THAT(table("jobplan.mdb", "rTasks"), ElementsAre("T2|" + n + "|CREW", "T3|ZENITH|CONTACT"));
        EXPECT_THAT(table("jobdone.mdb", "JobDone"), ElementsAre("D3|" + n + "|EQUIPMENT|", "D4|ZENITH|CONTACT|ZENITH"));
        // purchasing keeps the orders and default parties of a deleted company
        EXPECT_THAT(table("orderbook.mdb", "Header"), ElementsAre("PO1|" + n + "|" + n + "|" + n, "PO2|ZENITH|ZENITH|ZENITH"));
        EXPECT_THAT(table("orderbook.mdb", "DefBT"), ElementsAre(n, "ZENITH"));
        EXPECT_THAT(table("orderbook.mdb", "DefST"), ElementsAre(n, "ZENITH"));

        // The first box is the confirmation. The notice comes before the success message, just as
        // the warning is logged before the deletion.
        ASSERT_EQ(boxes.count(), 3);
        EXPECT_EQ(boxes.asked(1).title, "Important Notice");
        EXPECT_EQ(boxes.asked(1).text, kNotice);
        EXPECT_EQ(boxes.asked(1).icon(), forms::vbInformation);
        EXPECT_EQ(boxes.asked(2).title, "Success");
        EXPECT_THAT(hostLog(), ElementsAre("Std. Cost Warning for item: " + n + " (Pellorin)",
                                           "Deleted Entry: " + n + " (Pellorin)"));

        // The second name starts from empty tables, boxes and calls; otherwise the keys E1, I1 and
        // so on would be there twice and the counts would add up.
        boxes.clear();
        host.library().clearCalls();
        emptyEverything();
    }
}

TEST_F(CascadeTest, ACompanyWithoutInventoryGetsNoNoticeNorLogLine)
{
    nameEverywhere(QStringLiteral("ACME"));
    // Takes away the only inventory row that names ACME. ZENITH's row stays, so it is the
    // company's own rows that bring the notice, not any row in the table.
    testsupport::TempSite::exec(file("stockreg.mdb"), QStringLiteral("DELETE FROM MfgVend WHERE CompName = 'ACME'"));
    install();

    deleteShown(QStringLiteral("ACME"));

    EXPECT_THAT(table("jobplan.mdb", "JobPlan"), ElementsAre("P2|ZENITH"));  // the cascade ran all the same
    EXPECT_THAT(table("stockreg.mdb", "MfgVend"), ElementsAre("I2|ZENITH"));
    EXPECT_THAT(boxTexts(), ElementsAre("Delete Confirmation: Are you sure you want to delete ACME?",
                                        "Success: Record successfully deleted."));
    EXPECT_THAT(hostLog(), ElementsAre("Deleted Entry: ACME (Pellorin)"));
}

TEST_F(CascadeTest, SiblingsWithoutAFolderArePassedOverSilently)
{
    nameEverywhere(QStringLiteral("ACME"));
    struct Case {
        const char* what;
        std::optional<QStringList> reported;  // none: no sibling installed at all
    };
    const Case cases[] = {
        {"none installed", std::nullopt},
        {"folders blank or ERROR", QStringList{QStringLiteral("ERROR"), QStringLiteral("  "), QStringLiteral("ERROR"),
                                               QStringLiteral("ERROR")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the folders learnt in the case before, so that this case's siblings are asked
        // afresh.
        ResetSiblingFolders();
        siblings.reset();
        if (c.reported)
            install(*c.reported);
        // Taken before the rename and compared again after the deletion, so neither may have
        // touched a sibling.
        const QStringList before = everything();

        rename(QStringLiteral("ACME"), QStringLiteral("ACME WORKS"));
        EXPECT_EQ(everything(), before);
        EXPECT_THAT(boxTexts(), ElementsAre("Success: Record has been successfully updated."));

        boxes.clear();
        deleteShown(QStringLiteral("ACME WORKS"));
        EXPECT_EQ(everything(), before);
        EXPECT_THAT(boxTexts(), ElementsAre("Delete Confirmation: Are you sure you want to delete ACME WORKS?",
                                            "Success: Record successfully deleted."));

        // The deletion took A1 away, and the next case begins by renaming ACME again.
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")}});
        boxes.clear();
    }
}

TEST_F(CascadeTest, AnERRORFolderSkipsThatSiblingOnly)
{
    nameEverywhere(QStringLiteral("ACME"));
    install({QStringLiteral("ERROR"), folders[1], folders[2], folders[3]});

    deleteShown(QStringLiteral("ACME"));

    // Only Tobrisk's table still names ACME; the siblings after it in the list were updated as
    // usual.
    EXPECT_THAT(table("assetreg.mdb", "Equip"), ElementsAre("E1|ACME", "E2|ZENITH"));
    EXPECT_THAT(table("stockreg.mdb", "MfgVend"), ElementsAre("I2|ZENITH"));
    EXPECT_THAT(table("jobplan.mdb", "JobPlan"), ElementsAre("P2|ZENITH"));
    // A sibling that reports no folder is not a failure, so the plain success appears and not the
    // warning. The inventory notice is shown as well, hence Contains.
    EXPECT_THAT(boxTexts(), Contains("Success: Record successfully deleted."));
}

TEST_F(CascadeTest, RenamingChangesEveryNamedColumnButTheCompletedOrdersContractor)
{
    struct Case {
        const char* from;
        const char* typed;
        const char* to;
    };
    // The typed name is stored in upper case with a backtick for its apostrophe, while the
    // siblings' rows still hold the old name with a real apostrophe. The cascade must search for
    // the one spelling and write the other.
    const Case cases[] = {{"ACME", "acme works", "ACME WORKS"}, {"O'NEIL TOOLS", "o'neil & sons", "O`NEIL & SONS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const QString o = QString::fromLatin1(c.from), w = QString::fromLatin1(c.to);
        nameEverywhere(o);
        install();

        rename(o, QString::fromLatin1(c.typed));

        EXPECT_THAT(table("assetreg.mdb", "Equip"), ElementsAre("E1|" + w, "E2|ZENITH"));
        EXPECT_THAT(table("stockreg.mdb", "MfgVend"), ElementsAre("I1|" + w, "I2|ZENITH"));
        EXPECT_THAT(table("jobplan.mdb", "JobPlan"), ElementsAre("P1|" + w, "P2|ZENITH"));
        // W1 changes as contractor and W2 as contact, while W3 keeps the old text because there it
        // names equipment.
        EXPECT_THAT(table("jobplan.mdb", "OpenWO"),
                    ElementsAre("W1|" + w + "|PUMP-1|EQUIPMENT", "W2||" + w + "|CONTACT", "W3||" + o + "|EQUIPMENT",
                                "W4|ZENITH|ZENITH|CONTACT"));
        EXPECT_THAT(table("jobplan.mdb", "rTasks"), ElementsAre("T1|" + w + "|CONTACT", "T2|" + o + "|CREW", "T3|ZENITH|CONTACT"));
        // completed work orders keep the old contractor
        EXPECT_THAT(table("jobdone.mdb", "JobDone"), ElementsAre("D1|" + w + "|CONTACT|", "D2|PUMP-1|EQUIPMENT|" + o,
                                                                 "D3|" + o + "|EQUIPMENT|", "D4|ZENITH|CONTACT|ZENITH"));
        EXPECT_THAT(table("orderbook.mdb", "Header"), ElementsAre("PO1|" + w + "|" + w + "|" + w, "PO2|ZENITH|ZENITH|ZENITH"));
        EXPECT_THAT(table("orderbook.mdb", "DefBT"), ElementsAre(w, "ZENITH"));
        EXPECT_THAT(table("orderbook.mdb", "DefST"), ElementsAre(w, "ZENITH"));
        EXPECT_THAT(boxTexts(), ElementsAre("Success: Record has been successfully updated."));
        // A rename logs no cost warning and shows no notice, although ACME has an inventory row
        // here.
        EXPECT_THAT(hostLog(), ElementsAre("Updated Entry: " + w + " (Pellorin)"));

        boxes.clear();
        host.library().clearCalls();
        emptyEverything();
    }
}

TEST_F(CascadeTest, FailingStepsAreLoggedAndToldOnceWhileTheOtherSiblingsAreDone)
{
    nameEverywhere(QStringLiteral("ACME"));
    // Two kinds of failure: a missing file fails once, when it is opened, while a missing table
    // fails again for each statement that uses it. OpenWO has two such statements, so three errors
    // are logged.
    QFile::remove(file("assetreg.mdb"));
    testsupport::TempSite::exec(file("jobplan.mdb"), QStringLiteral("DROP TABLE OpenWO"));
    install();

    deleteShown(QStringLiteral("ACME"));

    EXPECT_THAT(table("stockreg.mdb", "MfgVend"), ElementsAre("I2|ZENITH"));
    EXPECT_THAT(table("jobplan.mdb", "JobPlan"), ElementsAre("P2|ZENITH"));
    // The statements after the two failed ones in the same file still ran, and so did those in the
    // next file.
    EXPECT_THAT(table("jobplan.mdb", "rTasks"), ElementsAre("T2|ACME|CREW", "T3|ZENITH|CONTACT"));
    EXPECT_THAT(table("jobdone.mdb", "JobDone"), ElementsAre("D3|ACME|EQUIPMENT|", "D4|ZENITH|CONTACT|ZENITH"));
    const QStringList log = hostLog();
    // Three errors, the cost warning and the deletion. Only the start of the error lines is
    // compared, as the rest is the engine's own wording.
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log[0].startsWith("ERROR: Sibling Update Failed : Tobrisk assetreg.mdb : DAO.Workspace: 3024: Could not find file "))
        << log[0].toStdString();
    EXPECT_TRUE(log[1].startsWith("ERROR: Sibling Update Failed : Orlavex jobplan.mdb : "
                                  "Delete * from OpenWO where Contractor = ? : DAO.Database: 3078: "))
        << log[1].toStdString();
    EXPECT_TRUE(log[2].startsWith("ERROR: Sibling Update Failed : Orlavex jobplan.mdb : "
                                  "Delete * from OpenWO where RoutItem = ? and RoutType = 'CONTACT' : DAO.Database: 3078: "))
        << log[2].toStdString();
    EXPECT_EQ(log[3], "Std. Cost Warning for item: ACME (Pellorin)");
    EXPECT_EQ(log[4], "Deleted Entry: ACME (Pellorin)");
    // the notice, then the warning in place of the plain success
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.asked(1).title, "Important Notice");
    EXPECT_EQ(boxes.asked(2).title, "Sibling Add-ins Not Updated");
    EXPECT_EQ(boxes.asked(2).icon(), forms::vbExclamation);
    // Orlavex failed twice but is named once, and Kesmund, which was updated, is not named.
    EXPECT_EQ(boxes.asked(2).text, "The company was deleted, but the data of these add-ins could not all be updated:\r\n"
                                   "\r\nTobrisk\r\nOrlavex\r\n\r\n"
                                   "Their records may still name ACME.\r\nThe host log holds the details.");
    // The failed siblings do not bring the company back: its own deletion stands.
    EXPECT_FALSE(site.hasCompany(QStringLiteral("A1")));
}

TEST_F(CascadeTest, AFailingRenameStepIsToldInPlaceOfTheSuccess)
{
    nameEverywhere(QStringLiteral("ACME"));
    // DefBT is dropped and DefST left, so the test shows that one failed statement does not stop
    // the next in the same file.
    testsupport::TempSite::exec(file("orderbook.mdb"), QStringLiteral("DROP TABLE DefBT"));
    install();

    rename(QStringLiteral("ACME"), QStringLiteral("ACME WORKS"));

    EXPECT_THAT(table("orderbook.mdb", "DefST"), ElementsAre("ACME WORKS", "ZENITH"));  // the next statement ran
    EXPECT_THAT(table("orderbook.mdb", "Header"), ElementsAre("PO1|ACME WORKS|ACME WORKS|ACME WORKS", "PO2|ZENITH|ZENITH|ZENITH"));
    // The single box names the old company, as that is what the siblings' records may still hold.
    EXPECT_THAT(boxTexts(), ElementsAre("Sibling Add-ins Not Updated: The company was renamed, but the data of these "
                                        "add-ins could not all be updated:\r\n\r\nFenwary\r\n\r\n"
                                        "Their records may still name ACME.\r\nThe host log holds the details."));
    const QStringList log = hostLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith("ERROR: Sibling Update Failed : Fenwary orderbook.mdb : "
                                  "Update DefBT set Name = ? where Name = ? : DAO.Database: 3078: "))
        << log[0].toStdString();
    EXPECT_EQ(log[1], "Updated Entry: ACME WORKS (Pellorin)");
    // The rename itself is stored and logged, although one sibling could not follow.
    EXPECT_EQ(listing(QStringLiteral("A1"), QStringLiteral("Company_Name")), "ACME WORKS");
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(CascadeTest, ABlankNameReachesNoSibling)
{
    // rows that name no company, which a blank name would pick
    nameEverywhere(QString());
    addCompanies({{.code = QStringLiteral("B1"), .name = QString(), .category = QStringLiteral("BLANKS")},
                  {.code = QStringLiteral("B2"), .name = QStringLiteral("BRAVO"), .category = QStringLiteral("BLANKS")}});
    install();
    const QStringList before = everything();
    start();

    // renaming the nameless company
    chooseCategory(QStringLiteral("BLANKS"));
    chooseCompany(QString());
    whenEntryFormShows([](frmAddEntry& f) {
        typeInto(f.Text2, QStringLiteral("NAMED NOW"));
        f.Command16.click();
    });
    main().Command12.click();
    EXPECT_EQ(listing(QStringLiteral("B1"), QStringLiteral("Company_Name")), "NAMED NOW");

    // deleting it after its name was blanked again
    exec(QStringLiteral("UPDATE Listing SET Company_Name = '' WHERE Vendor_Number = 'B1'"));
    chooseCategory(QStringLiteral("VENDORS"));
    chooseCategory(QStringLiteral("BLANKS"));
    chooseCompany(QString());
    boxes.answerNext(forms::vbYes);
    main().Command13.click();
    EXPECT_FALSE(site.hasCompany(QStringLiteral("B1")));

    EXPECT_EQ(everything(), before);
    // The blank name is dropped so early that no sibling was even asked for its folder, neither
    // for the rename nor for the deletion.
    EXPECT_EQ(dlocCalls(), 0);
    EXPECT_THAT(boxTexts(), ElementsAre("Success: Record has been successfully updated.",
                                        "Delete Confirmation: Are you sure you want to delete ?",
                                        "Success: Record successfully deleted."));
}

// A cascade cut short (the process killed after the deletion's commit) stays queued: the next deletion
// finishes it before its own, telling the user only about their own.
TEST_F(CascadeTest, AnEarlierCascadeLeftQueuedIsFinishedByTheNextDeletion)
{
    nameEverywhere(QStringLiteral("GONE CO"));  // and ZENITH beside it
    // what a killed deletion of GONE CO left: its company row gone, its cascade queued
    for (const char* f : {"assetreg.mdb", "stockreg.mdb", "jobplan.mdb", "jobdone.mdb"})
        exec(QStringLiteral("INSERT INTO SiblingCascades (Action, OldName, NewName, DataFile) VALUES ('DELETE', 'GONE CO', '', ?)"),
             {QString::fromLatin1(f)});
    install();

    deleteShown(QStringLiteral("ZENITH"));

    for (const char* name : {"GONE CO", "ZENITH"}) {
        SCOPED_TRACE(name);
        // Finishing a cascade takes its rows off the queue, so the count must be 0 for the earlier
        // deletion and for this one.
        EXPECT_THAT(rows(QStringLiteral("SELECT count(*) FROM SiblingCascades")), ElementsAre("0"));
        EXPECT_EQ(testsupport::TempSite::rows(file("jobplan.mdb"), QStringLiteral("SELECT count(*) FROM JobPlan WHERE Contractor = ?"),
                                              {QString::fromLatin1(name)}),
                  QStringList{"0"});
        EXPECT_EQ(testsupport::TempSite::rows(file("stockreg.mdb"), QStringLiteral("SELECT count(*) FROM MfgVend WHERE CompName = ?"),
                                              {QString::fromLatin1(name)}),
                  QStringList{"0"});
    }
    // one notice, about the company this user deleted; the earlier one's inventory only logged
    EXPECT_THAT(boxTexts(), ElementsAre("Delete Confirmation: Are you sure you want to delete ZENITH?",
                                        "Important Notice: " + kNotice, "Success: Record successfully deleted."));
    // The earlier cascade runs first, so its warning leads the log. GONE CO gets no line for the
    // deletion itself, only for its inventory.
    EXPECT_THAT(hostLog(), ElementsAre("Std. Cost Warning for item: GONE CO (Pellorin)",
                                       "Std. Cost Warning for item: ZENITH (Pellorin)", "Deleted Entry: ZENITH (Pellorin)"));
}

// The deletion and the rename queue their cascades in their own transactions; the start-up finishes
// what is left, waits for a sibling that does not answer, and drops the part of one that is not installed.
TEST_F(CascadeTest, TheStartUpFinishesQueuedCascadesAndWaitsForASiblingThatDoesNotAnswer)
{
    nameEverywhere(QStringLiteral("ACME"));
    // the cascades of a rename and a deletion, both cut short before any file was done
    CompanyHooks().cascadeCompanyRename = [](const QString&, const QString&) { return true; };
    CompanyHooks().cascadeCompanyDelete = [](const QString&) { return true; };
    rename(QStringLiteral("ACME"), QStringLiteral("ACME WORKS"));
    boxes.clear();
    deleteShown(QStringLiteral("ACME WORKS"));
    // Five rows for the rename and four for the deletion, in that order. The order matters: run
    // first, the deletion would find no ACME WORKS, and the later rename would then leave rows
    // naming a deleted company.
    EXPECT_THAT(rows(QStringLiteral("SELECT Action, OldName, NewName, DataFile FROM SiblingCascades ORDER BY CascadeID")),
                ElementsAre("RENAME|ACME|ACME WORKS|assetreg.mdb", "RENAME|ACME|ACME WORKS|stockreg.mdb",
                            "RENAME|ACME|ACME WORKS|jobplan.mdb", "RENAME|ACME|ACME WORKS|jobdone.mdb",
                            "RENAME|ACME|ACME WORKS|orderbook.mdb", "DELETE|ACME WORKS||assetreg.mdb",
                            "DELETE|ACME WORKS||stockreg.mdb", "DELETE|ACME WORKS||jobplan.mdb",
                            "DELETE|ACME WORKS||jobdone.mdb"));
    boxes.clear();

    // Fenwary does not answer; Tobrisk answers that it is not installed
    siblings.emplace(QStringList{QStringLiteral("ERROR"), folders[1], folders[2], folders[3]});
    // A failed call is not the same as the answer ERROR: the first keeps the queued row for
    // another start, the second drops it.
    siblings->sibling(QStringLiteral("Fenwary")).failOn(QStringLiteral("DLOC"));
    ResetSiblingFolders();
    FinishPendingCascades();

    // Of the nine rows two are dropped for Tobrisk and six are carried out for Kesmund and
    // Orlavex, which leaves the one for Fenwary.
    EXPECT_THAT(rows(QStringLiteral("SELECT Action, DataFile FROM SiblingCascades")), ElementsAre("RENAME|orderbook.mdb"));
    EXPECT_THAT(table("assetreg.mdb", "Equip"), ElementsAre("E1|ACME", "E2|ZENITH"));
    // I1 was renamed to ACME WORKS and then deleted under that name, so its absence shows that
    // both cascades ran, and in order. E1 above still reads ACME because its two rows were
    // dropped, not carried out.
    EXPECT_THAT(table("stockreg.mdb", "MfgVend"), ElementsAre("I2|ZENITH"));
    EXPECT_THAT(table("jobplan.mdb", "JobPlan"), ElementsAre("P2|ZENITH"));
    EXPECT_THAT(table("orderbook.mdb", "DefBT"), ElementsAre("ACME", "ZENITH"));
    // The start-up works silently, even for the inventory that would bring a notice after a
    // deletion by the user.
    EXPECT_THAT(boxes.shown(), ::testing::IsEmpty());

    // at the next start-up it answers, and the rename reaches its file
    ResetSiblingFolders();
    siblings.emplace(folders);
    FinishPendingCascades();
    EXPECT_THAT(rows(QStringLiteral("SELECT count(*) FROM SiblingCascades")), ElementsAre("0"));
    EXPECT_THAT(table("orderbook.mdb", "DefBT"), ElementsAre("ACME WORKS", "ZENITH"));
}

}  // namespace
