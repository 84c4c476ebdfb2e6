// The tree of every association: its roots and children, expand and collapse all, the jump, the text
// it copies to the clipboard, and the rows it cannot place.
#include "associations_fixture.h"

#include "associations/associations.h"
#include "associations/frmHeir.h"
#include "associations/frmRelative.h"
#include "common/settings.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tree.h"

#include <QApplication>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace t = forms::testing;

namespace {

// Passes the boxes on, noting something the moment each one is shown.
class BoxWatch : public forms::BoxService {
public:
    explicit BoxWatch(std::function<void()> note) : note_(std::move(note)) {}
    // The note runs before the box is passed on, so it sees the windows exactly as they stand when
    // the user would first see the box. The next service is called without a check, so it has to
    // be set before a box is raised.
    int msgBox(const forms::ShownBox& box) override
    {
        note_();
        return next->msgBox(box);
    }
    // Input boxes go straight through without the note; only message boxes are watched.
    QString inputBox(const forms::ShownBox& box) override { return next->inputBox(box); }
    // The service that was in place before the watch. The test stores what setBoxService returns
    // here and later uses it to put that service back.
    std::shared_ptr<forms::BoxService> next;

private:
    std::function<void()> note_;
};

class AssociationTreeTest : public AssociationsTest {
protected:
    // Opens the shown company's associations and their tree; `user` acts in the tree window.
    void openTree(std::function<void(frmHeir&)> user)
    {
        // Each handler is queued before the click that opens its window, because the window is
        // modal and the click does not return until it has closed. The tree's handler is therefore
        // queued inside the associations window's handler, just ahead of Command2. A jump closes
        // both windows, so Command5 is pressed only if the associations window is still up.
        modals.onNext<frmRelative>([this, user](frmRelative& window) {
            modals.onNext<frmHeir>(user);
            window.Command2.click();
            if (window.isLoaded() && window.visible())
                window.Command5.click();
        });
        // Both windows have come and gone by the time this returns, so tests can check values
        // their handlers captured by reference.
        ShowAssociatedCompanies(true);
    }
    // The tree as it stands: roots, and each root's children indented by two blanks.
    static QStringList nodes(forms::TreeView& tree)
    {
        // Follows the sibling links from the first node and goes one level down only, so a
        // grandchild would not be listed. Expansion plays no part: children of a collapsed root
        // are listed too.
        QStringList lines;
        for (forms::Node root = tree.node(1); !root.isNothing(); root = root.next()) {
            lines << root.text();
            for (forms::Node child = root.child(); !child.isNothing(); child = child.next())
                lines << "  " + child.text();
        }
        return lines;
    }
};

TEST_F(AssociationTreeTest, CopiesTheExpandedHierarchyByteForByte)
{
    addCompanies({{.code = QStringLiteral("N1"), .name = QStringLiteral("NORTH PUMPS")},
                  {.code = QStringLiteral("S2"), .name = QStringLiteral("SOUTH VALVES")}});
    // One association is stored as two rows, one in each direction. That is why each company
    // appears below as a child of the other.
    site.addAssociation(QStringLiteral("N1"), QStringLiteral("S2"));
    startBrowsing();
    struct Copy {
        const char* name;
        std::function<void(frmHeir&)> before;
        QString text;
    };
    const QString heading = "COMPANY ASSOCIATION LISTING" + kCrLf;
    // A blank line goes before each root, and children are written only under roots that are
    // expanded at the time of the copy. The third case opens node 2, which is the second root and
    // not the first root's child, so only SOUTH VALVES gets a child line.
    const std::vector<Copy> copies{
        {"both roots expanded", [](frmHeir& tree) { tree.Command1.click(); },
         heading + kCrLf + "o--- NORTH PUMPS" + kCrLf + "      |-- SOUTH VALVES" + kCrLf + kCrLf + "o--- SOUTH VALVES" +
             kCrLf + "      |-- NORTH PUMPS" + kCrLf},
        {"nothing expanded", [](frmHeir&) {},
         heading + kCrLf + "o--- NORTH PUMPS" + kCrLf + kCrLf + "o--- SOUTH VALVES" + kCrLf},
        {"one root expanded by the user", [](frmHeir& tree) { t::clickExpander(tree.tv1, tree.tv1.node(2)); },
         heading + kCrLf + "o--- NORTH PUMPS" + kCrLf + kCrLf + "o--- SOUTH VALVES" + kCrLf + "      |-- NORTH PUMPS" +
             kCrLf},
        {"expanded, then collapsed again", [](frmHeir& tree) { tree.Command1.click(); tree.Command2.click(); },
         heading + kCrLf + "o--- NORTH PUMPS" + kCrLf + kCrLf + "o--- SOUTH VALVES" + kCrLf},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.name);
        // The box count is checked as exactly one per case, so boxes from the case before must be
        // dropped first.
        boxes.clear();
        openTree([&](frmHeir& tree) {
            copy.before(tree);
            tree.Command4.click();
            // Label2 must be hidden again once the copy is done and the success box has been
            // answered.
            EXPECT_FALSE(tree.Label2.visible());
            tree.Command15.click();
        });
        EXPECT_EQ(clipboard.text(), copy.text);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.asked(0).title, "Success");
        EXPECT_EQ(boxes.asked(0).text, "Hierarchy structure has been copied to your clipboard.");
        EXPECT_EQ(boxes.asked(0).icon(), forms::vbInformation);
    }
    EXPECT_EQ(modals.leftOpen(), 0);

    // With confirmations bypassed, the copy raises no success box at all. The bulk deletion's
    // success box, by contrast, ignores this setting.
    AppSettings().blnBypassConfirm = true;
    boxes.clear();
    openTree([&](frmHeir& tree) { tree.Command4.click(); });
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AssociationTreeTest, EveryCompanyIsARootAndChildrenFollowTheirCodesAsText)
{
    addCompanies({{.code = QStringLiteral("P1"), .name = QStringLiteral("PARENT")},
                  {.code = QStringLiteral("9"), .name = QStringLiteral("ALPHA")},
                  {.code = QStringLiteral("10"), .name = QStringLiteral("ZULU"), .category = QStringLiteral("INACTIVE")},
                  {.code = QStringLiteral("L1"), .name = QStringLiteral("LONER")}});
    site.addAssociation(QStringLiteral("P1"), QStringLiteral("9"));
    site.addAssociation(QStringLiteral("P1"), QStringLiteral("10"));
    // codes compare as the database compares them: without regard to case
    exec(QStringLiteral("Insert into Relatives (Parent, Child) values ('l1', 'p1')"));
    // The row just inserted runs one way only. LONER therefore gets PARENT as a child, while
    // PARENT gets no LONER, unlike the associations added through the site helper.
    startBrowsing();
    chooseCompany(QStringLiteral("PARENT"));
    QStringList shown;
    bool collapsed = true;

    openTree([&](frmHeir& tree) {
        shown = nodes(tree.tv1);
        // The node count takes in children as well as roots, so a single expanded node anywhere
        // clears the flag.
        for (int i = 1; i <= tree.tv1.nodeCount(); ++i)
            collapsed = collapsed && !tree.tv1.node(i).expanded();
        // Every row found its place, so the note about entries left out stays hidden.
        EXPECT_FALSE(tree.Label3.visible());
        EXPECT_EQ(tree.caption(), "Association Listing");
        tree.Command15.click();
    });

    // Roots are in name order, and the inactive ZULU is among them. Children are in code order
    // compared as text: "10" sorts before "9", so ZULU comes ahead of ALPHA under PARENT. Sorting
    // by number or by name would swap the two.
    EXPECT_THAT(shown, ElementsAre("ALPHA", "  PARENT", "LONER", "  PARENT", "PARENT", "  ZULU", "  ALPHA", "ZULU", "  PARENT"));
    EXPECT_TRUE(collapsed);
}

TEST_F(AssociationTreeTest, RowsItCannotPlaceAreLeftOutAndCountedInsteadOfKeepingTheTreeShut)
{
    // T2's name differs from T1's only in case and a trailing blank, which is enough to count as
    // the same name. Only one of the two can be a root.
    addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")},
                  {.code = QStringLiteral("T1"), .name = QStringLiteral("TWIN")},
                  {.code = QStringLiteral("T2"), .name = QStringLiteral("twin ")}});
    site.addAssociation(QStringLiteral("A1"), QStringLiteral("Z9"));  // Z9 is no company: two rows
    exec(QStringLiteral("Insert into Relatives (Parent, Child) values ('A1', '')"));
    exec(QStringLiteral("Insert into Relatives (Parent, Child) values ('', 'A1')"));  // an empty Parent: ignored
    site.addAssociation(QStringLiteral("T2"), QStringLiteral("A1"));
    startBrowsing();
    chooseCompany(QStringLiteral("ACME"));
    QStringList shown;
    QString note;

    openTree([&](frmHeir& tree) {
        shown = nodes(tree.tv1);
        // The caption is taken only while the label is visible, so a note that was filled in but
        // never shown would fail the check.
        note = tree.Label3.visible() ? tree.Label3.caption() : QString();
        tree.Command15.click();
    });

    // the second TWIN has no root of its own; its association shows under the first
    EXPECT_THAT(shown, ElementsAre("ACME", "  TWIN", "TWIN", "  ACME"));
    // The four are the two rows that link A1 and Z9, the row with an empty Child, and the second
    // TWIN that got no root. The row with an empty Parent is not counted.
    EXPECT_EQ(note, "4 entries could not be placed in the tree (missing companies or repeated names).");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AssociationTreeTest, JumpingShowsTheSelectedNodesCompanyAndClosesBothWindows)
{
    addCompanies({{.code = QStringLiteral("N1"), .name = QStringLiteral("NORTH PUMPS"), .category = QStringLiteral("PUMPS")},
                  {.code = QStringLiteral("S2"), .name = QStringLiteral("SOUTH VALVES"), .category = QStringLiteral("VALVES")}});
    site.addAssociation(QStringLiteral("N1"), QStringLiteral("S2"));
    startBrowsing();
    struct Jump {
        const char* name;
        bool collapseAfterwards;
        const char* shown;
    };
    const Jump jumps[] = {
        {"from a child: the associated company, not the root", false, "SOUTH VALVES"},
        // collapsing a root over the selected child selects the root
        {"from a child, all collapsed afterwards: the root", true, "NORTH PUMPS"},
    };
    for (const Jump& jump : jumps) {
        SCOPED_TRACE(jump.name);
        // Each pass starts from a narrowed list again, otherwise the second would begin on the
        // full list the first left behind. SOUTH VALVES is not in PUMPS, so the jump has to widen
        // the list before it can show that company.
        chooseCategory(QStringLiteral("PUMPS"));

        openTree([&](frmHeir& tree) {
            // The roots are opened first so that the child's row is on view when it is clicked.
            tree.Command1.click();
            t::clickNode(tree.tv1, tree.tv1.node(1).child());
            if (jump.collapseAfterwards)
                tree.Command2.click();
            tree.Command3.click();
        });

        // The jump alone must unload both windows. The helper then finds the associations window
        // gone and skips its own closing click.
        EXPECT_FALSE(forms::isLoaded<frmHeir>());
        EXPECT_FALSE(forms::isLoaded<frmRelative>());
        EXPECT_EQ(main().Combo1.text(), kAll);
        EXPECT_EQ(main().Label2.caption(), jump.shown);
        EXPECT_TRUE(main().Picture2.visible());
        EXPECT_TRUE(main().Combo1.visible());
        EXPECT_TRUE(main().Combo2.visible());
        EXPECT_EQ(modals.leftOpen(), 0);
    }
}

TEST_F(AssociationTreeTest, TheTreeTakesTheFocusWithTheFirstCompanySelectedAndAJumpWithNoneSelectedOnlyResetsTheCategory)
{
    addCompanies({{.code = QStringLiteral("N1"), .name = QStringLiteral("NORTH PUMPS"), .category = QStringLiteral("PUMPS")},
                  {.code = QStringLiteral("S2"), .name = QStringLiteral("SOUTH VALVES"), .category = QStringLiteral("VALVES")}});
    startBrowsing();
    // Under VALVES the first company would be SOUTH VALVES. Seeing NORTH PUMPS at the end
    // therefore proves that the category was reset.
    chooseCategory(QStringLiteral("VALVES"));
    QString selectedAtOpening;

    openTree([&](frmHeir& tree) {
        QApplication::processEvents();  // the window takes the focus
        selectedAtOpening = tree.tv1.selectedItem().text();
        // An empty node clears the selection, which leaves the jump without a company to look up.
        tree.tv1.setSelectedItem(forms::Node());
        tree.Command3.click();
    });

    EXPECT_EQ(selectedAtOpening, "NORTH PUMPS");
    EXPECT_EQ(main().Combo1.text(), kAll);
    EXPECT_EQ(main().Label2.caption(), "NORTH PUMPS");  // the first company of the whole list
    EXPECT_FALSE(forms::isLoaded<frmHeir>());
    EXPECT_FALSE(forms::isLoaded<frmRelative>());
}

TEST_F(AssociationTreeTest, AFailedBuildReportsPL350AndLeavesTheAssociationsWindowOpen)
{
    addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME")}});
    startBrowsing();
    bool stillOpen = false;

    // Starts as true so that the test also fails if no box is ever raised and the note never runs.
    bool noticeUpWithTheBox = true;
    // The helper is not used here because it queues a handler for the tree window, and in this
    // test that window must never open.
    modals.onNext<frmRelative>([&](frmRelative& window) {
        // the wait notice is down before the box goes up
        auto watch = std::make_shared<BoxWatch>([&] { noticeUpWithTheBox = window.Label2.visible() || window.Picture3.visible(); });
        // Installing the watch returns the service it replaces, so the recording of boxes carries
        // on behind it.
        watch->next = forms::setBoxService(watch);
        // The database is missing only while the tree is being built. The associations window was
        // already open by then, so the failure belongs to the tree alone.
        removeContactDatabase();
        window.Command2.click();
        restoreContactDatabase();
        // The watch holds references to this window and to locals of the test, so it is taken out
        // before the handler ends.
        forms::setBoxService(watch->next);
        stillOpen = window.isLoaded() && window.visible();
        EXPECT_FALSE(window.Label2.visible());
        window.Command5.click();
    });
    ShowAssociatedCompanies(true);

    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(noticeUpWithTheBox);
    // The tree window was never shown, not even briefly, and the associations window was not
    // opened a second time.
    EXPECT_THAT(modals.shown(), ElementsAre("frmRelative"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "PL350 : Retrieval Error");
    EXPECT_TRUE(boxes.asked(0).text.startsWith("Could not retrieve data from database." + kCrLf + "("));
    EXPECT_THAT(hostLog(), ElementsAre("ERROR: PL350 : Retrieval Error (Pellorin)"));
}

}  // namespace
