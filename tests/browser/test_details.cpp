// What the main window shows of the chosen company.
#include "browser_fixture.h"

#include "common/settings.h"
#include "common/shown_company.h"
#include "common/rating_picture.h"

#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks what the main window shows once a company is chosen: labels, notes, watermark, last
// update, rating, logo, people and association marker. Most tests alter the row of ACME or ZENITH
// in the database, then start browsing or choose the company so that the row is read afresh, and
// compare the controls and the Shown() state. The later tests take away the database or a table
// after the window is up, so that a chosen step of the load fails, and check the box, the log and
// the detail panel.
class DetailsTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")},
                      {.code = QStringLiteral("Z9"), .name = QStringLiteral("ZENITH"), .category = QStringLiteral("INACTIVE")}});
    }
    // Sets columns of one company, by code.
    void setColumns(const QString& code, const QStringList& columns, const dao::Params& values)
    {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        dao::Params params = values;
        // The code goes last because its placeholder, in the WHERE clause, is the last one in the
        // statement. The values must therefore come one per column and in the same order: Category
        // set to INACTIVE for Z9 binds INACTIVE, then Z9.
        params << code;
        exec(QStringLiteral("UPDATE Listing SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE Vendor_Number = ?"),
             params);
    }
};

TEST_F(DetailsTest, EveryFieldIsShownTrimmedAndInUpperCase)
{
    setColumns(QStringLiteral("A1"),
               {"Address1", "Address2", "City", "State", "ZipCode", "Country", "WebSite", "EMail", "Telephone", "Fax",
                "Cell", "AltPhone", "Pager", "Notes", "Logo_Path", "xField1", "xField2", "xField3"},
               {" 1 main st ", "suite 2", "springfield", "il", "62701", "usa", "www.acme.example", "info@acme.example",
                "555-0100", "555-0101", "555-0102", "555-0103", "555-0104", "  Call before noon.\r\nAsk for Joe.  ",
                "", "ein 12", "   ", "contract a"});

    startBrowsing();

    frmMain& m = main();
    // Some captions carry a blank on purpose: the company code is followed by one, and an extra
    // field that is blank or was never filled shows a single space, not empty text. Label37, by
    // contrast, is truly empty.
    const std::pair<forms::Label*, const char*> expected[] = {
        {&m.Label2, "ACME"}, {&m.Label19, "1 MAIN ST"}, {&m.Label20, "SUITE 2"}, {&m.Label21, "SPRINGFIELD"},
        {&m.Label26, "IL"}, {&m.Label30, "62701"}, {&m.Label29, "USA"}, {&m.Label27, "WWW.ACME.EXAMPLE"},
        {&m.Label31, "INFO@ACME.EXAMPLE"}, {&m.Label23, "555-0100"}, {&m.Label28, "555-0101"},
        {&m.Label32, "555-0102"}, {&m.Label25, "555-0103"}, {&m.Label33, "555-0104"}, {&m.Label43, "GENERAL"},
        {&m.Label36, "GENERAL"}, {&m.Label37, ""}, {&m.Label22, "A1 "}, {&m.LH1, "EIN 12"}, {&m.LH2, " "},
        {&m.LH3, "CONTRACT A"}, {&m.LH4, " "}, {&m.LH5, " "}, {&m.LH6, " "},
    };
    for (const auto& [label, text] : expected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(label->caption(), QString::fromLatin1(text));
    }
    // Notes are trimmed at both ends like the labels, but keep their case and their inner line
    // break.
    EXPECT_EQ(m.Text1.text(), "Call before noon.\r\nAsk for Joe.");
    // Putting the loaded notes into the text box must not count as a change by the user, so the
    // button that saves notes is still disabled.
    EXPECT_FALSE(m.Command17.enabled());
    EXPECT_TRUE(samePicture(m.Image1.picture(), m.Image2.picture()));
    EXPECT_EQ(Shown().strLogoPath, "");
}

TEST_F(DetailsTest, TheInactiveWatermarkFollowsTheCategoryAndTheSetting)
{
    struct Case {
        const char* category;
        int16_t wmark;
        bool visibleBefore;
        bool visibleAfter;
    };
    // With the setting at 1 the watermark is both shown and hidden as the category demands; with 0
    // it is not touched at all, so the outcome equals the state before.
    const Case cases[] = {
        {"INACTIVE", 1, false, true},
        {"INACTIVE", 0, false, false},
        {"INACTIVE", 0, true, true},   // without the setting the watermark keeps its state
        {"inactive", 1, false, true},  // the category counts whatever its case
        {"GENERAL", 1, true, false},
    };
    startBrowsing();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " wmark " + std::to_string(c.wmark));
        setColumns(QStringLiteral("Z9"), {"Category"}, {QString::fromLatin1(c.category)});
        AppSettings().intWMark = c.wmark;
        main().Label18.setVisible(c.visibleBefore);
        chooseCompany(QStringLiteral("ACME"));
        // Set again because ACME is not inactive: with the setting at 1, choosing it hides the
        // watermark and would spoil the starting state.
        main().Label18.setVisible(c.visibleBefore);

        chooseCompany(QStringLiteral("ZENITH"));

        EXPECT_EQ(main().Label18.visible(), c.visibleAfter);
    }
}

TEST_F(DetailsTest, TheLastUpdateLineDependsOnTheLevelAndTheDisplaySetting)
{
    setColumns(QStringLiteral("A1"), {"Last_Update", "Last_By"}, {"03/07/2026", " jane doe "});
    struct Case {
        const char* level;
        uint8_t dispInfo;
        const char* dateFormat;
        bool shown;
        const char* date;
    };
    // Level 2 sees the line whatever the setting, while levels 1 and 0 need it at 1. Blanks around
    // the level are ignored, but "2.0" does not pass for 2. The stored date is read month first,
    // so 03/07/2026 is 7 March and becomes 07/03/2026 under DD/MM/YYYY.
    const Case cases[] = {
        {"2", 0, "MM/DD/YYYY", true, "03/07/2026"},
        {" 2 ", 0, "DD/MM/YYYY", true, "07/03/2026"},
        {"1", 1, "YYYY-MM-DD", true, "2026-03-07"},
        {"0", 1, "MM/DD/YYYY", true, "03/07/2026"},
        {"1", 0, "MM/DD/YYYY", false, ""},
        {"0", 0, "MM/DD/YYYY", false, ""},
        {"2.0", 0, "MM/DD/YYYY", false, ""},  // no level at all
        {"", 0, "MM/DD/YYYY", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level '") + c.level + "' dispInfo " + std::to_string(c.dispInfo));
        // The window of the pass before is dropped first, so that captions it had filled in cannot
        // be mistaken for those of this pass.
        forms::discardAllForms();
        AppSettings().bytDispInfo = c.dispInfo;
        Host().strDateFormat = QString::fromLatin1(c.dateFormat);

        startBrowsing(QString::fromLatin1(c.level));

        frmMain& m = main();
        for (forms::Label* l : {&m.Label38, &m.Label39, &m.Label40, &m.Label41})
            EXPECT_EQ(l->visible(), c.shown);
        // When the line is not shown its captions stay empty as well, so the labels are not merely
        // hidden over loaded data.
        EXPECT_EQ(m.Label39.caption(), QString::fromLatin1(c.date));
        EXPECT_EQ(m.Label40.caption(), c.shown ? QStringLiteral("JANE DOE") : QString());
        EXPECT_EQ(m.Label38.caption(), c.shown ? QStringLiteral("Last Updated on") : QString());
        EXPECT_EQ(m.Label41.caption(), c.shown ? QStringLiteral("by") : QString());
    }
}

TEST_F(DetailsTest, TheRatingPictureAndItsNameFollowTheStoredRating)
{
    // A null tip stands for a tooltip that must stay as it was before the company was chosen.
    struct Case {
        const char* stored;
        int picture;
        const char* tip;
        const char* strRating;
    };
    const Case cases[] = {
        {"3", 3, "Rating: GOOD; ABOVE AVERAGE", "3"},
        {"5", 5, "Rating: SUPERIOR; PREFERRED STATUS", "5"},
        {"0", 0, "Rating: BAD", "0"},
        {"9", 0, nullptr, ""},  // no rating: the rating-0 picture, the tooltip as it was
        {"", 0, nullptr, ""},
    };
    startBrowsing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        setColumns(QStringLiteral("Z9"), {"Rating"}, {QString::fromLatin1(c.stored)});
        chooseCompany(QStringLiteral("ACME"));
        // Read after ACME is shown and before ZENITH is chosen, since that is the text an unknown
        // rating leaves in place.
        const QString tipBefore = main().Picture12.toolTipText();

        chooseCompany(QStringLiteral("ZENITH"));

        EXPECT_TRUE(samePicture(main().Picture12.picture(), RatingPicture(c.picture)));
        EXPECT_EQ(main().Picture12.toolTipText(), c.tip ? QString::fromLatin1(c.tip) : tipBefore);
        // This is what tells a real rating of 0 from no rating: both show the same picture, but
        // "0" is kept as "0" while "9" and empty text give an empty string.
        EXPECT_EQ(Shown().strRating, QString::fromLatin1(c.strRating));
    }
}

TEST_F(DetailsTest, RatingNamesFallBackToUndefinedWithoutTheirRow)
{
    // The row goes before the window starts, so a name read at startup cannot fill the gap.
    exec(QStringLiteral("DELETE * FROM Ratings WHERE rValue = '4'"));
    setColumns(QStringLiteral("A1"), {"Rating"}, {"4"});

    startBrowsing();

    EXPECT_EQ(main().Picture12.toolTipText(), "Rating: Undefined.");
}

TEST_F(DetailsTest, ThePictureIsTheFileTheStoredPlaceholderOrTheAttachedMarker)
{
    QTemporaryDir pictures;
    const QString file = pictures.path() + QStringLiteral("/logo.png");
    // The test stops if the file cannot be written, since a missing file would show the attached
    // marker and look like a fault in the window. The even red lets a single pixel identify the
    // picture.
    ASSERT_TRUE(savePicture(file, 12, 8, Qt::red));
    struct Case {
        QString stored;
        enum { File, NoImage, Attached } shows;
        QString logoPath;
    };
    // Empty and blank paths both count as no logo. Any other text that leads to no file, be it the
    // word NONE or the path of a file that is gone, shows the attached marker from Image3.
    const Case cases[] = {
        {QString(), Case::NoImage, QString()},
        {QStringLiteral("   "), Case::NoImage, QString()},
        {file, Case::File, file},
        {QStringLiteral("NONE"), Case::Attached, QStringLiteral("NONE")},
        {pictures.path() + QStringLiteral("/gone.png"), Case::Attached, pictures.path() + QStringLiteral("/gone.png")},
    };
    startBrowsing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        setColumns(QStringLiteral("Z9"), {"Logo_Path"}, {c.stored});
        chooseCompany(QStringLiteral("ACME"));

        chooseCompany(QStringLiteral("ZENITH"));

        const forms::Picture shown = main().Image1.picture();
        switch (c.shows) {
        case Case::File: EXPECT_EQ(shown.toImage().pixelColor(0, 0), QColor(Qt::red)); break;
        case Case::NoImage: EXPECT_TRUE(samePicture(shown, main().Image2.picture())); break;
        case Case::Attached: EXPECT_TRUE(samePicture(shown, main().Image3.picture())); break;
        }
        // The stored text is kept even when no picture could be loaded from it, while a path of
        // blanks becomes empty.
        EXPECT_EQ(Shown().strLogoPath, c.logoPath);
    }
}

TEST_F(DetailsTest, PeopleAreListedWithTitlesAndTheAssociationMarkerIsSet)
{
    // WALT is added before ANNA so that the sorted list differs from the order of entry. ANNA has
    // no title and must appear without the separator, and OTTO belongs to the other company and
    // must not appear at all.
    addPeople({{.companyCode = QStringLiteral("A1"), .name = QStringLiteral("WALT"), .title = QStringLiteral("buyer")},
               {.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ANNA")},
               {.companyCode = QStringLiteral("Z9"), .name = QStringLiteral("OTTO")}});
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("Z9"));
    // MIDWAY has neither people nor associations, so moving to it shows that the list, the count
    // and the marker left by ACME are all reset.
    addCompanies({{.code = QStringLiteral("M5"), .name = QStringLiteral("MIDWAY")}});

    startBrowsing();

    EXPECT_THAT(listEntries(main().List1), ElementsAre("ANNA", "WALT : BUYER"));
    EXPECT_EQ(main().List1.listIndex(), 0);
    EXPECT_EQ(main().Label44.caption(), "2");
    EXPECT_TRUE(samePicture(main().Command2.picture(), main().Picture16.picture()));

    chooseCompany(QStringLiteral("MIDWAY"));

    EXPECT_THAT(listEntries(main().List1), IsEmpty());
    EXPECT_EQ(main().Label44.caption(), "0");
    EXPECT_TRUE(samePicture(main().Command2.picture(), main().Picture15.picture()));
}

TEST_F(DetailsTest, CompaniesWithApostrophesAreShownLikeAnyOther)
{
    // Pasted between quotes into a statement, the second code would end the literal early and make
    // the condition true for every row. EVE alone in its list, without SEAN or ADAM, shows that
    // the code is compared as one value.
    addCompanies({{.code = QStringLiteral("O'1"), .name = QStringLiteral("O'HARA")},
                  {.code = QStringLiteral("X' OR 'A'='A"), .name = QStringLiteral("X' OR 'A'='A"),
                   .category = QStringLiteral("IT'S")}});
    addPeople({{.companyCode = QStringLiteral("O'1"), .name = QStringLiteral("SEAN O'NEIL"), .title = QStringLiteral("O'WNER")},
               {.companyCode = QStringLiteral("X' OR 'A'='A"), .name = QStringLiteral("EVE")},
               {.companyCode = QStringLiteral("A1"), .name = QStringLiteral("ADAM")}});
    site.addAssociation(QStringLiteral("O'1"), QStringLiteral("A1"));
    startBrowsing();

    chooseCompany(QStringLiteral("O'HARA"));
    EXPECT_EQ(main().Label2.caption(), "O'HARA");
    EXPECT_EQ(main().Label22.caption(), "O'1 ");
    EXPECT_THAT(listEntries(main().List1), ElementsAre("SEAN O'NEIL : O'WNER"));
    EXPECT_TRUE(samePicture(main().Command2.picture(), main().Picture16.picture()));

    // Choosing a category also shows its first company, so the name and people below are loaded
    // without a further choice.
    chooseCategory(QStringLiteral("IT'S"));
    EXPECT_THAT(comboEntries(main().Combo2), ElementsAre("X' OR 'A'='A"));
    EXPECT_EQ(main().Label2.caption(), "X' OR 'A'='A");
    EXPECT_THAT(listEntries(main().List1), ElementsAre("EVE"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DetailsTest, ACompanyRowThatCannotBeReadIsReportedAndTheDetailsStayBlank)
{
    startBrowsing();
    // Removed only now, so the company list is already filled and the read of the chosen row is
    // the step that fails.
    removeContactDatabase();

    chooseCompany(QStringLiteral("ZENITH"));

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL319 : Retrieval Failure");
    // Only the fixed start of the text is compared; what follows the bracket is left open.
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Cannot retrieve listing details.\r\n(")));
    EXPECT_EQ(hostLog().count(QStringLiteral("ERROR: PL319 : Retrieval Failure (Pellorin)")), 1);
    EXPECT_TRUE(main().Picture2.visible());
    restoreContactDatabase();
}

TEST_F(DetailsTest, PeopleThatCannotBeReadAreReportedAndTheCompanyStays)
{
    startBrowsing();
    // Only the people's table goes, so the company's own row is still read and its name is shown
    // before the failure.
    exec(QStringLiteral("DROP TABLE Dozudi_g"));

    chooseCompany(QStringLiteral("ZENITH"));

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL320 : Retrieval Failure");
    EXPECT_TRUE(boxes.asked(0).text.startsWith(QStringLiteral("Cannot retrieve contact details.\r\n(")));
    EXPECT_EQ(hostLog().count(QStringLiteral("ERROR: PL320 : Retrieval Failure (Pellorin)")), 1);
    EXPECT_EQ(main().Label2.caption(), "ZENITH");
    // ZENITH is the second entry, so a completed load would read "2 / 2". The old position shows
    // that it is updated only after the people have been read.
    EXPECT_EQ(main().Label45.caption(), "1 / 2");  // as the last full load left it
    EXPECT_TRUE(main().Picture2.visible());
}

// Records whether the detail panel is visible at the moment each box comes up.
class PanelAtBox : public forms::BoxService {
public:
    explicit PanelAtBox(frmMain& m) : main_(m) {}
    int msgBox(const forms::ShownBox& box) override
    {
        // The panel's state is noted during the call because it has to be right while the box is
        // up; a check made afterwards could not tell when the panel came back.
        seen.push_back({box.title, main_.Picture2.visible()});
        return forms::vbOK;
    }
    QString inputBox(const forms::ShownBox&) override { return QString(); }
    std::vector<std::pair<QString, bool>> seen;

private:
    // Held by reference, so the window must outlive this service's use.
    frmMain& main_;
};

TEST_F(DetailsTest, TheDetailPanelIsBackBeforeAFailureIsReported)
{
    startBrowsing();
    // The third case chooses the last entry of Combo1, which takes more than one entry to be a
    // change of category.
    ASSERT_GT(main().Combo1.listCount(), 1);
    struct Case {
        const char* title;
        std::function<void()> breakIt;
        std::function<void()> act;
        std::function<void()> repair;
    };
    // The three cases fail at different steps: the company's row, its people, and the list of a
    // newly chosen category. The second has an empty repair, so its table is still missing when
    // the third runs; that one must nevertheless report just PL318.
    const std::vector<Case> cases{
        {"PL319 : Retrieval Failure", [&] { removeContactDatabase(); },
         [&] { forms::testing::click(main().Command8); }, [&] { restoreContactDatabase(); }},
        {"PL320 : Retrieval Failure", [&] { exec(QStringLiteral("DROP TABLE Dozudi_g")); },
         [&] { chooseCompany(QStringLiteral("ACME")); }, [] {}},
        {"PL318 : Retrieval Failure", [&] { removeContactDatabase(); },
         [&] { forms::testing::choose(main().Combo1, main().Combo1.listCount() - 1); }, [&] { restoreContactDatabase(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto panel = std::make_shared<PanelAtBox>(main());
        const auto previous = forms::setBoxService(panel);
        c.breakIt();
        c.act();
        // The former service is put back before the repair, so the recorder sees only the boxes
        // that the action itself brought up.
        forms::setBoxService(previous);
        c.repair();
        // Exactly one box per failure is allowed, and the test must stop here if there was none,
        // because the next checks read the first entry.
        ASSERT_EQ(panel->seen.size(), 1u);
        EXPECT_EQ(panel->seen[0].first, c.title);
        EXPECT_TRUE(panel->seen[0].second);
        EXPECT_TRUE(main().Picture2.visible());
    }
}

}  // namespace
