// The About box, opened from the main window's banner.
#include "view_fixture.h"

#include "browser/frmMain.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "host/frmAbout.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Opens the box the way a user does: openAbout queues a player for the next frmAbout, clicks the
// main window's banner and closes the box afterwards. Whatever a test wants to know about an open
// box must therefore be read inside the player. The second test takes the form directly instead,
// to see it before it is shown.
class AboutTest : public HostWindowTest {
protected:
    // Clicks the banner; `user` plays the user of the box.
    void openAbout(std::function<void(frmAbout&)> user)
    {
        // The player is queued before the click, because it answers the next frmAbout to open. It
        // presses Command1 only if the user's part left the box loaded, so a test may also close
        // the box itself.
        modals.onNext<frmAbout>([user](frmAbout& about) {
            user(about);
            if (about.isLoaded())
                about.Command1.click();
        });
        forms::testing::click(forms::get<frmMain>().Picture3);
    }
};

TEST_F(AboutTest, TheBoxNamesTheProductItsVersionAndTheSignedInUser)
{
    HostContext& h = Host();
    // The apostrophe and the ampersand must reach the caption unchanged; a single ampersand is
    // expected back.
    h.strUserFullName = QStringLiteral("Jane O'Neil & Co");
    h.strUserTitle = QStringLiteral("planner");
    h.strUserAccount = QStringLiteral("jdoe7");
    // The three known levels and three that are not: a number out of range, an empty text and a
    // letter all read UNKNOWN.
    const struct {
        const char* level;
        const char* name;
    } levels[] = {{"0", "READ-ONLY"}, {"1", "REGULAR"}, {"2", "SYSTEM ADMINISTRATOR"}, {"3", "UNKNOWN"}, {"", "UNKNOWN"},
                  {"x", "UNKNOWN"}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        h.strAccessLevel = QString::fromLatin1(l.level);
        QStringList shown;
        bool banner = false;
        // The captions are copied while the box is open, in the order in which the expected list
        // below names them.
        openAbout([&](frmAbout& about) {
            shown << about.Label2.caption() << about.Label4.caption() << about.Label9.caption()
                  << about.Label13.caption() << about.Label14.caption() << about.Label10.caption();
            // Compared as images, so that equal pixels count and not the same picture object.
            banner = about.Picture2.picture().toImage() == forms::get<frmMain>().Picture3.picture().toImage();
            EXPECT_EQ(about.caption(), "About the Pellorin");
        });
        // Name, account and title come out in upper case: "jdoe7" is shown as "JDOE7" and
        // "planner" as "PLANNER".
        EXPECT_THAT(shown, ElementsAre(QStringLiteral("Morv\u2122 Pellorin"),
                                       QStringLiteral("Version %1.%2 - B%3")
                                           .arg(PELLORIN_VERSION_MAJOR)
                                           .arg(PELLORIN_VERSION_MINOR)
                                           .arg(PELLORIN_VERSION_PATCH),
                                       "JANE O'NEIL & CO", "JDOE7", "PLANNER", l.name));
        EXPECT_TRUE(banner);
    }
    // One box for each of the six levels, and none of them left open.
    EXPECT_THAT(modals.shown(), ElementsAre("frmAbout", "frmAbout", "frmAbout", "frmAbout", "frmAbout", "frmAbout"));
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(AboutTest, AFreshBoxShowsDashesAndEscClosesIt)
{
    // Taken without the banner, so the four labels still hold what they have before the box is
    // filled.
    frmAbout& fresh = forms::get<frmAbout>();
    for (const forms::Label* l : {&fresh.Label9, &fresh.Label13, &fresh.Label14, &fresh.Label10})
        EXPECT_EQ(l->caption(), "----");
    EXPECT_EQ(fresh.Label10.toolTipText(), "Your Role (Access Level).");
    EXPECT_TRUE(fresh.Command1.isDefault());
    // Being the cancel button is what lets Esc press Command1, which closes and unloads the box
    // below.
    EXPECT_TRUE(fresh.Command1.cancel());
    fresh.show();
    forms::testing::pressKey(fresh.Command1, forms::vbKeyEscape);
    EXPECT_FALSE(forms::isLoaded<frmAbout>());
}

TEST_F(AboutTest, TheLinkOpensTheMakersSiteForThoseWithTheWebLinksRight)
{
    // Level 2 opens the link even with bytWebLinks at 0; levels 0 and 1 need it at 1.
    const struct {
        const char* level;
        uint8_t webLinks;
        bool opened;
    } cases[] = {{"2", 0, true}, {"1", 1, true}, {"0", 1, true}, {"1", 0, false}, {"0", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("level %1 links %2").arg(c.level).arg(c.webLinks).toStdString());
        Host().strAccessLevel = QString::fromLatin1(c.level);
        AppSettings().bytWebLinks = c.webLinks;
        // The recorded calls are dropped for each row, so that the count below belongs to this
        // click alone.
        host.library().clearCalls();

        openAbout([](frmAbout& about) { forms::testing::click(about.Label15); });

        const auto calls = host.library().callsTo(QStringLiteral("gBrowser"));
        ASSERT_EQ(calls.size(), c.opened ? 1 : 0);
        if (c.opened) {
            EXPECT_EQ(calls[0].args[0].variant().toText(), MakerWebSite());
            // The type is checked beside the value, since toInt would also give 1 for a number of
            // another type.
            EXPECT_EQ(calls[0].args[1].variant().type(), vb::VarType::Integer);
            EXPECT_EQ(calls[0].args[1].variant().toInt(), 1);
            EXPECT_EQ(calls[0].args[2].variant().toInt(), 0);
        }
    }
    // A refused click is silent too: no row brings up a message box.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AboutTest, AFailingHostLibraryIsTriedAsTheRetryCountSaysThenReportedOnce)
{
    // Each call of gBrowser fails with error 429 from here on, so no retry can succeed.
    host.library().failOn(QStringLiteral("gBrowser"), 429, QStringLiteral("ActiveX component can't create object"));
    // Level 2 has the right to the link whatever the settings, so the click does reach the
    // library.
    Host().strAccessLevel = QStringLiteral("2");
    for (int16_t retries : {int16_t{0}, int16_t{1}, int16_t{3}}) {
        SCOPED_TRACE(retries);
        Retry().intRetryCount = retries;
        host.library().clearCalls();
        boxes.clear();
        bool stayedOpen = false;

        openAbout([&](frmAbout& about) {
            forms::testing::click(about.Label15);
            stayedOpen = about.isLoaded();
        });

        // A count of 0 still means one try: 0 and 1 give one call, 3 gives three.
        EXPECT_EQ(host.library().callsTo(QStringLiteral("gBrowser")).size(), std::max<int>(1, retries));
        EXPECT_THAT(host.logLines(), ElementsAre("ERROR: PL700 : DLL Call Failure (Pellorin)"));
        // However many tries failed, the user sees one message box.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "PL700 : DLL Call Failure");
        EXPECT_EQ(boxes.asked(0).text, "An incompatibility problem has been experienced with your DLL.\r\n"
                                       "Your VURUVOD.DLL file needs to be updated.\r\n(" + Retry().strLastError + ")");
        EXPECT_TRUE(Retry().strLastError.contains(QStringLiteral("429")));
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        // Read inside the player, because openAbout closes the box before it returns: the failure
        // itself must not close it.
        EXPECT_TRUE(stayedOpen);
    }
}

}  // namespace
