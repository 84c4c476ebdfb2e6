// The main window's company commands: who may run them, what they need shown, and the window each
// hands over to.
#include "browser_fixture.h"

#include "common/settings.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Clicks the main window's company commands and checks which of them get through to the window
// behind them. SetUp replaces each hook in CompanyCommandHooks with one that only adds a word to
// opened, so no real window comes up and the list shows what was let through, in click order. The
// rights flags in AppSettings and the user's level are set before the clicks, and opened is
// emptied just before them so that it holds nothing else.
class CompanyCommandTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")}});
        CompanyCommandNeighbours& n = CompanyCommandHooks();
        n.addCompany = [this] { opened << "add"; };
        n.copyCompany = [this] { opened << "copy"; };
        n.editCompany = [this] { opened << "edit"; };
        n.deleteCompany = [this] { opened << "delete"; };
        n.saveNotesAndRating = [this] { opened << "save notes"; };
        n.showRatingPicker = [this] { opened << "rating"; };
        n.showAttributes = [this] { opened << "attributes"; };
        n.showAssociatedCompanies = [this](bool mayEdit) { opened << (mayEdit ? "associations, editable" : "associations"); };
    }
    // Every command clicked, its button enabled first as if some other path had done so.
    void clickAll()
    {
        // This order fixes the order of the words in opened: add, copy, edit, delete, save notes,
        // associations, then rating and attributes from the two clicks after the loop.
        for (forms::CommandButton* b : {&main().Command14, &main().Command19, &main().Command12, &main().Command13,
                                        &main().Command17, &main().Command2}) {
            b->setEnabled(true);
            b->click();
        }
        main().Picture12.Click();
        main().menAttributes.click();
    }
    QStringList opened;
};

TEST_F(CompanyCommandTest, EachCommandTestsTheRightsItselfWhateverTheButtonsState)
{
    struct Case {
        const char* level;
        uint8_t flags;  // RegAdd, RegEdit, RegDel, ModRate, ConAssoc all set to this
        QStringList opened;
    };
    // Level 2 may do everything even with the flags at 0, level 1 follows the flags, and level 0
    // gains nothing from flags at 1. An empty level is not the same as level 0: it still opens the
    // rating picker. Saving notes, attributes and viewing associations are open to all the levels
    // tried here.
    const Case cases[] = {
        {"2", 0, {"add", "copy", "edit", "delete", "save notes", "associations, editable", "rating", "attributes"}},
        {"1", 1, {"add", "copy", "edit", "delete", "save notes", "associations, editable", "rating", "attributes"}},
        {"1", 0, {"save notes", "associations", "attributes"}},
        {"0", 1, {"save notes", "associations", "attributes"}},
        {"", 1, {"save notes", "associations", "rating", "attributes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level '") + c.level + "'");
        Settings& st = AppSettings();
        st.bytRegAdd = st.bytRegEdit = st.bytRegDel = st.bytModRate = st.bytConAssoc = c.flags;
        startBrowsing(QString::fromLatin1(c.level));
        opened.clear();

        clickAll();

        EXPECT_EQ(opened, c.opened);
        // The window belongs to this pass's level, so it is dropped and the next pass starts with
        // a new one.
        forms::discardAllForms();
    }
}

TEST_F(CompanyCommandTest, CommandsOnTheShownCompanyNeedOneShown)
{
    startBrowsing();
    ClearCompanyDetails();
    opened.clear();

    clickAll();

    // Of the eight commands only these two need no company. The other six do nothing, and the
    // single box shows that just the save of the notes says why.
    EXPECT_THAT(opened, ElementsAre("add", "attributes"));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "No Company");
    EXPECT_EQ(boxes.asked(0).text, "A save cannot be performed because there is no company displayed.\r\n"
                                   "A company must be selected/visible before this function can be performed.");
    EXPECT_EQ(boxes.asked(0).icon(), forms::vbCritical);
}

}  // namespace
