// Every write that rests on a company this user loaded, against each change another user can make to
// that company between the load and the write: its delete, its rename (with a third user taking the
// old name), its code re-used (deleted, then another company added under the same code), and another
// field changed. A write reaches only the company seen, stores only what this user changed, and says
// "Company Not Found" when that company is gone, leaving every row as the other users left it.
//
// A writer is one row of kWriters: how the user writes (calling `meanwhile` where the other user's
// change falls), the rows that show the write stored, the column another user changes meanwhile, and
// the boxes and window it ends with.
//
// The writes of a whole category (the bulk deletion, the category transfer) rest on the category the
// user chose, not on a company seen: they reach the companies of that category as stored when they
// write, a company renamed, deleted or re-added meanwhile included as it then stands.
#include "companies/company_fixture.h"

#include "admin/frmAdmin.h"
#include "associations/associations.h"
#include "associations/frmBulkDelete.h"
#include "associations/frmContactListing.h"
#include "associations/frmRelative.h"
#include "associations/frmResource.h"
#include "associations/frmXFer.h"
#include "companies/companies.h"
#include "companies/frmAddParams.h"
#include "companies/frmRatings.h"
#include "contacts/frmAddContact.h"
#include "contacts/frmCopyContacts.h"

#include <QApplication>
#include <gmock/gmock.h>

namespace {

namespace t = forms::testing;

enum class Meanwhile { Deleted, Renamed, CodeReused, OtherField };

class OtherUserWriteTest;
using Between = std::function<void()>;

// What a write rests on: the company the main window loaded, or a category the user chose.
enum class Rests { OnCompanySeen, OnCategory };

struct Writer {
    const char* name;
    std::function<void(OtherUserWriteTest&, const Between& meanwhile)> write;
    const char* stored;    // a SELECT whose rows show this user's write stored ...
    const char* rows;      // ... as these ("," between rows; "" for none)
    const char* other;     // "column=value": what another user stores in CRANES meanwhile (none: the write deletes it)
    const char* asked;     // a question asked before the write, "title: text" ("" for none)
    const char* success;   // the box of a write done
    const char* gone;      // the outcome the "Company Not Found" box ends with
    // The sibling cascade queued with the write and run after it, "action|old name|new name", "%1" the
    // name stored before the write ("" for none).
    const char* cascade;
    // The company the main window shows after a write done, "%1" the name stored; none: the write does
    // not load the main window again, which shows what it showed.
    const char* shows;
    // The names the host's alerts give the company, one an alert ("," between; "" for none), "%1" the
    // name stored before the write: not the name this user's window still shows.
    const char* alerted;
    Rests rests = Rests::OnCompanySeen;
};

class OtherUserWriteTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        addVendors();
        addPeople({{.companyCode = QStringLiteral("C3"), .name = QStringLiteral("ANNA")}});
        // an attribute as another program may store it, which the attributes window would clean
        exec(QStringLiteral("UPDATE Listing SET xField2 = 'O''HARA' WHERE Vendor_Number = 'C3'"));
        Host().strUserFullName = QStringLiteral("PAT");
        exec(QStringLiteral("INSERT INTO Alerts (AlertUser, AlertType, AlertPr) VALUES ('ROOT', 'DELETED', 'HIGH')"));
        CompanyHooks().cascadeCompanyRename = [this](const QString& from, const QString& to) {
            cascades << QStringLiteral("RENAME|") + from + QStringLiteral("|") + to;
            return true;
        };
        CompanyHooks().cascadeCompanyDelete = [this](const QString& name) {
            cascades << QStringLiteral("DELETE|") + name + QStringLiteral("|");
            return true;
        };
    }

public:
    // What a writer's row does as the user.
    using CompanyTest::main;
    using CompanyTest::typeInto;
    using BrowserTest::boxes;
    using BrowserTest::modals;
    using BrowserTest::addCompanies;
    using BrowserTest::addPeople;

    void showCranes()
    {
        start();
        chooseCategory(QStringLiteral("VENDORS"));
        chooseCompany(QStringLiteral("CRANES"));
    }
    // The entry form opened by `button` of the main window, handled by `user`, who closes it should it
    // stay open after the save.
    void entryForm(forms::CommandButton& button, std::function<void(frmAddEntry&)> user)
    {
        whenEntryFormShows([user](frmAddEntry& f) {
            user(f);
            if (f.isLoaded() && f.visible())
                f.Command5.click();
        });
        button.click();
    }
    // The contact form, opened by `open` in the main window and handled by `user`, who closes it should
    // it stay open after the save.
    void contactForm(const std::function<void()>& open, std::function<void(frmAddContact&)> user)
    {
        modals.onNext<frmAddContact>([user](frmAddContact& f) {
            user(f);
            if (f.isLoaded() && f.visible())
                f.Command5.click();
        });
        open();
    }
    void pickRating(int row)
    {
        modals.onNext<frmRatings>([row](frmRatings& f) {
            QApplication::processEvents();
            t::click(*std::array{&f.Picture1, &f.Picture2, &f.Picture3, &f.Picture4, &f.Picture5, &f.Picture6}[row - 1]);
        });
        t::click(main().Picture12);
    }
    // The associated companies' picker of the shown company: `name` ticked and saved.
    void associate(const QString& name, const Between& meanwhile)
    {
        modals.onNext<frmRelative>([&](frmRelative& window) {
            modals.onNext<frmContactListing>([&](frmContactListing& picker) {
                meanwhile();
                for (int i = 0; i < picker.List1.listCount(); ++i)
                    if (picker.List1.list(i) == name)
                        t::check(picker.List1, i, true);
                picker.Command17.click();
                if (picker.isLoaded())
                    picker.Command5.click();
            });
            window.Command12.click();
            window.Command5.click();
        });
        ShowAssociatedCompanies(true);
    }
    // The people list's copy of every person of the shown company to the company `name`.
    void copyAllTo(const QString& name, const Between& meanwhile)
    {
        modals.onNext<frmCopyContacts>([&](frmCopyContacts& dialog) {
            meanwhile();
            for (int i = 0; i < dialog.List1.listCount(); ++i)
                if (dialog.List1.list(i).startsWith(name + QLatin1Char(' ')))
                    t::check(dialog.List1, i, true);
            dialog.Command1.click();
            if (dialog.isLoaded())
                dialog.Command5.click();
        });
        popups.chooseNext(QStringLiteral("Copy All Contacts"));
        t::press(main().List1, forms::vbRightButton);
    }
    // The people list's "Delete Contact from All" on its first person.
    void deleteFromAll(const Between& meanwhile)
    {
        main().List1.setListIndex(0);
        meanwhile();
        boxes.answerNext(forms::vbYes);
        popups.chooseNext(QStringLiteral("Delete Contact from All"));
        t::press(main().List1, forms::vbRightButton);
    }
    // The administration screen's bulk deletion of the category VENDORS.
    void bulkDeleteVendors(const Between& meanwhile)
    {
        modals.onNext<frmBulkDelete>([&](frmBulkDelete& dialog) {
            pick(dialog.Combo1, QStringLiteral("VENDORS"));
            meanwhile();
            boxes.answerNext(forms::vbYes);
            dialog.Command1.click();
            if (dialog.isLoaded())
                dialog.Command5.click();
        });
        forms::get<frmAdmin>().Command5.click();
    }
    // The category chart's transfer of the companies of VENDORS to GENERAL, the chart it opens again closed.
    void transferVendors(const Between& meanwhile)
    {
        modals.onNext<frmResource>([&](frmResource& chart) {
            modals.onNext<frmXFer>([&](frmXFer& transfer) {
                pick(transfer.Combo1, QStringLiteral("VENDORS"));
                pick(transfer.Combo2, QStringLiteral("GENERAL"));
                meanwhile();
                modals.onNext<frmResource>([](frmResource& again) { again.Command5.click(); });
                transfer.Command2.click();
                if (transfer.isLoaded())
                    transfer.Command5.click();
            });
            chart.Command1.click();
            if (chart.isLoaded())
                chart.Command5.click();
        });
        t::click(main().Label35);
    }
    // The entry form's attributes window: the first attribute typed and kept, then the entry saved.
    void firstAttribute(const QString& value, const Between& meanwhile)
    {
        entryForm(main().Command12, [&](frmAddEntry& f) {
            modals.onNext<frmAddParams>([&](frmAddParams& attributes) {
                meanwhile();
                typeInto(attributes.t1, value);
                attributes.cmdSave.click();
            });
            f.cmdAttributes.click();
            f.Command16.click();
        });
    }
    // The company each host alert names: the third line of its text.
    QStringList alerted()
    {
        QStringList names;
        for (const auto& call : alerts())
            names << call.args[8].variant().toText().split(QStringLiteral("\r\n")).value(2);
        return names;
    }
    // Every row the writes may touch, as the other users left them.
    QStringList everything()
    {
        QStringList all;
        for (const char* sql : {"SELECT * FROM Listing ORDER BY Vendor_Number", "SELECT * FROM Dozudi_g ORDER BY VNum, Name",
                                "SELECT * FROM Relatives ORDER BY Parent, Child", "SELECT * FROM SiblingCascades"})
            all << rows(QString::fromLatin1(sql));
        return all;
    }
    void otherUser(Meanwhile change, const Writer& w)
    {
        switch (change) {
        case Meanwhile::Deleted:
            exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'C3'"));
            exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = 'C3'"));
            break;
        case Meanwhile::Renamed:
            exec(QStringLiteral("UPDATE Listing SET Company_Name = 'HOISTS' WHERE Vendor_Number = 'C3'"));
            addCompanies({{.code = QStringLiteral("D4"), .name = QStringLiteral("CRANES"), .category = QStringLiteral("VENDORS")}});
            break;
        case Meanwhile::CodeReused:
            exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'C3'"));
            exec(QStringLiteral("DELETE FROM Dozudi_g WHERE VNum = 'C3'"));
            addCompanies({{.code = QStringLiteral("C3"), .name = QStringLiteral("NEWCO"), .category = QStringLiteral("VENDORS"),
                           .city = QStringLiteral("OSLO")}});
            addPeople({{.companyCode = QStringLiteral("C3"), .name = QStringLiteral("NINA")}});
            break;
        case Meanwhile::OtherField:
            if (w.other) {
                const QStringList set = QString::fromLatin1(w.other).split(QLatin1Char('='));
                exec(QStringLiteral("UPDATE Listing SET %1 = ? WHERE Vendor_Number = 'C3'").arg(set[0]), {set[1]});
            }
            break;
        }
    }

    QStringList cascades;
};

const QString kNotFound = QStringLiteral("Company Not Found: The company CRANES no longer exists. Another user has deleted it.\r\n\r\n");
const char* const kUpdated = "Success: Record has been successfully updated.";
const char* const kCommentsUpdated = "Success: Record successfully updated.";
const char* const kDeleteAsked = "Delete Confirmation: Are you sure you want to delete CRANES?";

const Writer kWriters[] = {
    {"EntryFormCity",
     [](OtherUserWriteTest& t, const Between& meanwhile) {
         t.entryForm(t.main().Command12, [&](frmAddEntry& f) { meanwhile(); t.typeInto(f.Text6, "akron"); f.Command16.click(); });
     },
     "SELECT City FROM Listing WHERE Vendor_Number = 'C3'", "AKRON", "Notes=Theirs.", "", kUpdated, "Nothing was saved.", "", "%1", "%1"},
    {"EntryFormRename",
     [](OtherUserWriteTest& t, const Between& meanwhile) {
         t.entryForm(t.main().Command12, [&](frmAddEntry& f) { meanwhile(); t.typeInto(f.Text2, "cranes 2"); f.Command16.click(); });
     },
     "SELECT Company_Name FROM Listing WHERE Vendor_Number = 'C3'", "CRANES 2", "City=TOLEDO", "", kUpdated, "Nothing was saved.",
     "RENAME|%1|CRANES 2", "CRANES 2", "%1"},
    {"EntryFormCopyWithItsPeople",
     [](OtherUserWriteTest& t, const Between& meanwhile) {
         t.boxes.answerNext(forms::vbYes);
         t.entryForm(t.main().Command19, [&](frmAddEntry& f) { meanwhile(); t.typeInto(f.Text2, "cranes west"); f.Command16.click(); });
     },
     "SELECT l.Company_Name, p.Name FROM Listing l, Dozudi_g p WHERE p.VNum = l.Vendor_Number AND l.Vendor_Number NOT IN ('A1', 'B2', 'C3', 'D4')",
     "CRANES WEST|ANNA", "Notes=Theirs.", "Pellorin: Would you like to COPY the existing CONTACTS?", "Success: Record has been successfully added.",
     "Nothing was saved.", "", "CRANES WEST", "CRANES WEST"},
    {"Delete",
     [](OtherUserWriteTest& t, const Between& meanwhile) { meanwhile(); t.boxes.answerNext(forms::vbYes); t.main().Command13.click(); },
     "SELECT Vendor_Number FROM Listing WHERE Vendor_Number = 'C3' UNION ALL SELECT VNum FROM Dozudi_g WHERE VNum = 'C3'", "", nullptr, kDeleteAsked,
     "Success: Record successfully deleted.", "Nothing was deleted.", "DELETE|%1|", "ACME", "%1"},
    {"Notes",
     [](OtherUserWriteTest& t, const Between& meanwhile) { meanwhile(); t.main().Text1.setText("Call first."); t.main().Command17.click(); },
     "SELECT Notes, Last_By FROM Listing WHERE Vendor_Number = 'C3'", "Call first.|PAT", "Rating=5", "", kCommentsUpdated,
     "Nothing was saved.", "", "CRANES", "%1"},
    {"Rating",
     [](OtherUserWriteTest& t, const Between& meanwhile) { meanwhile(); t.pickRating(2); t.main().Command17.click(); },
     "SELECT Rating, Last_By FROM Listing WHERE Vendor_Number = 'C3'", "4|PAT", "Notes=Theirs.", "", kCommentsUpdated, "Nothing was saved.",
     "", "CRANES", "%1"},
    {"PersonAdd",
     [](OtherUserWriteTest& t, const Between& meanwhile) {
         t.contactForm([&] { t::click(t.main().Picture6); },
                       [&](frmAddContact& f) { meanwhile(); t.typeInto(f.Text1, "carl"); f.Command16.click(); });
     },
     "SELECT p.Name, l.Last_By FROM Dozudi_g p, Listing l WHERE p.VNum = l.Vendor_Number AND l.Vendor_Number = 'C3' "
     "ORDER BY p.Name",
     "ANNA|PAT,CARL|PAT", "Notes=Theirs.", "", "Success: Contact successfully added.", "Nothing was saved.", "", "%1", "%1"},
    {"PersonEdit",
     [](OtherUserWriteTest& t, const Between& meanwhile) {
         t.contactForm([&] { t::pressKey(t.main().List1, forms::vbKeyReturn); },
                       [&](frmAddContact& f) { meanwhile(); t.typeInto(f.Text2, "boss"); f.Command16.click(); });
     },
     "SELECT p.Name, p.Title, l.Last_By FROM Dozudi_g p, Listing l WHERE p.VNum = l.Vendor_Number AND "
     "l.Vendor_Number = 'C3'",
     "ANNA|BOSS|PAT", "Rating=5", "", "Success: Contact information successfully updated.", "Nothing was saved.", "", "%1", "%1"},
    {"Associations",
     [](OtherUserWriteTest& t, const Between& meanwhile) { t.associate(QStringLiteral("ACME"), meanwhile); },
     "SELECT r.Parent, r.Child, l.Last_By FROM Relatives r, Listing l WHERE r.Child = 'C3' AND l.Vendor_Number = 'C3' "
     "UNION ALL SELECT Parent, Child, '' FROM Relatives WHERE Parent = 'C3'",
     "A1|C3|PAT,C3|A1|", "Notes=Theirs.", "", "", "Nothing was saved.", "", "CRANES", ""},
    {"CopyPeople",
     [](OtherUserWriteTest& t, const Between& meanwhile) { t.copyAllTo(QStringLiteral("ACME"), meanwhile); },
     "SELECT VNum, Name FROM Dozudi_g WHERE VNum = 'A1'", "A1|ANNA", "Notes=Theirs.", "",
     "Success: Contacts successfully copied.", "Nothing was copied.", "", "CRANES", "ACME"},
    {"PersonDelete",
     [](OtherUserWriteTest& t, const Between& meanwhile) {
         t.main().List1.setListIndex(0);
         meanwhile();
         t.boxes.answerNext(forms::vbYes);
         t::click(t.main().Picture7);
     },
     "SELECT Name FROM Dozudi_g WHERE VNum = 'C3'", "", "Notes=Theirs.", "Delete Contact?: Are you sure you want to delete the contact ANNA?",
     "Success: Contact successfully deleted.", "Nothing was deleted.", "", "%1", "%1"},
    {"PersonDeleteFromAll",
     [](OtherUserWriteTest& t, const Between& meanwhile) {
         t.addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ANNA")}});
         t.deleteFromAll(meanwhile);
     },
     "SELECT VNum FROM Dozudi_g WHERE Name = 'ANNA'", "", "Notes=Theirs.",
     "Bulk Deletion: Delete ANNA?\r\n\r\nAre you sure you want to delete this contact from all companies?",
     "Success: Contact successfully deleted.", "Nothing was deleted.", "", "%1", "%1"},
    {"EntryFormAttribute",
     [](OtherUserWriteTest& t, const Between& meanwhile) { t.firstAttribute(QStringLiteral("tax 9"), meanwhile); },
     "SELECT xField1, Last_By FROM Listing WHERE Vendor_Number = 'C3'", "TAX 9|PAT", "xField2=THEIRS", "", kUpdated,
     "Nothing was saved.", "", "%1", "%1"},
    {"BulkDelete",
     [](OtherUserWriteTest& t, const Between& meanwhile) {
         t.addCompanies({{.code = QStringLiteral("E5"), .name = QStringLiteral("ELEVATORS"), .category = QStringLiteral("GENERAL")}});
         t.bulkDeleteVendors(meanwhile);
     },
     "SELECT Vendor_Number FROM Listing UNION ALL SELECT VNum FROM Dozudi_g", "E5", nullptr,
     "Delete Items?: You are about to delete all entries associated with the VENDORS category.\r\n\r\nAre you sure you want "
     "to do this?",
     "Success: Bulk deletion has been completed.", "", "", "ELEVATORS", "", Rests::OnCategory},
    {"CategoryTransfer",
     [](OtherUserWriteTest& t, const Between& meanwhile) { t.transferVendors(meanwhile); },
     "SELECT DISTINCT Category FROM Listing", "GENERAL", "City=TOLEDO", "", "Success: Transfer successfully completed.", "", "",
     nullptr, "", Rests::OnCategory},
};

struct Case {
    const Writer* writer;
    Meanwhile change;
};

const char* nameOf(Meanwhile m)
{
    switch (m) {
    case Meanwhile::Deleted: return "Deleted";
    case Meanwhile::Renamed: return "Renamed";
    case Meanwhile::CodeReused: return "CodeReused";
    case Meanwhile::OtherField: return "OtherField";
    }
    return "";
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.writer->name << nameOf(c.change); }

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Writer& w : kWriters)
        for (Meanwhile m : {Meanwhile::Deleted, Meanwhile::Renamed, Meanwhile::CodeReused, Meanwhile::OtherField})
            cases.push_back({&w, m});
    return cases;
}

QStringList split(const char* rows) { return *rows ? QString::fromLatin1(rows).split(QLatin1Char(',')) : QStringList(); }

class EveryWriteTest : public OtherUserWriteTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryWriteTest, ReachesOnlyTheCompanySeenAndStoresOnlyWhatThisUserChanged)
{
    const Writer& w = *GetParam().writer;
    const Meanwhile change = GetParam().change;
    const bool gone = w.rests == Rests::OnCompanySeen && (change == Meanwhile::Deleted || change == Meanwhile::CodeReused);
    const QString before = change == Meanwhile::Renamed ? QStringLiteral("HOISTS") : QStringLiteral("CRANES");
    showCranes();
    boxes.clear();
    QStringList left;  // every row as the other users left them

    w.write(*this, [&] {
        otherUser(change, w);
        left = everything();
    });

    QStringList expectedBoxes;
    if (*w.asked)
        expectedBoxes << QString::fromLatin1(w.asked);
    if (gone) {
        expectedBoxes << kNotFound + QString::fromLatin1(w.gone);
        EXPECT_EQ(everything(), left);
        EXPECT_THAT(cascades, ::testing::IsEmpty());
        EXPECT_THAT(alerted(), ::testing::IsEmpty());
        // after the box the main window no longer shows the company that is gone
        EXPECT_THAT(entries(main().Combo2), ::testing::Not(::testing::Contains(QStringLiteral("CRANES"))));
        EXPECT_EQ(main().Label2.caption(), main().Combo2.text());
    } else {
        if (*w.success)
            expectedBoxes << QString::fromLatin1(w.success);
        EXPECT_EQ(rows(QString::fromLatin1(w.stored)), split(w.rows));
        if (w.other && change == Meanwhile::OtherField) {
            const QStringList set = QString::fromLatin1(w.other).split(QLatin1Char('='));
            EXPECT_EQ(listing(QStringLiteral("C3"), set[0]), set[1]);
        }
        if (change == Meanwhile::Renamed && w.rests == Rests::OnCompanySeen) {
            EXPECT_EQ(listing(QStringLiteral("D4"), QStringLiteral("Company_Name")), "CRANES");
        }
        const QStringList cascaded = *w.cascade ? QStringList{QString::fromLatin1(w.cascade).arg(before)} : QStringList{};
        EXPECT_EQ(cascades, cascaded);
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT Action, OldName, Nz(NewName, '') FROM SiblingCascades")), cascaded);
        EXPECT_EQ(alerted(), split(w.alerted).replaceInStrings(QStringLiteral("%1"), before));
        EXPECT_EQ(main().Label2.caption(), w.shows ? QString::fromLatin1(w.shows).arg(before) : QStringLiteral("CRANES"));
    }
    EXPECT_EQ(boxTexts(), expectedBoxes);
    EXPECT_EQ(modals.leftOpen(), 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, EveryWriteTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.writer->name) + nameOf(info.param.change);
                         });

}  // namespace

namespace {

// A value another program stored with a control character the saves refuse does not block an edit of
// another field: it is neither refused nor written, and the edit is stored.
TEST_F(OtherUserWriteTest, AControlCharacterAnotherProgramStoredDoesNotBlockAnEditOfAnotherField)
{
    struct Case {
        const char* name;
        std::function<void(OtherUserWriteTest&)> edit;
        const char* stored;  // a SELECT of the field edited and the field holding the tab ...
        const char* rows;    // ... as these ("," between rows)
        const char* box;
    };
    const Case cases[] = {
        {"entry form",
         [](OtherUserWriteTest& t) {
             t.entryForm(t.main().Command12, [&](frmAddEntry& f) { t.typeInto(f.Text6, "akron"); f.Command16.click(); });
         },
         "SELECT City, Address1 FROM Listing WHERE Vendor_Number = 'C3'", "AKRON|Line1\tTabbed", kUpdated},
        {"contact form",
         [](OtherUserWriteTest& t) {
             t.contactForm([&] { t::pressKey(t.main().List1, forms::vbKeyReturn); },
                           [&](frmAddContact& f) { t.typeInto(f.Text4, "555"); f.Command16.click(); });
         },
         "SELECT Work, Title FROM Dozudi_g WHERE VNum = 'C3'", "555|Line1\tTabbed",
         "Success: Contact information successfully updated."},
        {"attributes window", [](OtherUserWriteTest& t) { t.firstAttribute(QStringLiteral("tax 9"), [] {}); },
         "SELECT xField1, xField3 FROM Listing WHERE Vendor_Number = 'C3'", "TAX 9|Line1\tTabbed", kUpdated},
        {"attribute headers",
         [](OtherUserWriteTest& t) {
             t.modals.onNext<frmAddParamsHdr>([&](frmAddParamsHdr& f) {
                 t.typeInto(f.t1, "Tax ref");
                 f.cmdSave.click();
             });
             ShowAttributeHeaderEditor();
         },
         "SELECT Val FROM Keys WHERE Key IN ('ATTR1H', 'ATTR3H') ORDER BY Key", "Tax ref,Line1\tTabbed",
         "Success: Attribute headers successfully updated."},
    };
    const QString tabbed = QStringLiteral("Line1\tTabbed");
    exec(QStringLiteral("UPDATE Listing SET Address1 = ?, xField3 = ? WHERE Vendor_Number = 'C3'"), {tabbed, tabbed});
    exec(QStringLiteral("UPDATE Dozudi_g SET Title = ? WHERE VNum = 'C3'"), {tabbed});
    exec(QStringLiteral("UPDATE Keys SET Val = ? WHERE Key = 'ATTR3H'"), {tabbed});
    showCranes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.edit(*this);
        EXPECT_EQ(rows(QString::fromLatin1(c.stored)), split(c.rows));
        EXPECT_EQ(boxTexts(), QStringList{QString::fromLatin1(c.box)});
    }
}

}  // namespace
