/*
 * Checks how the access level and the per-right flags turn into enabled and visible controls on
 * the main window. Most of the work goes through ApplyAccessRights, which reads the level from the
 * host context and the flags from the application settings; the tests write both directly, with no
 * site or database involved. The same window is used for all rows of a table, so a right given by
 * one row must be withdrawn by the next. The last test checks the reading of the level text on its
 * own.
 */
#include "startup_fixture.h"

#include "common/access_level.h"
#include "browser/access_rights.h"

namespace {

// Stands in for the company entry form: only its name and whether it is showing matter here.
class frmAddEntry : public forms::Form {
public:
    frmAddEntry() { setCaption(QStringLiteral("Add Entry")); }
};

// The table below fills these by position, so the order of the members must not change: {0, 0, 0,
// 1, 0, 0} sets roPrint.
struct Flags {
    uint8_t regAdd = 0, regEdit = 0, regDel = 0, roPrint = 0, addNotes = 0, xLinks = 0;
};
Flags allOn() { return {1, 1, 1, 1, 1, 1}; }

// What the user sees of the rights on the main window.
struct Seen {
    // Filled by position too, in the order of the column headings above the table.
    bool add, edit, del, admin, print, contacts, links;
};

struct Case {
    const char* level;
    Flags flags;
    Seen seen;
};

void apply(const Case& c)
{
    Settings& st = AppSettings();
    st.bytRegAdd = c.flags.regAdd;
    st.bytRegEdit = c.flags.regEdit;
    st.bytRegDel = c.flags.regDel;
    st.bytROPrint = c.flags.roPrint;
    st.bytAddNotes = c.flags.addNotes;
    st.bytXLinks = c.flags.xLinks;
    Host().strAccessLevel = QString::fromLatin1(c.level);
    // Comes last because it reads the settings and the level written above.
    ApplyAccessRights();
}

}  // namespace

TEST_F(StartupTest, RightsFollowTheLevelAndTheFlags)
{
    //                 add    edit   del    admin  print  contacts links
    const Case cases[] = {
        {"2", {}, {true, true, true, true, true, true, true}},
        {"2", allOn(), {true, true, true, true, true, true, true}},
        {" 2", {}, {true, true, true, true, true, true, true}},
        {"1", {}, {false, false, false, false, true, false, false}},
        {"1", {1, 0, 0, 0, 0, 0}, {true, false, false, false, true, false, false}},
        {"1", {0, 1, 0, 0, 0, 0}, {false, true, false, false, true, false, false}},
        {"1", {0, 0, 1, 0, 0, 0}, {false, false, true, false, true, false, false}},
        {"1", {0, 0, 0, 0, 1, 0}, {false, false, false, false, true, true, false}},
        {"1", {0, 0, 0, 0, 0, 1}, {false, false, false, false, true, false, true}},
        {"0", {}, {false, false, false, false, false, false, false}},
        {"0", {0, 0, 0, 1, 0, 0}, {false, false, false, false, true, false, false}},
        {"0", allOn(), {false, false, false, false, true, false, true}},
        // texts that are no level get nothing that depends on the level; links follow their flag alone
        {"02", allOn(), {false, false, false, false, false, false, true}},
        {"2.0", allOn(), {false, false, false, false, false, false, true}},
        {"2.0", {}, {false, false, false, false, false, false, false}},
        {"", allOn(), {false, false, false, false, false, false, true}},
        {"3", allOn(), {false, false, false, false, false, false, true}},
        {"ADMIN", allOn(), {false, false, false, false, false, false, true}},
    };
    frmMain& m = main();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level '" << c.level << "' flags " << int(c.flags.regAdd)
                                        << int(c.flags.regEdit) << int(c.flags.regDel) << int(c.flags.roPrint)
                                        << int(c.flags.addNotes) << int(c.flags.xLinks));
        apply(c);
        EXPECT_EQ(m.Command14.enabled(), c.seen.add);
        EXPECT_EQ(m.Command19.enabled(), c.seen.add) << "copy follows add";
        EXPECT_EQ(m.Command12.enabled(), c.seen.edit);
        EXPECT_EQ(m.Command13.enabled(), c.seen.del);
        EXPECT_EQ(m.Command7.visible(), c.seen.admin);
        // The enabled state is checked while the button is visible; hiding it does not change that
        // state, so it says nothing for the other rows.
        if (c.seen.admin) {
            EXPECT_TRUE(m.Command7.enabled());
        }
        EXPECT_EQ(m.Command10.enabled(), c.seen.print);
        EXPECT_EQ(m.Command3.enabled(), c.seen.print) << "bulk print follows print";
        EXPECT_EQ(m.Picture6.visible(), c.seen.contacts);
        EXPECT_EQ(m.Picture7.visible(), c.seen.contacts);
        EXPECT_EQ(m.Picture14.visible(), c.seen.contacts);
        EXPECT_EQ(m.Command21.enabled(), c.seen.links);
        // the same for every level
        EXPECT_TRUE(m.Command5.enabled());
        EXPECT_TRUE(m.Command11.enabled());
        EXPECT_TRUE(m.Command20.enabled());
    }
}

TEST_F(StartupTest, NextAndPreviousAreAsRememberedAndAppliedTwiceGiveTheSameWindow)
{
    struct Case {
        uint8_t next, previous;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Host().strAccessLevel = QStringLiteral("1");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.next) << int(c.previous));
        AppSettings().bytNextWasEnabled = c.next;
        AppSettings().bytPrevWasEnabled = c.previous;
        ApplyAccessRights();
        // The second call must find the remembered values unchanged. Had the first call written
        // its own result back into them, the buttons could differ now.
        ApplyAccessRights();
        EXPECT_EQ(main().Command8.enabled(), c.next == 1);
        EXPECT_EQ(main().Command9.enabled(), c.previous == 1);
    }
}

TEST_F(StartupTest, AdministratorsButtonIsLeftAloneWhileTheEntryFormShows)
{
    Host().strAccessLevel = QStringLiteral("2");
    // Disabled and hidden is the opposite of what level 2 gives, so an untouched button can be
    // told from one that was set.
    main().Command7.setEnabled(false);
    main().Command7.setVisible(false);
    forms::get<frmAddEntry>().show();

    ApplyAccessRights();
    EXPECT_FALSE(main().Command7.enabled());
    EXPECT_FALSE(main().Command7.visible());

    // With the entry form hidden the same call takes effect, which shows that the form's
    // visibility held it back.
    forms::get<frmAddEntry>().hide();
    ApplyAccessRights();
    EXPECT_TRUE(main().Command7.enabled());
    EXPECT_TRUE(main().Command7.visible());

    Host().strAccessLevel = QStringLiteral("1");
    ApplyAccessRights();
    EXPECT_FALSE(main().Command7.visible());
    EXPECT_TRUE(main().Command7.enabled()) << "hiding leaves the enabled state alone";
}

TEST(AccessLevel, OnlyTheThreeLevelsReadAsALevel)
{
    struct Case {
        const char* text;
        std::optional<int> level;
        // Separate from the level: "02", "3" and "-1" are numbers without being a level, whereas
        // "ADMIN" is neither.
        bool numeric;
    };
    // Surrounding spaces are ignored, so " 2 " reads as 2, but a tab is not: "\t2" is neither a
    // level nor a number.
    const Case cases[] = {
        {"0", 0, true},     {"1", 1, true},      {"2", 2, true},         {" 2 ", 2, true},
        {"02", {}, true},   {"2.0", {}, true},   {"3", {}, true},        {"-1", {}, true},
        {"", {}, false},    {"   ", {}, false},  {"ADMIN", {}, false},   {"2x", {}, false},
        {"\t2", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AccessLevelOf(QString::fromLatin1(c.text)), c.level);
        EXPECT_EQ(AccessLevelIsNumeric(QString::fromLatin1(c.text)), c.numeric);
    }
}
