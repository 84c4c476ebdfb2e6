// The notes box as a user meets it: the save button's rule, the refused "|", the stamp keys and the
// font buttons with the size they store.
#include "browser_fixture.h"

#include "common/registry_settings.h"
#include "common/settings.h"

#include <QDateTime>

namespace {

namespace t = forms::testing;

// Types and clicks in the main window's notes box and checks its text, the save button and the
// stored font size. Each pass sets the settings first and then calls showAs, which starts browsing
// with the given level, shows ACME and clears the box. The user's name holds a "|" on purpose,
// since the stamps have to drop it just as typing does.
class NotesBoxTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")}});
        Host().strUserFullName = QStringLiteral("PAT|KIM");
        Host().strUserTitle = QString();
        Host().strDateFormat = QStringLiteral("MM/DD/YYYY");
    }
    void showAs(const QString& level, const char* addNotes)
    {
        AppSettings().bytAddNotes = static_cast<uint8_t>(QByteArray(addNotes).toInt());
        startBrowsing(level);
        chooseCompany(QStringLiteral("ACME"));
        main().Text1.setText(QString());
        // Must follow the line above, because a change of text can enable the button.
        main().Command17.setEnabled(false);
    }
    static QString storedSize()
    {
        GetRegistryValue(QStringLiteral("Software\\MorvConsole"), QStringLiteral("PL_FntSz"));
        return RegVars().varRegValue.toText();
    }
};

TEST_F(NotesBoxTest, TypingAndStampsFollowTheRights)
{
    struct Case {
        const char* level;
        const char* addNotes;
        bool takes;
    };
    for (const Case& c : {Case{"2", "0", true}, Case{"1", "1", true}, Case{"1", "0", false}}) {
        SCOPED_TRACE(std::string(c.level) + c.addNotes);
        showAs(QString::fromLatin1(c.level), c.addNotes);
        main().Text1.setLocked(!c.takes);  // as the settings load leaves it
        main().Text1.setFocus();
        // The box refuses the "|" and keeps "ab ".
        t::type(main().Text1, QStringLiteral("a|b "));
        t::click(main().Command15);  // what Alt+2 presses
        t::click(main().Command23);
        EXPECT_EQ(main().Text1.text(), c.takes ? "ab --PATKIM--" : "");
        EXPECT_EQ(main().Command17.enabled(), c.takes);
    }
}

TEST_F(NotesBoxTest, AChangeWithoutACompanyLeavesTheSaveButton)
{
    showAs(QStringLiteral("2"), "0");
    // A blank code stands for no company shown.
    main().Label22.setCaption(QStringLiteral(" "));
    main().Text1.setText(QStringLiteral("call at 10"));
    EXPECT_FALSE(main().Command17.enabled());
}

TEST_F(NotesBoxTest, TheDateAndTimeStampUsesThePreferredDate)
{
    showAs(QStringLiteral("2"), "0");
    main().Text1.setFocus();
    // The same pattern in Qt's letters. The time in the stamp moves on, so only the date and the
    // am or pm are checked.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy"));
    t::click(main().Command6);
    const QString text = main().Text1.text();
    EXPECT_TRUE(text.startsWith("--PATKIM, " + before + " ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" am") || text.endsWith(" pm")) << text.toStdString();
}

TEST_F(NotesBoxTest, TheFontButtonsStopAtTheBoundsAndStoreEachSize)
{
    // Half and twice the user's size, and never below 6 or above 72 points, so the notes stay readable.
    struct Case {
        int stored;
        double largest, smallest;
    };
    // For 9, half is 4.5 and is raised to 6; for 60, twice is 120 and is cut to 72.
    for (const Case c : {Case{9, 18, 6}, Case{60, 72, 30}, Case{20, 40, 10}}) {
        SCOPED_TRACE(c.stored);
        AppSettings().intNoteFontSize = static_cast<int16_t>(c.stored);
        AppSettings().strNoteFont = QStringLiteral("10");
        showAs(QStringLiteral("2"), "0");
        main().Text1.setFontSize(c.stored);
        // More clicks than the whole range of 6 to 72 needs in steps of one point.
        for (int i = 0; i < 80; ++i)
            t::click(main().Picture11);
        EXPECT_EQ(main().Text1.fontSize(), c.largest);
        EXPECT_EQ(storedSize(), QString::number(c.largest));
        for (int i = 0; i < 80; ++i)
            t::click(main().Picture8);
        EXPECT_EQ(main().Text1.fontSize(), c.smallest);
        EXPECT_EQ(storedSize(), QString::number(c.smallest));
        t::click(main().Picture9);
        EXPECT_EQ(main().Text1.fontSize(), 10);
        EXPECT_EQ(storedSize(), "10");
        // The user's size stays as it was. The bounds are taken from it, so they would creep if
        // the buttons changed it.
        EXPECT_EQ(AppSettings().intNoteFontSize, c.stored);
    }
}

}  // namespace
