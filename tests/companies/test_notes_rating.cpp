// Saving the main window's notes and rating: what each user may write, the backticks, the stamp, the
// alert, the log line and the save button.
#include "company_fixture.h"

#include "common/shown_company.h"

#include <QDate>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The order of the expected strings: notes, rating, date and user, joined by bars.
const QString kRow = QStringLiteral("Notes, Rating, Last_Update, Last_By");

// A save takes the notes from Text1 and the rating from Shown().strRating, and Command17 writes
// them. The tests set these directly, enable the button by hand and then read the row, the log,
// the alerts and the boxes.
class NotesTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS"),
                       .rating = QStringLiteral("2"), .notes = QStringLiteral("Old.")}});
        exec(QStringLiteral("UPDATE Listing SET Last_Update = '01/02/2003', Last_By = 'SOMEONE'"));
        // The notes save stores the name as it is written here, whereas the entry form puts it in
        // upper case.
        Host().strUserFullName = QStringLiteral("Pat O'Brien");
    }
    // Rights that differ from the default have to be set before this call, which starts the window
    // and shows the company under them.
    void showAs(const QString& level)
    {
        start(level);
        chooseCompany(QStringLiteral("ACME"));
    }
    QString row() { return listing(QStringLiteral("A1"), kRow); }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")); }
};

TEST_F(NotesTest, EachUserWritesOnlyWhatTheyMayChange)
{
    struct Case {
        const char* level;
        const char* addNotes;
        const char* modRate;
        QString stored;
    };
    // Level 2 writes both whatever the two rights say; level 1 writes the notes only with AddNotes
    // and the rating only with ModRate. What may not be changed keeps its stored value, "Old." or
    // 2, but the stamp is renewed in all three cases.
    const Case cases[] = {
        {"2", "0", "0", "it`s done\r\n|5|" + today() + "|Pat O'Brien"},
        {"1", "1", "0", "it`s done\r\n|2|" + today() + "|Pat O'Brien"},
        {"1", "0", "1", "Old.|5|" + today() + "|Pat O'Brien"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.level + QString::fromLatin1(c.addNotes) + QString::fromLatin1(c.modRate)).toStdString());
        setSecurity(QStringLiteral("AddNotes"), QString::fromLatin1(c.addNotes));
        setSecurity(QStringLiteral("ModRate"), QString::fromLatin1(c.modRate));
        showAs(QString::fromLatin1(c.level));
        // Outer blanks go and the line break stays: "    it's done\r\n  " is stored as "it`s
        // done\r\n".
        main().Text1.setText(QStringLiteral("    it's done\r\n  "));
        Shown().strRating = QStringLiteral("5");
        main().Command17.setEnabled(true);  // as a rating pick leaves it
        // Only the lines logged after this mark come from the save.
        const qsizetype logged = hostLog().size();

        main().Command17.click();

        EXPECT_EQ(row(), c.stored);
        EXPECT_EQ(alertsNaming(QStringLiteral("ACME")), 1);
        EXPECT_THAT(hostLog().mid(logged), ElementsAre("Updated Comments / Rating : Company Code A1 (Pellorin)"));
        EXPECT_THAT(boxTexts(), ElementsAre("Success: Record successfully updated."));
        EXPECT_FALSE(main().Command17.enabled());
        EXPECT_EQ(main().Label40.caption(), "Pat O'Brien");
        // Puts back the seeded row, as a value stored by one case would otherwise pass for the
        // kept value of the next.
        exec(QStringLiteral("UPDATE Listing SET Notes = 'Old.', Rating = '2', Last_Update = '01/02/2003', "
                            "Last_By = 'SOMEONE'"));
        boxes.clear();
        host.library().clearCalls();
    }
}

TEST_F(NotesTest, TheNotesBoxShowsTheBackticksAndARatingThatIsNoDigitKeepsTheStoredOne)
{
    setKey(QStringLiteral("BCONF"), QStringLiteral("1"));
    showAs(QStringLiteral("2"));
    main().Text1.setText(QStringLiteral("it's done"));
    Shown().strRating.clear();  // the stored rating was none of 0 .. 5
    main().Command17.setEnabled(true);

    main().Command17.click();

    // The box is brought in line with what was stored, so the user sees the backtick at once.
    EXPECT_EQ(main().Text1.text(), "it`s done");
    EXPECT_EQ(row(), "it`s done|2|" + today() + "|Pat O'Brien");
    EXPECT_THAT(boxTexts(), IsEmpty());
}

TEST_F(NotesTest, SavingOnlyARatingKeepsTheNotesLineBreaksAsStored)
{
    // One lone LF, one lone CR and one CRLF. The user may write the notes too, so a box that
    // evened out the breaks would have them rewritten by a save that was only about the rating.
    const QString notes = QStringLiteral("lone LF\nlone CR\rboth\r\nend");
    exec(QStringLiteral("UPDATE Listing SET Notes = ?"), {notes});
    showAs(QStringLiteral("2"));
    EXPECT_EQ(main().Text1.text(), notes);
    Shown().strRating = QStringLiteral("5");
    main().Command17.setEnabled(true);  // as a rating pick leaves it

    main().Command17.click();

    EXPECT_EQ(row(), notes + "|5|" + today() + "|Pat O'Brien");
}

TEST_F(NotesTest, NotesWithAControlCharacterTheImportWouldRefuseAreRefusedAndNothingIsWritten)
{
    showAs(QStringLiteral("2"));
    // The blank after \x1b ends the hex escape; without it the e of "escaped" would be read as one
    // more hex digit.
    main().Text1.setText(QStringLiteral("tabbed\tand broken\r\nbut \x1b escaped"));
    main().Command17.click();

    EXPECT_THAT(boxTexts(), ElementsAre("Invalid Character: This entry cannot be saved because its Notes holds a "
                                        "control character!"));
    // The date and user are the old ones too, so the refusal came before any write. The button
    // stays enabled and the user can correct the text and save again.
    EXPECT_EQ(row(), "Old.|2|01/02/2003|SOMEONE");
    EXPECT_TRUE(main().Command17.enabled());
}

TEST_F(NotesTest, AUserWhoMayChangeNeitherWritesNothing)
{
    setSecurity(QStringLiteral("AddNotes"), QStringLiteral("0"));
    setSecurity(QStringLiteral("ModRate"), QStringLiteral("0"));
    showAs(QStringLiteral("1"));
    main().Text1.setText(QStringLiteral("New."));
    Shown().strRating = QStringLiteral("5");
    // Enabled by hand so that the click reaches the handler, which must itself find that there is
    // nothing this user may write.
    main().Command17.setEnabled(true);

    main().Command17.click();

    EXPECT_EQ(row(), "Old.|2|01/02/2003|SOMEONE");
    EXPECT_THAT(hostLog(), IsEmpty());
    EXPECT_THAT(alerts(), IsEmpty());
}

TEST_F(NotesTest, AFailedWriteKeepsTheButtonEnabledAndStampsNothing)
{
    showAs(QStringLiteral("2"));
    main().Text1.setText(QStringLiteral("New."));
    // Dropped only after the company is on show, so it is the save that fails and not the loading.
    exec(QStringLiteral("DROP TABLE Listing"));
    main().Command17.setEnabled(true);

    main().Command17.click();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL332 : Update Error");
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL332 : Update Error (Pellorin)"));
    EXPECT_THAT(alerts(), IsEmpty());
    EXPECT_TRUE(main().Command17.enabled());
}

TEST_F(NotesTest, NotesOfACompanyDeletedMeanwhileAreRefusedNotReportedAsUpdated)
{
    showAs(QStringLiteral("2"));
    main().Text1.setText(QStringLiteral("New."));
    Shown().strRating = QStringLiteral("5");
    main().Command17.setEnabled(true);
    exec(QStringLiteral("DELETE FROM Listing WHERE Vendor_Number = 'A1'"));  // another user

    main().Command17.click();

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Company Not Found");
    // The name comes from what the window was showing, as the row itself is gone by now.
    EXPECT_EQ(boxes.asked(0).text, QStringLiteral("The company ACME no longer exists. Another user has deleted it.\r\n\r\n"
                                                  "Nothing was saved."));
    EXPECT_THAT(hostLog(), IsEmpty());
    EXPECT_THAT(alerts(), IsEmpty());
    // the company left the window: there is nothing shown to save
    EXPECT_EQ(main().Label2.caption(), "");
    // Unlike after a failed write, where the button stays enabled for another try.
    EXPECT_FALSE(main().Command17.enabled());
}

}  // namespace
