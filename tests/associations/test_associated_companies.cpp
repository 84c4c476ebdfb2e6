// The associated companies of the shown company: listing them, editing them in the picker, the save
// of both directions, the jump, and the association marker of the main window.
#include "associations_fixture.h"

#include "associations/associations.h"
#include "associations/frmContactListing.h"
#include "associations/frmRelative.h"
#include "common/host_context.h"
#include "platform/vb/variant.h"

#include <QDateTime>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace t = forms::testing;

namespace {

// Starts each test with three companies: ACME, which most tests edit, BOLTS, and CRANES in the
// INACTIVE category. Windows are driven by handlers queued on modals before the call that opens
// them, and results gathered inside a handler are checked after the windows have closed.
class AssociatedCompaniesTest : public AssociationsTest {
protected:
    void SetUp() override
    {
        AssociationsTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("TOOLS")},
                      {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES"), .category = QStringLiteral("INACTIVE")}});
        // One old stamp on all the companies, so that a new stamp stands out and an untouched one
        // can be recognised.
        exec(QStringLiteral("Update Listing set Last_Update = '01/02/2003', Last_By = 'SOMEONE'"));
    }

    QStringList entries(const forms::ListBox& list) { return listEntries(list); }
    // Names come in list order, so the results can be compared entry by entry.
    QStringList ticked(const forms::ListBox& list)
    {
        QStringList names;
        for (int i = 0; i < list.listCount(); ++i)
            if (list.selected(i))
                names << list.list(i);
        return names;
    }
    // Opens the shown company's associations; `user` acts in the window while it is open.
    void openAssociations(std::function<void(frmRelative&)> user, bool mayEdit = true)
    {
        // The handler must be queued before the window is opened, because it acts while
        // ShowAssociatedCompanies is still running.
        modals.onNext<frmRelative>(std::move(user));
        ShowAssociatedCompanies(mayEdit);
    }
    // In the open window: the picker, the named companies ticked (and no others), saved.
    void saveTicks(frmRelative& window, const QStringList& names)
    {
        // The handler refers to the caller's names, which is fine because the picker opens and
        // closes inside the click on Command12 below.
        modals.onNext<frmContactListing>([&](frmContactListing& picker) {
            for (int i = 0; i < picker.List1.listCount(); ++i)
                if (picker.List1.selected(i) != names.contains(picker.List1.list(i)))
                    t::check(picker.List1, i, names.contains(picker.List1.list(i)));
            picker.Command17.click();
        });
        window.Command12.click();
    }
};

// The basic save, end to end: one tick gives two rows, a stamp, a log line, a refreshed list and a
// new marker.
TEST_F(AssociatedCompaniesTest, TickingACompanyStoresBothDirectionsStampsTheShownCompanyAndLogs)
{
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    QStringList offered;
    QStringList tickedAtFirst;
    QStringList listedAfterSave;

    openAssociations([&](frmRelative& window) {
        EXPECT_THAT(entries(window.List1), IsEmpty());
        // An empty list has no selection; a filled one opens on its first entry, index 0.
        EXPECT_EQ(window.List1.listIndex(), -1);
        EXPECT_TRUE(window.Command12.enabled());
        modals.onNext<frmContactListing>([&](frmContactListing& picker) {
            offered = entries(picker.List1);
            tickedAtFirst = ticked(picker.List1);
            // Entry 0 is BOLTS, since ACME itself is not offered.
            t::check(picker.List1, 0, true);
            picker.Command17.click();
            // A save that succeeds unloads the picker.
            EXPECT_FALSE(picker.isLoaded());
        });
        window.Command12.click();
        // The window must refresh its list when the picker returns, without being opened again.
        listedAfterSave = entries(window.List1);
        window.Command5.click();
    });

    // the picker offers every other company, INACTIVE included, never the shown one
    EXPECT_THAT(offered, ElementsAre("BOLTS", "CRANES"));
    EXPECT_THAT(tickedAtFirst, IsEmpty());
    EXPECT_THAT(listedAfterSave, ElementsAre("BOLTS"));
    // One tick stores a row each way, so the association is found from either company.
    EXPECT_THAT(relatives(), ElementsAre("A1|B2", "B2|A1"));
    EXPECT_THAT(hostLog(), ElementsAre("Updated associations: ACME (Pellorin)"));
    // only the shown company is stamped
    EXPECT_THAT(rows(QStringLiteral("SELECT Vendor_Number, Last_Update, Last_By FROM Listing ORDER BY Vendor_Number")),
                ElementsAre("A1|" + QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy")) + "|" +
                                Host().strUserFullName,
                            "B2|01/02/2003|SOMEONE", "C3|01/02/2003|SOMEONE"));
    EXPECT_EQ(main().Label40.caption(), Host().strUserFullName);
    // The label uses the host's date format, while the column is written as MM/dd/yyyy.
    EXPECT_EQ(main().Label39.caption(), vb::Format(QDateTime::currentDateTime(), Host().strDateFormat));
    // Picture16 is the marker for a company with associations; Picture15 is the one for a company
    // without.
    EXPECT_TRUE(samePicture(main().Command2.picture(), main().Picture16.picture()));
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(AssociatedCompaniesTest, TheOtherSideListsTheAssociationAndSavingAgainKeepsTwoRows)
{
    // One call adds the association in both directions, so the table starts with the two rows
    // A1|B2 and B2|A1.
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("B2"));
    startBrowsing();
    chooseCompany(QStringLiteral("BOLTS"));
    QStringList tickedInPicker;

    openAssociations([&](frmRelative& window) {
        EXPECT_THAT(entries(window.List1), ElementsAre("ACME"));
        // A list with entries opens with the first one selected.
        EXPECT_EQ(window.List1.listIndex(), 0);
        modals.onNext<frmContactListing>([&](frmContactListing& picker) {
            tickedInPicker = ticked(picker.List1);
            // Saves the picker as it opened; the second save follows through saveTicks. Neither
            // may add the pair again.
            picker.Command17.click();
        });
        window.Command12.click();
        saveTicks(window, {QStringLiteral("ACME")});
        window.Command5.click();
    });

    EXPECT_THAT(tickedInPicker, ElementsAre("ACME"));
    EXPECT_THAT(relatives(), ElementsAre("A1|B2", "B2|A1"));
}

// Unticking must clear the rows in which the company is the parent and those in which it is the
// child.
TEST_F(AssociatedCompaniesTest, SavingWithNothingTickedRemovesTheAssociationFromBothSides)
{
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("B2"));
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("C3"));
    // A pair without ACME, to show that the save leaves other companies' associations alone. Of
    // the six rows, ACME's four go and these two stay.
    site.addAssociation(QStringLiteral("B2"), QStringLiteral("C3"));
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));

    openAssociations([&](frmRelative& window) {
        saveTicks(window, {});
        EXPECT_THAT(entries(window.List1), IsEmpty());
        window.Command5.click();
    });

    EXPECT_THAT(relatives(), ElementsAre("B2|C3", "C3|B2"));
    // The marker changes back as soon as the last association is gone.
    EXPECT_TRUE(samePicture(main().Command2.picture(), main().Picture15.picture()));
}

TEST_F(AssociatedCompaniesTest, ARowNamingNoCompanyIsNeitherListedNorTickedAndGoesWithTheNextSave)
{
    // Z9 is the code of no company in the listing, so these rows lead nowhere.
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("Z9"));
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("C3"));
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    QStringList tickedInPicker;

    openAssociations([&](frmRelative& window) {
        EXPECT_THAT(entries(window.List1), ElementsAre("CRANES"));
        modals.onNext<frmContactListing>([&](frmContactListing& picker) {
            tickedInPicker = ticked(picker.List1);
            // The ticks are left as they are, yet the save also clears the rows that name Z9.
            picker.Command17.click();
        });
        window.Command12.click();
        window.Command5.click();
    });

    EXPECT_THAT(tickedInPicker, ElementsAre("CRANES"));
    EXPECT_THAT(relatives(), ElementsAre("A1|C3", "C3|A1"));
}

TEST_F(AssociatedCompaniesTest, WithoutTheRightTheEditButtonIsOffWhileTheListAndJumpStayAvailable)
{
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("C3"));
    startBrowsing(QStringLiteral("1"));
    chooseCompany(QStringLiteral("ACME"));

    openAssociations(
        [&](frmRelative& window) {
            // Only editing needs the right: the last argument of openAssociations is false, which
            // turns off Command12 but not Command2.
            EXPECT_FALSE(window.Command12.enabled());
            EXPECT_TRUE(window.Command2.enabled());
            // The double-click jumps to the company and closes the window, so the handler needs no
            // close of its own.
            doubleClickEntry(window.List1, 0);
            EXPECT_FALSE(window.isLoaded());
        },
        false);

    // the jump shows every category and the associated company, inactive or not
    EXPECT_EQ(main().Combo1.text(), kAll);
    // CRANES is INACTIVE, so the jump has to leave the category view for the full list to be able
    // to show it.
    EXPECT_EQ(main().Combo2.text(), "CRANES");
    EXPECT_EQ(main().Label22.caption(), "C3 ");
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(AssociatedCompaniesTest, NoCompanyShownOpensNothingAndAnEmptyListIgnoresTheDoubleClick)
{
    startBrowsing();
    chooseCategory(QStringLiteral("GENERAL"));  // no companies: none shown

    // No handler is queued, since without a shown company no window may open.
    ShowAssociatedCompanies(true);
    EXPECT_THAT(modals.shown(), IsEmpty());

    chooseCategory(QStringLiteral("VENDORS"));
    openAssociations([&](frmRelative& window) {
        // The list has no entry to aim at, so the double-click is sent to the list itself. It must
        // neither jump nor close the window.
        t::doubleClick(window.List1);
        EXPECT_TRUE(window.isLoaded());
        // Leaves by the close box instead of Command5, to check that this way out keeps the marker
        // as well.
        t::closeBox(window);
    });
    EXPECT_EQ(main().Combo2.text(), "ACME");
    // the close box leaves the marker as the company load set it
    EXPECT_TRUE(samePicture(main().Command2.picture(), main().Picture15.picture()));
}

// A failed save must change nothing: the table keeps its rows and the picker its ticks, so that
// the user can simply try again.
TEST_F(AssociatedCompaniesTest, ALockedDatabaseKeepsThePickerOpenWithItsTicksAndTheTableAsItWas)
{
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("C3"));
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    QStringList tickedAfterFailure;

    openAssociations([&](frmRelative& window) {
        modals.onNext<frmContactListing>([&](frmContactListing& picker) {
            t::check(picker.List1, 0, true);  // BOLTS
            // The lock is taken only once the picker is open, so that its reading succeeds and
            // only the save meets the lock.
            lockContactDatabase();
            picker.Command17.click();
            // Released before the checks, which read the same database, and before the second try.
            releaseContactDatabase();
            EXPECT_TRUE(picker.visible());
            tickedAfterFailure = ticked(picker.List1);
            EXPECT_THAT(relatives(), ElementsAre("A1|C3", "C3|A1"));
            picker.Command17.click();  // the user tries again
        });
        window.Command12.click();
        window.Command5.click();
    });

    // The checks below look at the first box, so at least one is required.
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL349 : Update Failed");
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not update database." + kCrLf + "("));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    EXPECT_THAT(tickedAfterFailure, ElementsAre("BOLTS", "CRANES"));
    // The failed try logs only its error; the update line appears once, for the try that went
    // through.
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL349 : Update Failed (Pellorin)", "Updated associations: ACME (Pellorin)"));
    // The old pair A1 and C3 and the newly ticked A1 and B2, each in both directions.
    EXPECT_THAT(relatives(), ElementsAre("A1|B2", "A1|C3", "B2|A1", "C3|A1"));
}

}  // namespace

namespace {

// Another user changes the companies while the picker is open: ACME's picker is opened with CRANES
// associated, the user ticks BOLTS, the other user's change is made, the user saves.
TEST_F(AssociatedCompaniesTest, ThePickerStoresOnlyTheUsersTicksOnTheCompaniesItRead)
{
    // A ticked company that is gone costs only its own association; the rest of the save goes
    // ahead.
    const QString bolts = "These companies no longer exist. Another user has deleted them:" + kCrLf + kCrLf + "BOLTS" +
                          kCrLf + kCrLf + "They were not associated. The other associations were saved.";
    // When the edited company itself is gone there is nothing to attach associations to, so the
    // whole save is dropped.
    const QString acme = "The company ACME no longer exists. Another user has deleted it." + kCrLf + kCrLf +
                         "Nothing was saved.";
    // One change by the other user and its expected outcome. The renames show that a company is
    // not recognised by its name, and the reused codes show that the code alone is not enough
    // either.
    struct Case {
        const char* change;
        QStringList sql;     // the other user's change
        QStringList stored;  // the associations afterwards
        QString box;         // the one box, if any
    } cases[] = {
        {"an associated company renamed",
         {"UPDATE Listing SET Company_Name = 'HOISTS' WHERE Vendor_Number = 'C3'"},
         {"A1|B2", "A1|C3", "B2|A1", "C3|A1"}, {}},
        {"the ticked company renamed",
         {"UPDATE Listing SET Company_Name = 'BOLTS AND NUTS' WHERE Vendor_Number = 'B2'"},
         {"A1|B2", "A1|C3", "B2|A1", "C3|A1"}, {}},
        {"an association added by the other user",
         {"INSERT INTO Listing (Vendor_Number, Company_Name, Category) VALUES ('D4', 'DRILLS', 'TOOLS')",
          "INSERT INTO Relatives (Parent, Child) VALUES ('A1', 'D4')", "INSERT INTO Relatives (Parent, Child) VALUES ('D4', 'A1')"},
         {"A1|B2", "A1|C3", "A1|D4", "B2|A1", "C3|A1", "D4|A1"}, {}},
        {"an association removed by the other user",
         {"DELETE FROM Relatives WHERE Child = 'C3' OR Parent = 'C3'"},
         {"A1|B2", "B2|A1"}, {}},
        {"the ticked company deleted",
         {"DELETE FROM Listing WHERE Vendor_Number = 'B2'"},
         {"A1|C3", "C3|A1"}, bolts},
        {"the ticked company deleted and its code taken",
         {"DELETE FROM Listing WHERE Vendor_Number = 'B2'",
          "INSERT INTO Listing (Vendor_Number, Company_Name, Category) VALUES ('B2', 'NEWCO', 'TOOLS')"},
         {"A1|C3", "C3|A1"}, bolts},
        {"the edited company deleted and its code taken",
         {"DELETE FROM Listing WHERE Vendor_Number = 'A1'", "DELETE FROM Relatives",
          "INSERT INTO Listing (Vendor_Number, Company_Name, Category) VALUES ('A1', 'NEWCO', 'VENDORS')"},
         {}, acme},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Leaves the schema's own empty row in place. The listing is emptied next and filled
        // again, so no round sees the changes of an earlier one.
        exec(QStringLiteral("DELETE FROM Relatives WHERE Parent <> ''"));
        exec(QStringLiteral("DELETE FROM Listing"));
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("TOOLS")},
                      {.code = QStringLiteral("C3"), .name = QStringLiteral("CRANES"), .category = QStringLiteral("INACTIVE")}});
        site.addAssociation(QStringLiteral("A1"), QStringLiteral("C3"));
        boxes.clear();
        // Browsing starts again after the rebuild, so that the main window shows the new ACME and
        // not the one just deleted.
        startBrowsing();
        chooseCompany(QStringLiteral("ACME"));
        openAssociations([&](frmRelative& window) {
            modals.onNext<frmContactListing>([&](frmContactListing& picker) {
                EXPECT_THAT(ticked(picker.List1), ElementsAre("CRANES"));
                t::check(picker.List1, 0, true);  // BOLTS
                // Runs after the picker has read its companies and before the save: the moment at
                // which the two users collide.
                for (const QString& sql : c.sql)
                    exec(sql);
                picker.Command17.click();
                // The picker stays open when the edited company is gone, so it is closed here;
                // otherwise the handler would leave it behind.
                if (picker.isLoaded())
                    picker.Command5.click();
            });
            window.Command12.click();
            window.Command5.click();
        });
        // relatives() returns sorted rows, so the expected lists are written in sorted order too.
        // In the last case the other user emptied the table and the save must add nothing.
        EXPECT_EQ(relatives(), c.stored);
        if (c.box.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0);
        } else {
            // Ends the test if the count is wrong, since the next lines read the first box.
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, "Company Not Found");
            EXPECT_EQ(boxes.asked(0).text, c.box);
        }
        EXPECT_EQ(modals.leftOpen(), 0);
    }
}

// A rename between the associations window and its picker: the company is still ticked, under its
// new name, and saving the picker as it is keeps the association.
TEST_F(AssociatedCompaniesTest, ACompanyRenamedBeforeThePickerOpensIsStillTickedAndKept)
{
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("C3"));
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    QStringList tickedInPicker;
    openAssociations([&](frmRelative& window) {
        EXPECT_THAT(entries(window.List1), ElementsAre("CRANES"));
        // The window has already listed CRANES, so its list is out of date when the picker opens.
        exec(QStringLiteral("UPDATE Listing SET Company_Name = 'HOISTS' WHERE Vendor_Number = 'C3'"));
        modals.onNext<frmContactListing>([&](frmContactListing& picker) {
            tickedInPicker = ticked(picker.List1);
            picker.Command17.click();
        });
        window.Command12.click();
        // The save also brings the window up to date, so it now shows the new name.
        EXPECT_THAT(entries(window.List1), ElementsAre("HOISTS"));
        window.Command5.click();
    });

    EXPECT_THAT(tickedInPicker, ElementsAre("HOISTS"));
    EXPECT_THAT(relatives(), ElementsAre("A1|C3", "C3|A1"));
    EXPECT_EQ(boxes.count(), 0);
}

// A company deleted between the two windows and a new one added under its code: the newcomer is not
// taken for the associated company.
TEST_F(AssociatedCompaniesTest, ACompanyAddedUnderTheCodeOfAnAssociatedOneIsNotTicked)
{
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("C3"));
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    QStringList tickedInPicker;
    openAssociations([&](frmRelative& window) {
        exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'C3'"));
        exec(QStringLiteral("DELETE FROM Relatives WHERE Parent = 'C3' OR Child = 'C3'"));
        // The newcomer has both the code and the name of the company the window still lists, so a
        // picker that matched on either would tick it.
        exec(QStringLiteral("INSERT INTO Listing (Vendor_Number, Company_Name, Category) VALUES ('C3', 'CRANES', 'TOOLS')"));
        modals.onNext<frmContactListing>([&](frmContactListing& picker) {
            tickedInPicker = ticked(picker.List1);
            // Saving the unticked list must not bring back the association that went with the
            // deleted company.
            picker.Command17.click();
        });
        window.Command12.click();
        window.Command5.click();
    });

    EXPECT_THAT(tickedInPicker, IsEmpty());
    EXPECT_THAT(relatives(), IsEmpty());
}

TEST_F(AssociatedCompaniesTest, TheAssociationsOfACompanyDeletedWhileThePickerWasOpenAreNotSaved)
{
    const QString crLf = QStringLiteral("\r\n");
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    openAssociations([&](frmRelative& window) {
        modals.onNext<frmContactListing>([&](frmContactListing& picker) {
            t::check(picker.List1, 0, true);
            // This time the deleted company is the one being edited, and its code is not used
            // again.
            exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'A1'"));
            picker.Command17.click();
            // The picker stays open after the refused save, so the handler closes it.
            EXPECT_TRUE(picker.isLoaded());
            picker.Command5.click();
        });
        window.Command12.click();
        window.Command5.click();
    });

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Company Not Found");
    EXPECT_EQ(boxes.asked(0).text,
              "The company ACME no longer exists. Another user has deleted it." + crLf + crLf + "Nothing was saved.");
    // The tick on BOLTS leaves no row in either direction.
    EXPECT_THAT(relatives(), IsEmpty());
    // A refused save of this kind is no database error, so neither an update line nor an error
    // line is logged.
    EXPECT_THAT(hostLog(), IsEmpty());
}

}  // namespace
