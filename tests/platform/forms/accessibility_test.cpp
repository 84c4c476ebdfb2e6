// What assistive technology sees of a window: each control's name, role, description and object
// name, found by walking the window's accessible tree; and the popup menu's separator.
#include "probe_forms.h"
#include "platform/forms/testing.h"

#include <QAccessible>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <gtest/gtest.h>
#include <map>

using namespace forms;
namespace t = forms::testing;

namespace {

class frmSpoken : public Form {
public:
    frmSpoken()
    {
        FORMS_NAME_CONTROLS(Label1, Label2, Command1, Command2, Command3, Check1, Option1, Frame1, Text1, Text2,
                            Combo1, List1, Picture1, Image1, HScroll1, Shape1, menPopup, menOne, menBar);
        setCaption("Spoken Window");
        Label1.setCaption("Category:");
        Label1.setToolTipText("Narrow the list by category.");
        Label2.setCaption("A&B Supplies");  // a label shows "&" as it is
        Command1.setCaption("&Save");
        Command1.setToolTipText("Saves the entry.");
        Command2.setStyle(vbButtonGraphical);
        Command2.setPicture(face());
        Command2.setToolTipText("Click here to EXIT.");
        Command3.setStyle(vbButtonGraphical);
        Command3.setPicture(face());
        Command3.setCaption("&&Co &Print");
        Check1.setCaption("&Keep form visible after saving.");
        Option1.setCaption("Tom && Jerry");
        Frame1.setCaption("&Group");
        Text1.setText("typed text");
        Text1.setToolTipText("Notes");
        Text2.setMultiLine(true);
        Text2.setToolTipText("More notes");
        Combo1.setToolTipText("Choose a company.");
        List1.setToolTipText("List of associated contacts.");
        Picture1.setToolTipText("Click to ADD a new contact.");
        Image1.setToolTipText("Click to view image at normal size.");
        menPopup.setCaption("Main");
        menPopup.setVisible(false);
        menOne.setCaption("One");
        menBar.setCaption("-");
        menTwo.setCaption("Two");
    }
    static Picture face()
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return pixmap;
    }
    Label Label1{this};
    Label Label2{this};
    CommandButton Command1{this};
    CommandButton Command2{this};
    CommandButton Command3{this};
    CheckBox Check1{this};
    OptionButton Option1{this};
    Frame Frame1{this};
    TextBox Text1{this};
    TextBox Text2{this};
    ComboBox Combo1{this};
    ListBox List1{this};
    PictureBox Picture1{this};
    Image Image1{this};
    HScrollBar HScroll1{this};
    Shape Shape1{this};
    Menu menPopup{this};
    Menu menOne{this, menPopup};
    Menu menBar{this, menPopup};
    Menu menTwo{this, menPopup};
};

// Every object in the window's accessible tree, reached from the window through child(i).
std::map<QObject*, QAccessibleInterface*> accessibleTree(Form& form)
{
    std::map<QObject*, QAccessibleInterface*> found;
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(form.widget())};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        if (node->object())
            found.emplace(node->object(), node);
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
    return found;
}

#define CTRL(name) reinterpret_cast<Control frmSpoken::*>(&frmSpoken::name), #name

struct Spoken {
    Control frmSpoken::*control;
    const char* objectName;
    QAccessible::Role role;
    const char* name;
    const char* description;
};

TEST(Accessibility, EveryControlHasItsNameRoleDescriptionAndObjectName)
{
    frmSpoken f;
    const Spoken expected[] = {
        {CTRL(Label1), QAccessible::StaticText, "Category:", "Narrow the list by category."},
        {CTRL(Label2), QAccessible::StaticText, "A&B Supplies", ""},
        {CTRL(Command1), QAccessible::PushButton, "Save", "Saves the entry."},
        {CTRL(Command2), QAccessible::PushButton, "Click here to EXIT.", "Click here to EXIT."},
        {CTRL(Command3), QAccessible::PushButton, "&Co Print", ""},
        {CTRL(Check1), QAccessible::CheckBox, "Keep form visible after saving.", ""},
        {CTRL(Option1), QAccessible::RadioButton, "Tom & Jerry", ""},
        {CTRL(Frame1), QAccessible::Grouping, "Group", ""},
        {CTRL(Text1), QAccessible::EditableText, "", "Notes"},
        {CTRL(Text2), QAccessible::EditableText, "", "More notes"},
        {CTRL(Combo1), QAccessible::ComboBox, "", "Choose a company."},
        {CTRL(List1), QAccessible::List, "", "List of associated contacts."},
        {CTRL(Picture1), QAccessible::Graphic, "Click to ADD a new contact.", "Click to ADD a new contact."},
        {CTRL(Image1), QAccessible::Graphic, "Click to view image at normal size.",
         "Click to view image at normal size."},
        {CTRL(HScroll1), QAccessible::ScrollBar, "", ""},
        {CTRL(Shape1), QAccessible::Graphic, "", ""},
    };
    const auto tree = accessibleTree(f);
    for (const Spoken& e : expected) {
        SCOPED_TRACE(e.objectName);
        QWidget* widget = (f.*(e.control)).widget();
        EXPECT_EQ((f.*(e.control)).name(), e.objectName);
        EXPECT_EQ(widget->objectName(), e.objectName);
        const auto it = tree.find(widget);
        ASSERT_NE(it, tree.end()) << "not in the window's accessible tree";
        EXPECT_EQ(it->second->role(), e.role);
        EXPECT_EQ(it->second->text(QAccessible::Name), e.name);
        EXPECT_EQ(it->second->text(QAccessible::Description), e.description);
    }
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(f.widget());
    EXPECT_EQ(window->text(QAccessible::Name), "Spoken Window");
    EXPECT_EQ(f.menOne.name(), "menOne");
}

TEST(Accessibility, NamesFollowCaptionsAndTooltipsAtRunTime)
{
    frmSpoken f;
    auto name = [](Control& c) { return QAccessible::queryAccessibleInterface(c.widget())->text(QAccessible::Name); };
    auto description = [](Control& c) {
        return QAccessible::queryAccessibleInterface(c.widget())->text(QAccessible::Description);
    };
    f.Label1.setCaption("O'HARA");
    EXPECT_EQ(name(f.Label1), "O'HARA");
    f.Command2.setToolTipText("View previous record.");
    EXPECT_EQ(name(f.Command2), "View previous record.");
    EXPECT_EQ(description(f.Command2), "View previous record.");
    f.Command2.setCaption("&Back");
    EXPECT_EQ(name(f.Command2), "Back");
    f.Check1.setCaption("&Update all");
    EXPECT_EQ(name(f.Check1), "Update all");
    f.Option1.setValue(true);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(f.Option1.widget())->state().checked);
    f.Picture1.setToolTipText("Rating: GOOD");
    EXPECT_EQ(name(f.Picture1), "Rating: GOOD");
    f.Text1.setMultiLine(true);  // another widget behind the same control
    EXPECT_EQ(f.Text1.widget()->objectName(), "Text1");
    EXPECT_EQ(description(f.Text1), "Notes");
}

// A menu item whose caption is "-" is a separator line, with no text drawn on it.
TEST(Accessibility, AMenuSeparatorIsALineWithoutText)
{
    frmSpoken f;
    QMenu* shown = f.menPopup.qmenu();
    ASSERT_NE(shown, nullptr);
    QMenu plain;
    plain.addAction("One");
    plain.addSeparator();
    plain.addAction("Two");
    for (QMenu* menu : {shown, &plain}) {
        menu->ensurePolished();
        menu->adjustSize();
    }
    EXPECT_EQ(shown->size(), plain.size());
    EXPECT_EQ(shown->grab().toImage(), plain.grab().toImage());

    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(shown);
    ASSERT_EQ(menu->childCount(), 3);
    EXPECT_EQ(menu->child(1)->role(), QAccessible::Separator);
    EXPECT_EQ(menu->child(1)->text(QAccessible::Name), "");
    EXPECT_EQ(menu->child(0)->text(QAccessible::Name), "One");
    EXPECT_TRUE(f.menBar.isSeparator());
    EXPECT_EQ(f.menBar.caption(), "-");  // the caption stays what the code set

    f.menBar.setCaption("Three");        // no longer a separator
    EXPECT_EQ(menu->child(1)->role(), QAccessible::MenuItem);
    EXPECT_EQ(menu->child(1)->text(QAccessible::Name), "Three");
}

}  // namespace
