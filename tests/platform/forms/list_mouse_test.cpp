// The list box's mouse: only the left button selects and takes the focus; every button raises
// MouseDown and MouseUp.
#include "probe_forms.h"
#include "platform/forms/testing.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

using namespace forms;
namespace t = forms::testing;

namespace {

// Adds the mouse, double-click and focus events of List1 to the log that frmProbe already fills
// with clicks, so their order can be compared in one list. Each test starts with the window shown,
// the focus in Text1 and an empty log.
class ListMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.List1.MouseDown.connect([this](int button, int shift, float, float) {
            f.log << QStringLiteral("List1_MouseDown %1 %2").arg(button).arg(shift);
        });
        f.List1.MouseUp.connect([this](int button, int shift, float, float) {
            f.log << QStringLiteral("List1_MouseUp %1 %2").arg(button).arg(shift);
        });
        f.List1.DblClick.connect([this] { f.log << QStringLiteral("List1_DblClick"); });
        f.List1.GotFocus.connect([this] { f.log << QStringLiteral("List1_GotFocus"); });
        f.show();
        QApplication::processEvents();  // the window becomes the active one, so focus can move
        f.Text1.setFocus();
        // Cleared last, because showing the window and moving the focus may themselves write
        // entries.
        f.log.clear();
    }
    void TearDown() override { f.unload(); }
    // An item view takes its mouse events on the viewport, not on the outer widget, and visualRect
    // gives positions in the viewport's coordinates. Clicks therefore go there, at points from
    // row().
    QWidget* viewport() const { return static_cast<QListView*>(f.List1.widget())->viewport(); }
    QPoint row(int index) const
    {
        auto* list = static_cast<QListView*>(f.List1.widget());
        return list->visualRect(list->model()->index(index, 0)).center();
    }

    frmProbe f;
};

TEST_F(ListMouse, TheLeftButtonSelectsBetweenMouseDownAndMouseUp)
{
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, row(1));
    EXPECT_EQ(f.List1.listIndex(), 1);
    // The focus arrives before MouseDown, and Click falls between the two mouse events, so a
    // handler for MouseUp already sees the new entry. The 1 is the left button and the 0 means no
    // modifier key.
    EXPECT_EQ(f.log, (QStringList{"List1_GotFocus", "List1_MouseDown 1 0", "List1_Click 1", "List1_MouseUp 1 0"}));
    EXPECT_TRUE(f.List1.hasFocus());
}

// A button in Qt's terms for sending the click, the number the handlers are expected to receive
// for it, and the selection mode to try it in.
struct OtherButton {
    const char* name;
    Qt::MouseButton button;
    int vbButton;
    int multiSelect;
};
void PrintTo(const OtherButton& c, std::ostream* os) { *os << c.name; }

// Joins the parameter to the existing fixture, so the same SetUp and TearDown serve the
// parameterised tests too.
class ListOtherButtons : public ListMouse, public ::testing::WithParamInterface<OtherButton> {};

TEST_P(ListOtherButtons, LeaveTheSelectionAndTheFocusAndRaiseNoClick)
{
    const OtherButton& c = GetParam();
    f.List1.setMultiSelect(c.multiSelect);
    // A left click first makes row 1 the selection, which gives the other button something it
    // could wrongly change. The click also takes the focus, so that is returned to Text1 before
    // the log is cleared.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, row(1));
    f.Text1.setFocus();
    f.log.clear();
    const QString down = QStringLiteral("List1_MouseDown %1 0").arg(c.vbButton);
    const QString up = QStringLiteral("List1_MouseUp %1 0").arg(c.vbButton);

    QTest::mouseClick(viewport(), c.button, {}, row(2));  // another entry
    QTest::mouseClick(viewport(), c.button, {}, row(1));  // the selected entry
    EXPECT_EQ(f.log, (QStringList{down, up, down, up}));
    f.log.clear();
    QTest::mouseDClick(viewport(), c.button, {}, row(0));
    EXPECT_FALSE(f.log.contains(QStringLiteral("List1_DblClick")));
    // The filter matches parts of entries, so any "List1_Click" with any index would be found;
    // "List1_DblClick" doesn't contain that text and is checked separately above.
    EXPECT_FALSE(f.log.filter(QStringLiteral("List1_Click")).size());

    // Checked after all the clicks, on the selected row and on others: neither the current entry
    // nor the selection count may have moved, and the focus must still be in Text1.
    EXPECT_EQ(f.List1.listIndex(), 1);
    EXPECT_TRUE(f.List1.selected(1));
    EXPECT_EQ(f.List1.selCount(), 1);
    EXPECT_TRUE(f.Text1.hasFocus());
}

// The third row repeats the right button with extended selection, where more than one entry could
// be selected and selCount could grow.
const OtherButton kOtherButtons[] = {
    {"Right", Qt::RightButton, vbRightButton, vbMultiSelectNone},
    {"Middle", Qt::MiddleButton, vbMiddleButton, vbMultiSelectNone},
    {"RightExtended", Qt::RightButton, vbRightButton, vbMultiSelectExtended},
};

INSTANTIATE_TEST_SUITE_P(Forms, ListOtherButtons, ::testing::ValuesIn(kOtherButtons),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListMouse, TheRightButtonLeavesCheckMarksAlone)
{
    f.List2.ItemCheck.connect([this](int item) { f.log << QStringLiteral("List2_ItemCheck %1").arg(item); });
    auto* list = static_cast<QListView*>(f.List2.widget());
    // A point 8 pixels in from the row's corner, so the click is aimed at the check box and not at
    // the text in the middle of the row.
    const QPoint box = list->visualRect(list->model()->index(0, 0)).topLeft() + QPoint(8, 8);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, box);
    EXPECT_FALSE(f.List2.selected(0));
    EXPECT_EQ(f.List2.listIndex(), -1);
    EXPECT_TRUE(f.log.filter(QStringLiteral("List2")).isEmpty());
}

}  // namespace
