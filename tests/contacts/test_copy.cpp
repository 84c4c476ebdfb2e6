// Copying people of the shown company to other companies.
#include "contacts_fixture.h"

#include "common/settings.h"
#include "common/site_secrets.h"
#include "contacts/contacts.h"

#include <QAccessible>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Copies people from the shown company to others through the copy dialog and checks what arrives.
// The people list's menu opens the dialog for the selected person or for everyone; the scripted
// user ticks targets and clicks Command1 to copy or Command5 to leave. Afterwards the tests read
// the targets' rows, the log lines, the alerts and the boxes. SetUp adds companies and values to
// the fixture's data that strain the list and the copy, such as a name with a middle dot, a
// missing category and Null fields.
const QString kCrLf = QStringLiteral("\r\n");

class CopyTest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        // DORMANT is in the category INACTIVE and FLOATING loses its category below; neither may
        // be offered as a target. EAST·WEST has in its name the same dot that sets off the code in
        // an entry.
        addCompanies({{.code = QStringLiteral("D4"), .name = QStringLiteral("DORMANT"), .category = QStringLiteral("INACTIVE")},
                      {.code = QStringLiteral("E5"), .name = QStringLiteral("EAST·WEST"), .category = QStringLiteral("GENERAL")},
                      {.code = QStringLiteral("F6"), .name = QStringLiteral("FLOATING"), .category = QStringLiteral("GENERAL")}});
        exec(QStringLiteral("UPDATE Listing SET Category = NULL WHERE Vendor_Number = 'F6'"));
        // The blanks around the phone number show whether a copy carries values over exactly as
        // stored.
        exec(QStringLiteral("UPDATE Dozudi_g SET Home = ?, Notes = ? WHERE VNum = 'A1' AND Name = 'ANNA'"),
             {QStringLiteral(" 555 0101 "), QStringLiteral("Prefers mornings.")});
        // BOB gets Nulls, which a copy is expected to turn into empty text.
        exec(QStringLiteral("UPDATE Dozudi_g SET Title = NULL, Notes = NULL WHERE VNum = 'A1' AND Name = 'BOB'"));
    }
    // The right-click menu's copy item over the people list; `user` plays the copy dialog.
    void copyFromMenu(const QString& item, const std::function<void(frmCopyContacts&)>& user)
    {
        // The dialog's user and the menu choice are both queued before the mouse press, since the
        // press sets off the menu and then the dialog.
        modals.onNext<frmCopyContacts>(user);
        popups.chooseNext(item);
        forms::testing::press(main().List1, forms::vbRightButton);
    }
    static void tick(frmCopyContacts& dialog, const QString& company)
    {
        for (int i = 0; i < dialog.List1.listCount(); ++i) {
            // The blank after the name keeps a company from matching a longer name that begins the
            // same way.
            if (dialog.List1.list(i).startsWith(company + QLatin1Char(' '))) {
                forms::testing::check(dialog.List1, i, true);
                return;
            }
        }
        // Marks the test as failed but lets it go on, so the dialog is still worked to its end.
        ADD_FAILURE() << "no target " << company.toStdString();
    }
    // Reads the fields a copy carries over. ConNum is left out, because a copied row gets a number
    // of its own.
    QStringList copies(const QString& code)
    {
        return rows(QStringLiteral("SELECT VNum, Name, Title, Home, Work, Cellular, Pager, [E-Mail], xField1, Notes "
                                   "FROM Dozudi_g WHERE VNum = ? ORDER BY Name"),
                    {code});
    }
};

TEST_F(CopyTest, TheTargetsAreTheActiveCompaniesOtherThanTheShownOne)
{
    startBrowsing();
    showPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"));
    copyFromMenu(QStringLiteral("Copy Selected Contact"), [&](frmCopyContacts& dialog) {
        EXPECT_EQ(dialog.caption(), "Copy Contact(s)");
        // The label holds the kind of copy: "0" for the selected person, "1" for everyone.
        EXPECT_EQ(dialog.lblType.caption(), "0");
        // An entry is the name, 158 blanks, a middle dot and the code. EAST·WEST has a dot before
        // that, so the first dot in an entry does not always start the code.
        const QString gap(158, QLatin1Char(' '));
        EXPECT_THAT(listEntries(dialog.List1),
                    ElementsAre("BOLTS" + gap + QChar(0x00B7) + "B2", "CRANES" + gap + QChar(0x00B7) + "C3",
                                "EAST" + QString(QChar(0x00B7)) + "WEST" + gap + QChar(0x00B7) + "E5"));
        dialog.Command5.click();
    });
    EXPECT_EQ(main().mousePointer(), forms::vbDefault);
    EXPECT_THAT(people(QStringLiteral("B2")), ElementsAre("ANNA"));
}

// A screen reader hears each target by the name the list shows, without the blanks and the code
// that the entry carries out of sight.
TEST_F(CopyTest, AScreenReaderHearsEachTargetByItsNameAlone)
{
    startBrowsing();
    showPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"));
    QStringList heard;
    copyFromMenu(QStringLiteral("Copy Selected Contact"), [&](frmCopyContacts& dialog) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(dialog.List1.widget());
        // An entry may present itself as a list item or as a check box; children with other roles
        // are passed over.
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->role() == QAccessible::ListItem || list->child(i)->role() == QAccessible::CheckBox)
                heard << list->child(i)->text(QAccessible::Name);
        dialog.Command5.click();
    });
    EXPECT_THAT(heard, ElementsAre("BOLTS", "CRANES", "EAST" + QString(QChar(0x00B7)) + "WEST"));
}

// Names and codes as stored, with blanks around them, letters beyond ASCII or no name at all: each
// entry shows them trimmed, and a copy reaches the company of the entry ticked, by its code.
TEST_F(CopyTest, EntriesShowNamesAndCodesTrimmedAndTheCopyReachesTheirCompany)
{
    struct Case {
        QString code, name;  // as stored; a null name is Null
        QString entryName, entryCode;
        bool copy;  // ticked for the copy
    };
    const Case cases[] = {
        {QStringLiteral("G7 "), QStringLiteral("  GLOBE  "), QStringLiteral("GLOBE"), QStringLiteral("G7"), false},
        {QStringLiteral("\u00C98"), QStringLiteral("\u00C9COLE \u00C7A"), QStringLiteral("\u00C9COLE \u00C7A"), QStringLiteral("\u00C98"), true},
        {QStringLiteral("H9"), QString(), QString(), QStringLiteral("H9"), true},
        {QStringLiteral("K1"), QStringLiteral("KIOSK\u2122 \u0152UVRE"), QStringLiteral("KIOSK\u2122 \u0152UVRE"), QStringLiteral("K1"), false},
    };
    for (const Case& c : cases) {
        // A company without a name is first added under the name X, and the name is then set to
        // Null directly in its row.
        addCompanies({{.code = c.code, .name = c.name.isNull() ? QStringLiteral("X") : c.name, .category = QStringLiteral("GENERAL")}});
        if (c.name.isNull())
            exec(QStringLiteral("UPDATE Listing SET Company_Name = NULL WHERE Vendor_Number = ?"), {c.code});
    }
    startBrowsing();
    showPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"));
    const QString gap(158, QLatin1Char(' '));
    copyFromMenu(QStringLiteral("Copy Selected Contact"), [&](frmCopyContacts& dialog) {
        const QStringList entries = listEntries(dialog.List1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.entryCode.toStdString());
            // For H9 the name is empty, so the expected entry starts with the 158 blanks and the
            // code is all that identifies it.
            const QString entry = c.entryName + gap + QChar(0x00B7) + c.entryCode;
            EXPECT_TRUE(entries.contains(entry));
            if (c.copy)
                forms::testing::check(dialog.List1, static_cast<int>(entries.indexOf(entry)), true);
        }
        dialog.Command1.click();
    });
    QStringList logged, alerted;
    for (const Case& c : cases) {
        if (!c.copy)
            continue;
        EXPECT_THAT(people(c.code), ElementsAre("ANNA")) << c.code.toStdString();
        logged << QStringLiteral("Copied Contact: ANNA to Code ") + c.entryCode + QStringLiteral(" (Pellorin)");
        alerted << c.entryName;
    }
    // The cases are not listed in the order the dialog sorts its entries, so log lines and alerts
    // are compared without regard to order.
    EXPECT_THAT(logLines(QStringLiteral("Copied Contact: ")), ::testing::UnorderedElementsAreArray(logged));
    QStringList alerts;
    // The local list hides the fixture's method of the same name, hence the explicit this.
    for (const auto& call : this->alerts())
        alerts << call.args[10].variant().toText();
    EXPECT_THAT(alerts, ::testing::UnorderedElementsAreArray(alerted));
}

// A shown company whose code goes beyond ASCII is no target of its own people.
TEST_F(CopyTest, TheShownCompanyIsLeftOutWhateverTheLettersOfItsCode)
{
    addCompanies({{.code = QStringLiteral("\u00C98"), .name = QStringLiteral("\u00C9COLE"), .category = QStringLiteral("GENERAL")}});
    addPeople({{.companyCode = QStringLiteral("\u00C98"), .name = QStringLiteral("ZOE")}});
    startBrowsing();
    showPerson(QStringLiteral("\u00C9COLE"), QStringLiteral("ZOE"));
    copyFromMenu(QStringLiteral("Copy Selected Contact"), [&](frmCopyContacts& dialog) {
        // The code ends the entry, so looking for the dot and code there finds the company
        // whatever name it is shown under.
        for (const QString& entry : listEntries(dialog.List1))
            EXPECT_FALSE(entry.endsWith(QChar(0x00B7) + QStringLiteral("\u00C98"))) << entry.toStdString();
        EXPECT_EQ(dialog.List1.listCount(), 4);  // ACME, BOLTS, CRANES, EAST·WEST
        dialog.Command5.click();
    });
}

TEST_F(CopyTest, ThePersonReplacesItsNamesakeAndJoinsTheOtherTargets)
{
    startBrowsing();
    showPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"));
    // The number of the ANNA already at BOLTS. It must differ afterwards, which shows that the
    // namesake is replaced by a new row and not updated in place.
    const QStringList before = rows(QStringLiteral("SELECT ConNum FROM Dozudi_g WHERE VNum = 'B2'"));
    copyFromMenu(QStringLiteral("Copy Selected Contact"), [&](frmCopyContacts& dialog) {
        tick(dialog, QStringLiteral("BOLTS"));
        tick(dialog, QStringLiteral("EAST·WEST"));
        dialog.Command1.click();
        EXPECT_FALSE(dialog.isLoaded());
    });

    // What both targets must hold after their code: the blanks around the phone number are kept,
    // and at BOLTS the title BUYER takes the place of CLERK.
    const QString anna = QStringLiteral("|ANNA|BUYER| 555 0101 |X12|||ANNA@ACME.EXAMPLE|NONE|Prefers mornings.");
    EXPECT_THAT(copies(QStringLiteral("B2")), ElementsAre("B2" + anna));
    EXPECT_THAT(copies(QStringLiteral("E5")), ElementsAre("E5" + anna));
    EXPECT_NE(rows(QStringLiteral("SELECT ConNum FROM Dozudi_g WHERE VNum = 'B2'")), before);
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA", "BOB"));
    EXPECT_THAT(people(QStringLiteral("C3")), IsEmpty());
    EXPECT_THAT(logLines(QStringLiteral("Copied Contact: ")),
                ElementsAre("Copied Contact: ANNA to Code B2 (Pellorin)", "Copied Contact: ANNA to Code E5 (Pellorin)"));
    const auto calls = alerts();
    // One alert goes out for each target, with the target's name in argument 10.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].args[10].variant().toText(), "BOLTS");
    EXPECT_EQ(calls[1].args[10].variant().toText(), "EAST·WEST");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_EQ(boxes.asked(0).text, "Contact successfully copied.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
    // Copying leaves the main window at the company the people came from.
    EXPECT_EQ(main().Label2.caption(), "ACME");
}

TEST_F(CopyTest, CopyingEveryoneGivesEachTargetEveryPersonWithNullsAsEmptyText)
{
    // ZOE has no namesake at ACME, so she must still be at CRANES after everyone has been copied
    // there.
    addPeople({{.companyCode = QStringLiteral("C3"), .name = QStringLiteral("ZOE")}});
    startBrowsing();
    showPerson(QStringLiteral("ACME"), QStringLiteral("BOB"));
    copyFromMenu(QStringLiteral("Copy All Contacts"), [&](frmCopyContacts& dialog) {
        EXPECT_EQ(dialog.lblType.caption(), "1");
        tick(dialog, QStringLiteral("BOLTS"));
        tick(dialog, QStringLiteral("CRANES"));
        dialog.Command1.click();
    });

    EXPECT_THAT(copies(QStringLiteral("C3")),
                ElementsAre("C3|ANNA|BUYER| 555 0101 |X12|||ANNA@ACME.EXAMPLE|NONE|Prefers mornings.", "C3|BOB|||||||NONE|",
                            "C3|ZOE|||||||NONE|"));
    EXPECT_THAT(people(QStringLiteral("B2")), ElementsAre("ANNA", "BOB"));
    // Two people to two targets make four log lines, but alerts are counted by target, so there
    // are two.
    EXPECT_EQ(logLines(QStringLiteral("Copied Contact: ")).size(), 4);
    EXPECT_EQ(alerts().size(), 2);
    EXPECT_EQ(boxes.asked(0).text, "Contacts successfully copied.");
}

TEST_F(CopyTest, NothingToCopySaysSoAndKeepsTheDialogOpen)
{
    // Each case lacks either a ticked target or a person to copy, and either one is enough for the
    // refusal.
    struct Case {
        const char* what;
        const char* company;
        const char* item;
        const char* target;  // ticked; "" none
        bool selectPerson;
        bool bypass;
    };
    const Case cases[] = {
        {"nothing ticked", "ACME", "Copy Selected Contact", "", true, false},
        {"nobody selected, though a nameless row exists", "BOLTS", "Copy Selected Contact", "CRANES", false, false},
        {"nobody at the company", "CRANES", "Copy All Contacts", "ACME", true, false},
        {"nothing ticked, confirmations bypassed", "ACME", "Copy All Contacts", "", true, true},
    };
    // BOLTS is left with a single row without a name, so its list is not empty although nobody
    // there can be selected by name.
    exec(QStringLiteral("DELETE * FROM Dozudi_g WHERE VNum = 'B2'"));
    addPeople({{.companyCode = QStringLiteral("B2"), .name = QString()}});
    startBrowsing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings().blnBypassConfirm = c.bypass;
        boxes.clear();
        chooseCompany(QString::fromLatin1(c.company));
        // An index of -1 clears the selection, which is what the BOLTS case needs. CRANES has an
        // empty list and so nothing to select.
        if (main().List1.listCount() > 0)
            main().List1.setListIndex(c.selectPerson ? 0 : -1);
        // the menu offers no copy for an empty list: the dialog's own rule is reached through its opener
        auto open = [&](const std::function<void(frmCopyContacts&)>& user) {
            if (main().List1.listCount() > 0) {
                copyFromMenu(QString::fromLatin1(c.item), user);
            } else {
                modals.onNext<frmCopyContacts>(user);
                // "1" asks for everyone, the same value the dialog's label shows when Copy All
                // Contacts is chosen.
                OpenCopyContacts(QStringLiteral("1"));
            }
        };
        open([&](frmCopyContacts& dialog) {
            if (*c.target)
                tick(dialog, QString::fromLatin1(c.target));
            dialog.Command1.click();
            EXPECT_TRUE(dialog.isLoaded());
            // The refusal must leave a ticked target ticked, so the user can put right what is
            // missing and try again.
            EXPECT_EQ(dialog.List1.selCount(), *c.target ? 1 : 0);
            dialog.Command5.click();
        });
        // Bypassed confirmations suppress the box alone; the copy is still refused and the dialog
        // still stays open.
        if (c.bypass) {
            EXPECT_THAT(boxes.shown(), IsEmpty());
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, "Cannot Copy");
            EXPECT_EQ(boxes.asked(0).text, "No selections have been made.");
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbExclamation);
        }
    }
    EXPECT_THAT(people(QStringLiteral("C3")), IsEmpty());
    EXPECT_THAT(people(QStringLiteral("A1")), ElementsAre("ANNA", "BOB"));
    EXPECT_THAT(alerts(), IsEmpty());
}

TEST_F(CopyTest, AFailedCopyCopiesNothingAndSaysSo)
{
    startBrowsing();
    showPerson(QStringLiteral("ACME"), QStringLiteral("ANNA"));
    dao::Database locker = dao::Engine::openDatabase(site.contactFile(), site_secrets::connectString());
    copyFromMenu(QStringLiteral("Copy All Contacts"), [&](frmCopyContacts& dialog) {
        tick(dialog, QStringLiteral("BOLTS"));
        tick(dialog, QStringLiteral("CRANES"));
        // Locked only after the targets are ticked, so the dialog fills its list from a free file
        // and the copy itself is what fails.
        locker.beginExclusiveTrans();
        dialog.Command1.click();
        // Released inside the lambda, so that the reads further down find the file free.
        locker.rollback();
        EXPECT_TRUE(dialog.isLoaded());
        EXPECT_EQ(dialog.List1.selCount(), 2);
        dialog.Command5.click();
    });
    locker.close();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL387 : Update Failed");
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not create contacts." + kCrLf + "("));
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
    // The error is the single line in the log: a copy that failed must not be logged as made for
    // either target.
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL387 : Update Failed (Pellorin)"));
    EXPECT_THAT(alerts(), IsEmpty());
    // BOB would have joined ANNA at BOLTS, and CRANES would have gained both, so these lists show
    // that neither target received part of the copy.
    EXPECT_THAT(people(QStringLiteral("B2")), ElementsAre("ANNA"));
    EXPECT_THAT(people(QStringLiteral("C3")), IsEmpty());
}

}  // namespace
