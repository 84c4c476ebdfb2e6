// The tree view with its image list: keys, roots and children, the navigation between nodes, the
// expanded state from code and from the user, selection and NodeClick, and VB's errors.
#include "platform/forms/forms.h"
#include "platform/forms/testing.h"
#include "platform/forms/tree.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QImage>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

using namespace forms;
namespace t = forms::testing;

namespace {

// Every pixel has the same colour, so a test can recognise the picture by reading one of them.
Picture swatch(const QColor& colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    return Picture::fromImage(image);
}

// The form under test: a tree with a two-picture image list, which writes each NodeClick into a
// log. Tests compare the whole log, so an event too many fails as surely as a missing one.
class frmTree : public Form {
public:
    frmTree()
    {
        move(0, 0, 6000, 6000);
        tv1.move(120, 120, 5000, 5000);
        // Images are numbered from 1 in the order they are added: red is 1, which the fixture
        // gives its roots, and blue is 2, which it gives the children.
        ImageList1.add(swatch(Qt::red));
        ImageList1.add(swatch(Qt::blue));
        tv1.setImageList(&ImageList1);
        tv1.NodeClick.connect([this](Node node) { log << "NodeClick " + node.text(); });
    }
    // Declared before the tree because the tree is handed a pointer to it: members are destroyed
    // in reverse order, so the list outlives the tree.
    ImageList ImageList1{this};
    TreeView tv1{this};
    QStringList log;
};

// Returns the number of the runtime error the call raises, or 0 if it raises none. Exceptions of
// another type pass through and fail the test.
long errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// The cast is unchecked and relies on the tree's widget being a QTreeView; it gives the tests
// access to what is really displayed.
QTreeView& viewOf(TreeView& tree) { return *static_cast<QTreeView*>(tree.widget()); }

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The form has to be shown and its events processed before a test sends clicks, keys or
        // focus to the tree.
        f.show();
        QApplication::processEvents();
    }
    void TearDown() override { f.unload(); }

    // NORTH (with SOUTH and WEST under it), SOUTH (with NORTH), EAST (no children).
    void addFixture()
    {
        // Indexes follow the order of these calls: the roots get 1 to 3, then SOUTH under NORTH is
        // 4, NORTH under SOUTH is 5 and WEST is 6. The children have no key, and two texts occur
        // at both levels, so tests tell such nodes apart by index or parent.
        f.tv1.addNode({}, 0, "XNORTH", "NORTH", 1);
        f.tv1.addNode({}, 0, "XSOUTH", "SOUTH", 1);
        f.tv1.addNode({}, 0, "XEAST", "EAST", 1);
        f.tv1.addNode("XNORTH", tvwChild, {}, "SOUTH", 2);
        f.tv1.addNode("XSOUTH", tvwChild, {}, "NORTH", 2);
        f.tv1.addNode("XNORTH", tvwChild, {}, "WEST", 2);
    }
    // What the view shows, one line per row in sight, children indented.
    QStringList shown()
    {
        // The rows are read from the Qt view and not from the nodes, so the view is brought up to
        // date first.
        f.tv1.syncView();
        QStringList lines;
        QTreeView& view = viewOf(f.tv1);
        // indexBelow steps to the next row in sight, so children of a collapsed node are left out.
        // An empty tree has no valid first index and yields an empty list.
        for (QModelIndex i = view.model()->index(0, 0); i.isValid(); i = view.indexBelow(i))
            lines << QString(i.parent().isValid() ? QStringLiteral("  ") : QString()) + i.data().toString();
        return lines;
    }

    frmTree f;
};

TEST_F(TreeTest, RootsAndChildrenKeepTheOrderTheyWereAddedIn)
{
    addFixture();

    ASSERT_EQ(f.tv1.nodeCount(), 6);
    const Node north = f.tv1.node(QStringLiteral("XNORTH"));
    EXPECT_EQ(north.index(), 1);
    EXPECT_EQ(north.text(), "NORTH");
    EXPECT_EQ(north.key(), "XNORTH");
    EXPECT_EQ(north.image(), 1);
    EXPECT_EQ(north.children(), 2);
    EXPECT_TRUE(north.parent().isNothing());
    const Node first = north.child();
    EXPECT_EQ(first.text(), "SOUTH");
    EXPECT_EQ(first.key(), "");
    EXPECT_EQ(first.image(), 2);
    // Indexes run through the whole tree and not per parent: three roots were added before this
    // child, so it is number 4.
    EXPECT_EQ(first.index(), 4);
    EXPECT_TRUE(first.parent() == north);
    EXPECT_EQ(first.next().text(), "WEST");
    EXPECT_TRUE(first.next().next().isNothing());
    EXPECT_EQ(north.next().text(), "SOUTH");
    EXPECT_TRUE(f.tv1.node(3).next().isNothing());
    EXPECT_TRUE(f.tv1.node(3).child().isNothing());
    EXPECT_EQ(f.tv1.node(6).text(), "WEST");
    // all collapsed: only the roots are in sight
    EXPECT_EQ(shown(), (QStringList{"NORTH", "SOUTH", "EAST"}));
}

TEST_F(TreeTest, ChildrenAddedWhileTheNodesGrowKeepTheirPlaces)
{
    // The tree's storage grows again and again as nodes come: each child must still know its place.
    f.tv1.addNode({}, 0, "XROOT", "ROOT", 1);
    QStringList expected;
    // Two of every three nodes go to the end and the third goes right behind C0. After five steps
    // the order is C0, C4, C1, C2, C3, since C4 pushes in before the C1 that was placed the same
    // way.
    for (int i = 0; i < 40; ++i) {
        const QString text = QStringLiteral("C%1").arg(i);
        const QString key = QLatin1Char('X') + text;
        if (i % 3 != 1) {  // last under the root
            f.tv1.addNode("XROOT", tvwChild, key, text, 2);
            expected.append(text);
        } else {           // right after the first child, before all the others
            const QString before = QStringLiteral("C0");
            f.tv1.addNode(QLatin1Char('X') + before, tvwNext, key, text, 2);
            expected.insert(expected.indexOf(before) + 1, text);
        }
    }

    QStringList walked;
    // The size limit ends the walk if the links ever form a loop. It then stops at 41 names, which
    // cannot equal the 40 expected.
    for (Node n = f.tv1.node(QStringLiteral("XROOT")).child(); !n.isNothing() && walked.size() <= 40; n = n.next())
        walked << n.text();
    EXPECT_EQ(walked, expected);
    f.tv1.node(1).setExpanded(true);
    // The first row is ROOT itself and is dropped; trimming then removes the indentation of the
    // children.
    QStringList inSight = shown().mid(1);
    for (QString& line : inSight)
        line = line.trimmed();
    EXPECT_EQ(inSight, expected);
}

TEST_F(TreeTest, ANodeIsPlacedBesideItsRelativeAsTheRelationshipSays)
{
    addFixture();

    // The relative sets the level as well as the place: tvwFirst and tvwLast mean the first and
    // last among its siblings, not below it. So FIRST, added relative to EAST, ends up ahead of
    // NORTH.
    f.tv1.addNode("XSOUTH", tvwNext, "XAFTER", "AFTER SOUTH", 1);
    f.tv1.addNode("XSOUTH", tvwPrevious, "XBEFORE", "BEFORE SOUTH", 1);
    f.tv1.addNode("XEAST", tvwFirst, "XFIRST", "FIRST", 1);
    f.tv1.addNode("XNORTH", tvwLast, "XLAST", "LAST", 1);
    f.tv1.node(1).setExpanded(true);
    const Node west = f.tv1.node(6);
    f.tv1.setSelectedItem(west);

    EXPECT_EQ(shown(), (QStringList{"FIRST", "NORTH", "  SOUTH", "  WEST", "BEFORE SOUTH", "SOUTH", "AFTER SOUTH", "EAST",
                                    "LAST"}));
    EXPECT_EQ(f.tv1.node(QStringLiteral("XBEFORE")).next().text(), "SOUTH");
    EXPECT_EQ(f.tv1.node(QStringLiteral("XAFTER")).index(), 7);  // indexes keep the order of adding
    EXPECT_TRUE(f.tv1.node(QStringLiteral("XFIRST")).parent().isNothing());
    EXPECT_TRUE(f.tv1.selectedItem() == west);
}

TEST_F(TreeTest, RefusesWhatTheNodesCollectionRefusesWithVbErrors)
{
    addFixture();
    // Taken while the node exists; the last case reads it after the nodes are cleared.
    const Node kept = f.tv1.node(1);
    struct Case {
        const char* name;
        std::function<void()> call;
        long error;
    };
    // The order matters: the clearing case comes last because the others need the fixture's six
    // nodes. Index 7 is one past the last node and image 3 one past the last picture.
    const Case cases[] = {
        {"a key already used", [&] { f.tv1.addNode({}, 0, "XEAST", "EAST AGAIN", 1); }, 35602},
        {"a relative no node has", [&] { f.tv1.addNode("XNONE", tvwChild, {}, "LOST", 2); }, 35601},
        {"a relationship there is none of", [&] { f.tv1.addNode("XEAST", 7, {}, "ODD", 1); }, 5},
        {"an image the list lacks", [&] { f.tv1.addNode({}, 0, "XBIG", "BIG", 3); }, 35600},
        {"an index past the last node", [&] { (void)f.tv1.node(7); }, 35600},
        {"a key no node has", [&] { (void)f.tv1.node(QStringLiteral("XNONE")); }, 35601},
        {"a property of Nothing", [&] { (void)f.tv1.selectedItem().text(); }, 91},
        {"a node after the nodes were cleared", [&] { f.tv1.clearNodes(); (void)kept.text(); }, 35605},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.call), c.error);
    }
    EXPECT_EQ(f.tv1.nodeCount(), 0);
    // Without an image list even picture 1 is refused, with a different error than for a number
    // past the end of a list. Picture 0 means none and is accepted.
    f.tv1.setImageList(nullptr);
    EXPECT_EQ(errorOf([&] { f.tv1.addNode({}, 0, "XPIC", "PIC", 1); }), 35613);
    EXPECT_EQ(errorOf([&] { f.tv1.addNode({}, 0, "XPLAIN", "PLAIN", 0); }), 0);
}

TEST_F(TreeTest, ExpandedFromCodeShowsTheChildrenAndANodeWithoutChildrenStaysCollapsed)
{
    addFixture();

    f.tv1.node(1).setExpanded(true);
    // EAST has no children, so asking it to expand raises no error and leaves it collapsed.
    f.tv1.node(3).setExpanded(true);

    EXPECT_TRUE(f.tv1.node(1).expanded());
    EXPECT_FALSE(f.tv1.node(3).expanded());
    EXPECT_FALSE(f.tv1.node(2).expanded());
    EXPECT_EQ(shown(), (QStringList{"NORTH", "  SOUTH", "  WEST", "SOUTH", "EAST"}));

    f.tv1.node(1).setExpanded(false);
    EXPECT_EQ(shown(), (QStringList{"NORTH", "SOUTH", "EAST"}));
}

TEST_F(TreeTest, TheUsersExpandButtonChangesWhatExpandedReads)
{
    addFixture();

    // This goes through the button in the view as a user would, so it checks that the node learns
    // of a change made there.
    t::clickExpander(f.tv1, f.tv1.node(2));
    EXPECT_TRUE(f.tv1.node(2).expanded());
    EXPECT_EQ(shown(), (QStringList{"NORTH", "SOUTH", "  NORTH", "EAST"}));

    t::clickExpander(f.tv1, f.tv1.node(2));
    EXPECT_FALSE(f.tv1.node(2).expanded());
}

TEST_F(TreeTest, EveryNodeExpandedWhileTheTreeIsHiddenIsShownOnceItIsVisibleAgain)
{
    // Every fifth root gets a child, which makes 100000 roots and 20000 children. Row 99995 is the
    // last root with one, so the checks below cover both ends of the tree.
    for (int i = 0; i < 100000; ++i) {
        const QString name = QStringLiteral("COMPANY %1").arg(i, 6, 10, QLatin1Char('0'));
        f.tv1.addNode({}, 0, "X" + name, name, 1);
        if (i % 5 == 0)
            f.tv1.addNode("X" + name, tvwChild, {}, QStringLiteral("CHILD OF %1").arg(i), 2);
    }
    // The tree is hidden before anything is expanded, so the view has to take over all these
    // states when it is shown again.
    f.tv1.setVisible(false);
    for (int i = 1; i <= f.tv1.nodeCount(); ++i)
        f.tv1.node(i).setExpanded(true);
    f.tv1.setVisible(true);
    QApplication::processEvents();

    QTreeView& view = viewOf(f.tv1);
    EXPECT_EQ(view.model()->rowCount(), 100000);
    EXPECT_TRUE(view.isExpanded(view.model()->index(0, 0)));
    EXPECT_TRUE(view.isExpanded(view.model()->index(99995, 0)));
    EXPECT_FALSE(view.isExpanded(view.model()->index(1, 0)));  // it has no children
    EXPECT_EQ(view.model()->index(0, 0, view.model()->index(99995, 0)).data().toString(), "CHILD OF 99995");
}

TEST_F(TreeTest, AClickSelectsTheNodeAndRaisesNodeClickEvenOnTheSelectedOne)
{
    addFixture();
    f.tv1.node(1).setExpanded(true);
    EXPECT_TRUE(f.tv1.selectedItem().isNothing());

    // The second click lands on the node already selected, so the selection does not change, yet a
    // second NodeClick is expected in the log.
    t::clickNode(f.tv1, f.tv1.node(6));
    t::clickNode(f.tv1, f.tv1.node(6));
    t::click(f.tv1, vbRightButton, 10, 10);  // the right button raises no NodeClick

    EXPECT_EQ(f.tv1.selectedItem().text(), "WEST");
    EXPECT_TRUE(f.tv1.selectedItem().parent() == f.tv1.node(1));
    EXPECT_EQ(f.log, (QStringList{"NodeClick WEST", "NodeClick WEST"}));
}

TEST_F(TreeTest, TheArrowKeysMoveTheSelectionAndRaiseNodeClick)
{
    addFixture();
    t::clickNode(f.tv1, f.tv1.node(2));
    // The click that set the starting point raised an event of its own; it is dropped so that only
    // the key's event remains.
    f.log.clear();

    t::pressKey(f.tv1, vbKeyDown);

    // SOUTH is collapsed, so the row below it is EAST and not its hidden child NORTH.
    EXPECT_EQ(f.tv1.selectedItem().text(), "EAST");
    EXPECT_EQ(f.log, (QStringList{"NodeClick EAST"}));
}

TEST_F(TreeTest, SelectionFromCodeIsShownAndClearingTheNodesLeavesNothingSelected)
{
    addFixture();
    f.tv1.setSelectedItem(f.tv1.node(3));

    f.tv1.syncView();
    // value(0) gives an invalid index when nothing is selected, so a missing selection shows up as
    // a failed comparison and not as a read past the end.
    EXPECT_EQ(viewOf(f.tv1).selectionModel()->selectedIndexes().value(0).data().toString(), "EAST");
    EXPECT_TRUE(f.log.isEmpty());

    f.tv1.clearNodes();
    EXPECT_TRUE(f.tv1.selectedItem().isNothing());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(TreeTest, CollapsingANodeOverTheSelectedOneSelectsItWithoutANodeClick)
{
    struct Case {
        const char* name;
        std::function<void()> collapse;
    };
    const Case cases[] = {
        {"from code", [this] { f.tv1.node(1).setExpanded(false); }},
        {"by the user's button", [this] { t::clickExpander(f.tv1, f.tv1.node(1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture uses the same keys each round, and adding a key twice is an error, so the
        // nodes of the round before are removed first.
        f.tv1.clearNodes();
        addFixture();
        f.tv1.node(1).setExpanded(true);
        f.tv1.node(2).setExpanded(true);
        t::clickNode(f.tv1, f.tv1.node(6));  // WEST, under NORTH
        f.log.clear();

        c.collapse();
        f.tv1.node(2).setExpanded(false);  // nothing selected under SOUTH: the selection stays

        EXPECT_FALSE(f.tv1.node(1).expanded());
        EXPECT_EQ(f.tv1.selectedItem().text(), "NORTH");
        // NORTH is also the text of a child under SOUTH; having no parent proves that the selected
        // one is the root.
        EXPECT_TRUE(f.tv1.selectedItem().parent().isNothing());
        f.tv1.syncView();
        EXPECT_EQ(viewOf(f.tv1).selectionModel()->selectedIndexes().value(0).data().toString(), "NORTH");
        EXPECT_TRUE(f.log.isEmpty());
    }
}

TEST_F(TreeTest, TakingTheFocusWithNothingSelectedSelectsTheFirstNodeInSight)
{
    addFixture();
    // The form takes the focus first, so that the tree really gains it afterwards.
    f.setFocus();
    QApplication::processEvents();
    f.tv1.setFocus();
    QApplication::processEvents();

    EXPECT_EQ(f.tv1.selectedItem().text(), "NORTH");
    EXPECT_TRUE(f.tv1.selectedItem().parent().isNothing());
    EXPECT_TRUE(f.log.isEmpty());

    // with a node selected, the focus leaves it as it is
    t::clickNode(f.tv1, f.tv1.node(3));
    f.setFocus();
    QApplication::processEvents();
    f.tv1.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.tv1.selectedItem().text(), "EAST");
}

TEST_F(TreeTest, SelectingANodeFromCodeBringsItIntoSight)
{
    addFixture();

    f.tv1.setSelectedItem(f.tv1.node(5));  // NORTH, under the collapsed SOUTH

    // Only the parent of the selected node is opened; NORTH, which is not above it, stays
    // collapsed.
    EXPECT_TRUE(f.tv1.node(2).expanded());
    EXPECT_FALSE(f.tv1.node(1).expanded());
    EXPECT_EQ(shown(), (QStringList{"NORTH", "SOUTH", "  NORTH", "EAST"}));
    EXPECT_TRUE(f.log.isEmpty());
}

TEST_F(TreeTest, EachNodeShowsItsPictureFromTheImageList)
{
    addFixture();
    f.tv1.node(1).setExpanded(true);
    f.tv1.syncView();

    QAbstractItemModel& model = *viewOf(f.tv1).model();
    const QImage root = model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
    const QImage child = model.index(0, 0, model.index(0, 0)).data(Qt::DecorationRole).value<QPixmap>().toImage();
    // The root was added with image 1 and its child with image 2, so the colours show that image
    // numbers map to pictures counting from 1.
    EXPECT_EQ(root.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(child.pixelColor(8, 8), QColor(Qt::blue));
}

}  // namespace

namespace {

// An unloaded tree has no nodes: they are freed with the unload, not when the spent instance is
// destroyed later, so a tree window opened and closed again and again does not pile them up.
TEST(TreeUnload, FreesTheNodesAtOnce)
{
    // The form is local and stays alive past the unload, so an empty tree afterwards shows that
    // unload freed the nodes and not the destructor.
    frmTree f;
    f.load();
    for (int i = 0; i < 1000; ++i)
        f.tv1.addNode({}, 0, QStringLiteral("X%1").arg(i), QStringLiteral("NODE %1").arg(i), 1);
    const Node kept = f.tv1.node(QStringLiteral("X7"));
    ASSERT_EQ(kept.text(), "NODE 7");

    f.unload();

    EXPECT_EQ(f.tv1.nodeCount(), 0);
    // A node kept from before the unload is still a valid object to ask, but it answers with the
    // same error as one whose tree was cleared.
    EXPECT_EQ(errorOf([&] { (void)kept.text(); }), 35605);
}

}  // namespace
