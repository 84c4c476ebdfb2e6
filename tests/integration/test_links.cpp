// The links into the sibling add-ins, used as a user uses them: the links window from the main
// window's links button, and the right-click menu's entries, which run the same links without it.
#include "browser_fixture.h"

#include "common/host_context.h"
#include "common/settings.h"
#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "integration/frmLinks.h"

#include <gmock/gmock.h>
#include <map>
#include <memory>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One sibling add-in as these tests need it: the ProgID it registers under, the name used in the
// boxes, its entry in the right-click menu, and the code and first sentence of its failure box.
struct Sibling {
    const char* progId;
    const char* name;
    const char* menuEntry;
    const char* code;
    const char* sentence;
};

// The order is that of the buttons in the links window. The tests use one index for this table,
// for the button and for the expected arguments, so an entry moved here has to be moved there as
// well.
const Sibling kSiblings[] = {
    {"Tobrisk.clsMain", "Tobrisk", "View Associated Equipment", "PL340", "Cannot view associated equipment."},
    {"Kesmund.clsMain", "Kesmund", "View Associated Inventory", "PL341", "Cannot view associated inventory."},
    {"Orlavex.clsMain", "Orlavex", "View Associated Work Orders", "PL342", "Cannot view associated work orders."},
    {"Fenwary.clsMain", "Fenwary", "View Associated Purchase Orders", "PL343", "Cannot view associated purchase orders."},
};

// The arguments as plain text. Their types are not marked, so a number and its text look the same
// here.
QStringList texts(const automation::Values& args)
{
    QStringList out;
    for (const automation::Value& a : args)
        out << a.variant().textOrEmpty();
    return out;
}

// Runs each link against a fake sibling, by the links window or by the right-click menu. A fake
// exists for each sibling from the start, but a link can reach it only after install has
// registered it, so a test without that call plays a sibling that is not there.
class LinksTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME & SONS")}});
        site::addCategory(site.contactFile(), QStringLiteral("EMPTY"));
        HostContext& h = Host();
        h.strUserFullName = QStringLiteral("JANE DOE");
        h.strAccessLevel = QStringLiteral("1");
        h.strDateFormat = QStringLiteral("DD/MM/YYYY");
        // Without an override path the links make no SetOverride call, so a test that wants one
        // sets the path itself.
        h.strSiteOverridePath.clear();
        for (const Sibling& s : kSiblings)
            fakes[s.progId] = std::make_shared<automation::testing::FakeObject>(QString::fromLatin1(s.progId));
    }
    void TearDown() override
    {
        // Destroying the registrations takes the siblings' ProgIDs away before the browser fixture
        // is torn down.
        installed.clear();
        BrowserTest::TearDown();
    }

    // The sibling installed, answering eView with `result`.
    automation::testing::FakeObject& install(const Sibling& s, const automation::Value& result = vb::Variant(int16_t(1)))
    {
        automation::testing::FakeObject& fake = *fakes[s.progId];
        fake.setResult(QStringLiteral("eView"), result);
        // The old registration has to go before the new one is made. With the assignment alone,
        // the new one would be built first and the old one destroyed after it, which would
        // unregister the ProgID just registered.
        installed[s.progId].reset();  // a registration gone unregisters its ProgID
        installed[s.progId] =
            std::make_unique<automation::testing::FakeRegistration>(QString::fromLatin1(s.progId), fakes[s.progId]);
        return fake;
    }
    // The sibling's entry of the right-click menu on the company panel.
    void chooseFromMenu(const Sibling& s)
    {
        // The choice is queued first, because the menu is answered while the press is still being
        // handled.
        popups.chooseNext(QString::fromLatin1(s.menuEntry));
        forms::testing::press(main().Label21, forms::vbRightButton);  // the city's value
    }
    // The sibling's button of the links window, opened with the main window's links button.
    void pressInLinksWindow(int index)
    {
        // The player is queued before the button is clicked, since the window runs inside that
        // click. It also has to close the window with Command5, as the link itself is not relied
        // on to do so.
        modals.onNext<frmLinks>([index](frmLinks& f) {
            forms::CommandButton* buttons[] = {&f.Command1, &f.Command2, &f.Command3, &f.Command4};
            forms::testing::click(*buttons[index]);
            forms::testing::click(f.Command5);
        });
        forms::testing::click(main().Command21);
    }

    // The keys are strings and not the char pointers of the table, so entries are found by their
    // text.
    std::map<std::string, std::shared_ptr<automation::testing::FakeObject>> fakes;
    std::map<std::string, std::unique_ptr<automation::testing::FakeRegistration>> installed;
};

TEST_F(LinksTest, EachSiblingIsAskedForTheShownCompanyWithItsOwnArgumentsAndAnyOverrideFirst)
{
    const QString code = site_secrets::overrideCode();
    ASSERT_EQ(code.size(), 7);
    const QString dataFolder = Retry().strDataPath;
    ASSERT_EQ(dataFolder, site.dataDir());
    // The second sibling alone is given the data folder, placed between the code and the name, and
    // the first gets neither the user nor the level nor the date format. The code is passed with
    // its trailing blank, just as Label22 shows it.
    const QStringList expected[] = {
        {"A1 ", "ACME & SONS"},
        {"A1 ", dataFolder, "ACME & SONS", "JANE DOE", "1", "DD/MM/YYYY"},
        {"A1 ", "ACME & SONS", "JANE DOE", "1", "DD/MM/YYYY"},
        {"A1 ", "ACME & SONS", "JANE DOE", "1", "DD/MM/YYYY"},
    };
    // Browsing runs at level 1, for which this setting opens the links.
    AppSettings().bytXLinks = 1;  // links for every level
    startBrowsing(QStringLiteral("1"));
    ASSERT_EQ(main().Label22.caption(), "A1 ");
    // A path of blanks counts as none. The padded one is handed on with its blanks, so trimming
    // serves only to decide whether there is a path.
    for (const QString& overridePath : {QString(), QStringLiteral("   "), QStringLiteral(" /srv/override ")}) {
        // Browsing is not started again for the new path, so the links have to read it when they
        // are used.
        Host().strSiteOverridePath = overridePath;
        const bool handedOn = !overridePath.trimmed().isEmpty();
        for (int i = 0; i < 4; ++i) {
            for (const bool fromMenu : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1, override '%2', %3")
                                 .arg(kSiblings[i].name, overridePath, fromMenu ? "menu" : "window")
                                 .toStdString());
                automation::testing::FakeObject& fake = install(kSiblings[i]);
                // The same fake object serves each pass, so the calls of the pass before have to
                // be dropped.
                fake.clearCalls();
                if (fromMenu)
                    chooseFromMenu(kSiblings[i]);
                else
                    pressInLinksWindow(i);

                EXPECT_EQ(boxes.count(), 0);
                EXPECT_THAT(hostLog(), IsEmpty());
                // The override must be in force before the sibling opens its view, so SetOverride
                // has to be the first of the two calls.
                const QStringList members = handedOn ? QStringList{"SetOverride", "eView"} : QStringList{"eView"};
                EXPECT_EQ(fake.members(), members);
                if (handedOn) {
                    EXPECT_THAT(texts(fake.callsTo("SetOverride")[0].args), ElementsAre(" /srv/override ", code));
                }
                ASSERT_EQ(fake.callsTo("eView").size(), 1);
                EXPECT_EQ(texts(fake.callsTo("eView")[0].args), expected[i]);
            }
        }
    }
}

TEST_F(LinksTest, WhatTheSiblingAnswersDecidesTheBox)
{
    const QString failureText = QStringLiteral("Cannot view associated inventory.\r\n\r\nIf you continue to get this "
                                               "error, ensure you are using the correct version of the Kesmund add-in.");
    struct Case {
        const char* what;
        automation::Value result;
        const char* failingMember;  // raises instead of answering
        QString title, text;        // the box; none when empty
    };
    // An answer from 1 to 255 counts as success whatever its integer type, as 255 in a 32-bit
    // integer and 7 in a byte show. 0 means an unknown company. 256 and -1 lie just outside the
    // range and are link failures, as are a text and an error raised by either call.
    const Case cases[] = {
        {"0: it does not know the company", vb::Variant(int16_t(0)), nullptr, "Invalid Reference",
         "Entity no longer exists within the Kesmund database."},
        {"1", vb::Variant(int16_t(1)), nullptr, "", ""},
        {"255", vb::Variant(int32_t(255)), nullptr, "", ""},
        {"a byte", vb::Variant(uint8_t(7)), nullptr, "", ""},
        {"256", vb::Variant(int16_t(256)), nullptr, "PL341 : Link Failed", failureText},
        {"-1", vb::Variant(int16_t(-1)), nullptr, "PL341 : Link Failed", failureText},
        {"not a number", vb::Variant("shown"), nullptr, "PL341 : Link Failed", failureText},
        {"eView fails", vb::Variant(int16_t(1)), "eView", "PL341 : Link Failed", failureText},
        {"SetOverride fails", vb::Variant(int16_t(1)), "SetOverride", "PL341 : Link Failed", failureText},
    };
    startBrowsing();
    // With a path set, each link calls SetOverride before eView. Without it, the case in which
    // SetOverride fails would never reach that call.
    Host().strSiteOverridePath = QStringLiteral("/srv/override");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        host.library().clearCalls();
        automation::testing::FakeObject& fake = install(kSiblings[1], c.result);
        // The fake is shared by the cases, so a failure set for one has to be lifted before the
        // next.
        fake.clearFailure(QStringLiteral("eView"));
        fake.clearFailure(QStringLiteral("SetOverride"));
        if (c.failingMember)
            fake.failOn(QString::fromLatin1(c.failingMember));
        const QString shownCompany = main().Label2.caption();

        chooseFromMenu(kSiblings[1]);

        if (c.title.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.asked(0).title, c.title);
            EXPECT_EQ(boxes.asked(0).text, c.text);
            EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        }
        // Only a failed link leaves a log line. An unknown company is an ordinary answer, which
        // gets its box but no line.
        if (c.title.startsWith(QLatin1String("PL")))
            EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL341 : Link Failed (Pellorin)"));
        else
            EXPECT_THAT(hostLog(), IsEmpty());
        // Whatever the sibling answers, the main window must go on showing the same company.
        EXPECT_EQ(main().Label2.caption(), shownCompany);
    }
}

TEST_F(LinksTest, ASiblingThatIsNotInstalledGivesItsOwnFailure)
{
    startBrowsing();
    for (int i = 0; i < 4; ++i) {
        const Sibling& s = kSiblings[i];
        SCOPED_TRACE(s.name);
        boxes.clear();
        host.library().clearCalls();

        // Nothing is registered for this sibling yet. Those of earlier passes stay installed, so
        // the box must name this one and not just any failure.
        pressInLinksWindow(i);

        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, QString::fromLatin1(s.code) + " : Link Failed");
        EXPECT_EQ(boxes.asked(0).text,
                  QString::fromLatin1(s.sentence) +
                      "\r\n\r\nIf you continue to get this error, ensure you are using the correct version of the " +
                      s.name + " add-in.");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
        EXPECT_THAT(hostLog(), ElementsAre("ERROR: " + QString::fromLatin1(s.code) + " : Link Failed (Pellorin)"));

        // Installed but not knowing the company: its own name in the box, and no log line.
        boxes.clear();
        host.library().clearCalls();
        install(s, vb::Variant(int16_t(0)));
        pressInLinksWindow(i);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Invalid Reference");
        EXPECT_EQ(boxes.asked(0).text, "Entity no longer exists within the " + QString::fromLatin1(s.name) + " database.");
        EXPECT_THAT(hostLog(), IsEmpty());
    }
}

TEST_F(LinksTest, TheMenusEntriesShowNoLinksWindow)
{
    startBrowsing();
    automation::testing::FakeObject& fake = install(kSiblings[2]);

    chooseFromMenu(kSiblings[2]);

    EXPECT_EQ(fake.members(), QStringList{"eView"});
    EXPECT_THAT(modals.shown(), IsEmpty());
    // The form may not have been created at all or may exist unseen; both count as not shown.
    const frmLinks* links = forms::holder<frmLinks>().peek();
    EXPECT_TRUE(!links || !links->visible());
}

TEST_F(LinksTest, TheLinksButtonOpensTheWindowOnlyWhileACompanyIsShown)
{
    startBrowsing();
    // Set by the player, as checks inside a player that never runs would pass unnoticed.
    bool seen = false;
    modals.onNext<frmLinks>([&](frmLinks& f) {
        seen = true;
        EXPECT_EQ(f.caption(), "Links");
        // Without a close button and a system menu, the window is left by its own button or by
        // Esc.
        EXPECT_FALSE(f.widget()->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(f.widget()->windowFlags() & Qt::WindowSystemMenuHint);
        // The header pictures are taken over from the main window and compared with those it
        // shows.
        EXPECT_TRUE(samePicture(f.Picture3.picture(), main().Picture1.picture()));
        EXPECT_TRUE(samePicture(f.picFade.picture(), main().picFade.picture()));
        // The ampersand marks the letter that works as the access key.
        EXPECT_EQ(f.Command1.caption(), "View Associated &Equipment");
        EXPECT_EQ(f.Command2.caption(), "View Associated &Inventory");
        EXPECT_EQ(f.Command3.caption(), "View Associated &Work Orders");
        EXPECT_EQ(f.Command4.caption(), "View Associated &Purchase Orders");
        EXPECT_EQ(f.Command1.toolTipText(), "View associated equipment.");
        EXPECT_EQ(f.Command4.toolTipText(), "View associated purchase orders.");
        EXPECT_EQ(f.Command5.toolTipText(), "Click to close the links screen.");
        forms::testing::pressKey(f.Command1, forms::vbKeyEscape);  // Esc closes it
        EXPECT_FALSE(f.visible());
    });
    forms::testing::click(main().Command21);
    EXPECT_TRUE(seen);
    EXPECT_THAT(modals.shown(), ElementsAre("frmLinks"));
    EXPECT_EQ(modals.leftOpen(), 0);

    // With no company shown, the second click must add nothing, so the list of shown windows still
    // holds only the one from before.
    chooseCategory(QStringLiteral("EMPTY"));
    ASSERT_EQ(main().Label22.caption().trimmed(), "");
    forms::testing::click(main().Command21);
    EXPECT_THAT(modals.shown(), ElementsAre("frmLinks"));
    EXPECT_THAT(popups.shown(), IsEmpty());
}

TEST_F(LinksTest, WithLargeFontsTheSmallHeaderPictureMovesToTheRight)
{
    // Twelve twips per pixel stand for 120 dots per inch, as an inch has 1440 twips; the usual 96
    // dots give 15. The value is set before the form is fetched, because its layout depends on it,
    // and holds until the end of the scope.
    forms::testing::ScopedTwipsPerPixel units(12);
    frmLinks& f = forms::get<frmLinks>();
    // The position is counted back from the form's right edge, so it follows the width and is not
    // a fixed place.
    EXPECT_EQ(f.Picture1.left(), f.width() - 940);
    EXPECT_EQ(f.Picture1.top(), 350);
}

}  // namespace
