// What assistive technology sees of a window: each control's name, role, description and object
// name, found by walking the window's accessible tree; and the popup menu's separator.
#include "probe_forms.h"
#include "platform/forms/testing.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QPixmap>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <functional>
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

// Every object in the accessible tree below `root`, reached through child(i).
std::map<QObject*, QAccessibleInterface*> treeBelow(QObject* root)
{
    std::map<QObject*, QAccessibleInterface*> found;
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(root)};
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

// Every object in the window's accessible tree, reached from the window through child(i).
std::map<QObject*, QAccessibleInterface*> accessibleTree(Form& form)
{
    return treeBelow(form.widget());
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
        // without a label before them, inputs are named by their tooltips
        {CTRL(Text1), QAccessible::EditableText, "Notes", "Notes"},
        {CTRL(Text2), QAccessible::EditableText, "More notes", "More notes"},
        {CTRL(Combo1), QAccessible::ComboBox, "Choose a company.", "Choose a company."},
        {CTRL(List1), QAccessible::List, "List of associated contacts.", "List of associated contacts."},
        {CTRL(Picture1), QAccessible::Graphic, "Click to ADD a new contact.", "Click to ADD a new contact."},
        {CTRL(Image1), QAccessible::Graphic, "Click to view image at normal size.",
         "Click to view image at normal size."},
        {CTRL(HScroll1), QAccessible::ScrollBar, "", ""},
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
    EXPECT_EQ(tree.count(f.Shape1.widget()), 0u);  // a drawing is no control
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

class frmLabelled : public Form {
public:
    frmLabelled()
    {
        FORMS_NAME_CONTROLS(Label1, Text1, Label2, Combo1, Frame1, Label3, Text2, Text3, Label4, Label5, Command1,
                            Command2, Picture1, Picture2, List1, Label6, Text4, List2);
        move(0, 0, 9000, 6000);
        Label1.setCaption("Category:");        // left of its combo, on the same row
        Label1.move(120, 165, 1200, 255);
        Combo1.move(1440, 120, 2400, 315);
        Label2.setCaption("Company Name:");    // above its box
        Label2.move(120, 600, 2400, 255);
        Text1.move(120, 870, 3000, 315);
        Frame1.setCaption(" Databases ");      // a frame's caption names no box inside it
        Frame1.move(4200, 120, 4500, 2000);
        Label3.setContainer(Frame1);
        Label3.setCaption("Data path:");
        Label3.move(120, 300, 1200, 255);
        Text2.setContainer(Frame1);
        Text2.move(1440, 270, 2800, 315);
        Text3.setContainer(Frame1);             // no label: its tooltip, never the frame's caption
        Text3.setToolTipText("Backup path.");
        Text3.move(1440, 1200, 2800, 315);
        Label4.setCaption("Report background:");
        Label4.move(120, 2500, 2000, 255);
        Command1.setCaption("&CHANGE");
        Command1.move(2800, 2460, 1095, 315);
        Label5.setCaption("Heading foreground:");
        Label5.move(120, 2900, 2000, 255);
        Command2.setCaption("CHAN&GE");
        Command2.move(2800, 2860, 1095, 315);
        Picture1.setToolTipText("Click to send contents to printer.");
        Picture1.move(4200, 2500, 600, 480);
        Picture1.Click.connect([this] { ++pictureClicks; });
        Picture2.move(5000, 2500, 600, 480);    // a picture that only shows
        List1.move(120, 3500, 4000, 1500);
        List1.addItem("SMITH, JOHN" + QString(170, QLatin1Char(' ')) + QChar(0x00B7) + "1002");
        List1.addItem("O'NEIL & CO");
        Label6.setCaption("Load from File:");  // names the box on its row, not the list under it
        Label6.move(4500, 3500, 1400, 255);
        Text4.move(5960, 3470, 2800, 315);
        List2.setToolTipText("Import status window.");
        List2.move(4500, 3900, 4200, 1500);
    }
    int pictureClicks = 0;
    Label Label1{this};
    ComboBox Combo1{this};
    Label Label2{this};
    TextBox Text1{this};
    Frame Frame1{this};
    Label Label3{this};
    TextBox Text2{this};
    TextBox Text3{this};
    Label Label4{this};
    CommandButton Command1{this};
    Label Label5{this};
    CommandButton Command2{this};
    PictureBox Picture1{this};
    PictureBox Picture2{this};
    ListBox List1{this};
    Label Label6{this};
    TextBox Text4{this};
    ListBox List2{this};
};

// As Windows named them: an input after the label before it, a picture that acts on a click as a
// push button that can be pressed, buttons of one caption by their rows, list entries by what shows.
TEST(Accessibility, InputsAreNamedByTheirLabelsAndClickablePicturesArePushButtons)
{
    frmLabelled f;
    f.show();
    auto node = [](Control& c) { return QAccessible::queryAccessibleInterface(c.widget()); };
    EXPECT_EQ(node(f.Combo1)->text(QAccessible::Name), "Category:");
    EXPECT_EQ(node(f.Text1)->text(QAccessible::Name), "Company Name:");
    EXPECT_EQ(node(f.Text2)->text(QAccessible::Name), "Data path:");
    EXPECT_EQ(node(f.Text3)->text(QAccessible::Name), "Backup path.");
    EXPECT_EQ(node(f.Command1)->text(QAccessible::Name), "CHANGE Report background");
    EXPECT_EQ(node(f.Command2)->text(QAccessible::Name), "CHANGE Heading foreground");
    EXPECT_EQ(node(f.Text4)->text(QAccessible::Name), "Load from File:");
    EXPECT_EQ(node(f.List2)->text(QAccessible::Name), "Import status window.");

    QAccessibleInterface* print = node(f.Picture1);
    EXPECT_EQ(print->role(), QAccessible::PushButton);
    EXPECT_EQ(print->text(QAccessible::Name), "Click to send contents to printer.");
    ASSERT_NE(print->actionInterface(), nullptr);
    EXPECT_TRUE(print->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    print->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.pictureClicks, 1);
    EXPECT_EQ(node(f.Picture2)->role(), QAccessible::Graphic);

    QAccessibleInterface* list = node(f.List1);
    QStringList items;
    for (int i = 0; i < list->childCount(); ++i)
        if (list->child(i)->role() == QAccessible::ListItem)
            items << list->child(i)->text(QAccessible::Name);
    EXPECT_EQ(items, (QStringList{"SMITH, JOHN", "O'NEIL & CO"}));
    EXPECT_EQ(f.List1.list(0), "SMITH, JOHN" + QString(170, QLatin1Char(' ')) + QChar(0x00B7) + "1002");
    f.hide();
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

// Every object in the application's accessible tree, reached from the application through child(i).
std::map<QObject*, QAccessibleInterface*> applicationTree()
{
    return treeBelow(qApp);
}

// What a screen reader meets of a menu while it is open: whether the application's tree reaches it,
// its name and role, its parent, the names of its items.
struct OpenMenu {
    bool inTree = false;
    bool childOfParent = false;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QStringList items;
};
OpenMenu readOpenMenu(QMenu* menu)
{
    OpenMenu seen;
    seen.inTree = applicationTree().count(menu) > 0;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(menu);
    seen.role = node->role();
    seen.name = node->text(QAccessible::Name);
    QAccessibleInterface* parent = node->parent();
    seen.childOfParent = parent && parent->indexOfChild(node) >= 0 && parent->child(parent->indexOfChild(node)) == node;
    for (int i = 0; i < node->childCount(); ++i)
        seen.items << node->child(i)->text(QAccessible::Name);
    return seen;
}

// A right-click menu is on the accessibility tree while it is open (as a child of the application,
// which Qt names as its parent), named by its caption, its items by theirs; closed, it is gone.
TEST(Accessibility, AnOpenPopupMenuIsInTheApplicationsTreeWithItsItemsNamed)
{
    frmSpoken f;
    f.show();
    QMenu* menu = f.menPopup.qmenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(applicationTree().count(menu), 0u);

    OpenMenu seen;
    QTimer::singleShot(0, menu, [&] {
        seen = readOpenMenu(menu);
        menu->close();
    });
    f.popupMenu(f.menPopup);

    EXPECT_TRUE(seen.inTree);
    EXPECT_TRUE(seen.childOfParent);
    EXPECT_EQ(seen.role, QAccessible::PopupMenu);
    EXPECT_EQ(seen.name, "Main");
    EXPECT_EQ(seen.items, (QStringList{"One", "", "Two"}));
    EXPECT_EQ(applicationTree().count(menu), 0u);
    EXPECT_TRUE(applicationTree().count(f.widget()));
    f.hide();
}

// A text box's edit menu is on the tree too, named after its box, with Qt's items.
TEST(Accessibility, ATextBoxsEditMenuIsInTheApplicationsTreeNamedAfterItsBox)
{
    frmSpoken f;
    f.show();
    struct Case {
        TextBox& box;
        QWidget* target;  // where the right button's request arrives
        const char* name;
    };
    const Case cases[] = {
        {f.Text1, f.Text1.widget(), "Notes"},
        {f.Text2, static_cast<QPlainTextEdit*>(f.Text2.widget())->viewport(), "More notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at(5, 5);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, c.target->mapToGlobal(at));
        QApplication::sendEvent(c.target, &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const OpenMenu seen = readOpenMenu(menu);
        EXPECT_TRUE(seen.inTree);
        EXPECT_TRUE(seen.childOfParent);
        EXPECT_EQ(seen.role, QAccessible::PopupMenu);
        EXPECT_EQ(seen.name, c.name);
        // Qt's items, their shortcuts after a tab as the menu shows them
        EXPECT_TRUE(std::any_of(seen.items.begin(), seen.items.end(), [](const QString& item) {
            return item.startsWith("Copy");
        })) << seen.items.join(", ").toStdString();
        menu->close();
        QApplication::processEvents();
    }
    f.hide();
}

// A window of buttons a keyboard user meets: a picture that acts on a click, a stamp kept outside
// the window for its access key, a label below the window's edge, and no Cancel button.
class frmKeys : public Form {
public:
    frmKeys()
    {
        FORMS_NAME_CONTROLS(Text1, Picture1, Image1, Picture2, Command1, Label1);
        move(0, 0, 6000, 4000);
        Text1.move(120, 120, 2000, 315);
        Picture1.setToolTipText("Click to print.");
        Picture1.move(120, 600, 600, 480);
        Picture1.Click.connect([this] { clicks << "Picture1"; });
        Image1.setToolTipText("Click to zoom.");
        Image1.move(900, 600, 600, 480);
        Image1.Click.connect([this] { clicks << "Image1"; });
        Picture2.move(1800, 600, 600, 480);  // shows only
        Command1.setCaption("&1");
        Command1.move(-900, 600, 735, 255);
        Command1.Click.connect([this] { clicks << "Command1"; });
        Label1.setCaption("C:/PICTURES/LOGO.PNG");
        Label1.move(120, 9000, 2000, 255);
    }
    QStringList clicks;
    TextBox Text1{this};
    PictureBox Picture1{this};
    Image Image1{this};
    PictureBox Picture2{this};
    CommandButton Command1{this};
    Label Label1{this};
};

QStringList tabStops(Form& form)
{
    form.widget()->activateWindow();
    QApplication::processEvents();
    QStringList visited;
    QWidget* first = QApplication::focusWidget();
    for (QWidget* focus = first; focus && visited.size() < 20;) {
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        if (focus == first)
            break;
    }
    return visited;
}

// Tab reaches a picture that acts on a click, Enter or Space presses it, a click leaves the focus
// where it was; what lies outside the window is neither reached nor shown to a screen reader, and
// its access key still presses it.
TEST(Accessibility, PicturesThatActOnAClickAreButtonsToTheKeyboardAndWhatLiesOutOfSightIsHidden)
{
    frmKeys f;
    f.show();
    EXPECT_EQ(tabStops(f), (QStringList{"Text1", "Picture1", "Image1"}));

    for (const auto& [control, key] : {std::pair<Control*, Qt::Key>{&f.Picture1, Qt::Key_Return},
                                       {&f.Picture1, Qt::Key_Space}, {&f.Image1, Qt::Key_Space}}) {
        QTest::keyClick(control->widget(), key);
    }
    EXPECT_EQ(f.clicks, (QStringList{"Picture1", "Picture1", "Image1"}));
    f.clicks.clear();

    f.Text1.setFocus();
    t::click(f.Picture1);
    EXPECT_EQ(f.clicks, QStringList{"Picture1"});
    EXPECT_TRUE(f.Text1.hasFocus());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.Picture1.widget())->role(), QAccessible::PushButton);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.Picture2.widget())->role(), QAccessible::Graphic);

    for (Control* hidden : std::initializer_list<Control*>{&f.Command1, &f.Label1}) {
        SCOPED_TRACE(hidden->name().toStdString());
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(hidden->widget())->state().invisible);
        EXPECT_TRUE(hidden->visible());
    }
    f.clicks.clear();
    QTest::keyClick(f.Text1.widget(), Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(f.clicks, QStringList{"Command1"});
    f.Command1.move(120, 1300);  // back in sight
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(f.Command1.widget())->state().invisible);
    f.hide();
}

// A window of what a screen reader should and should not meet: buttons whose faces show their
// captions, pictures that only decorate, a blank button that cannot be pressed.
class frmFaces : public Form {
public:
    frmFaces()
    {
        FORMS_NAME_CONTROLS(Command1, Command2, Command3, Command4, Picture1, Picture2, Label1, Picture3, Image1, Image2,
                            Shape1, Line1, Frame1, Image3);
        move(0, 0, 9000, 6000);
        Command1.setStyle(vbButtonGraphical);
        Command1.setPicture(face("FIND"));
        Command1.setToolTipText("Click to perform a detalied SEARCH.");
        Command1.move(120, 120, 580, 480);
        Command2.setStyle(vbButtonGraphical);
        Command2.setPicture(face("<"));
        Command2.setToolTipText("View previous record.");
        Command2.move(800, 120, 580, 480);
        Command3.move(1500, 120, 1200, 375);  // blank and disabled: a grey block
        Command3.setEnabled(false);
        Command4.setCaption("&Close");
        Command4.setToolTipText("Closes the window.");
        Command4.move(2800, 120, 1200, 375);
        Picture1.move(120, 800, 8000, 300);   // a band
        Picture2.move(120, 1200, 3000, 1000);  // holds a label
        Label1.setContainer(Picture2);
        Label1.setCaption("Company:");
        Picture3.setPicture(face("ADD"));
        Picture3.setToolTipText("Click to ADD a new contact.");
        Picture3.move(3300, 1200, 600, 480);
        Picture3.Click.connect([] {});
        Image1.move(4000, 1200, 600, 480);    // shows only
        Image2.setToolTipText("Rating: GOOD");
        Image2.move(4700, 1200, 600, 480);
        Shape1.move(120, 2400, 3000, 300);
        Line1.setPoints(120, 2800, 3000, 2800);
        Frame1.setCaption("Group");
        Frame1.move(120, 3000, 4000, 1500);
        Image3.setContainer(Frame1);
        Image3.move(120, 300, 600, 480);
    }
    static Picture face(const QString& text)
    {
        QPixmap pixmap(40, 32);
        pixmap.fill(Qt::white);
        setPictureText(pixmap, text);
        return pixmap;
    }
    CommandButton Command1{this};
    CommandButton Command2{this};
    CommandButton Command3{this};
    CommandButton Command4{this};
    PictureBox Picture1{this};
    PictureBox Picture2{this};
    Label Label1{this};
    PictureBox Picture3{this};
    Image Image1{this};
    Image Image2{this};
    Shape Shape1{this};
    Line Line1{this};
    Frame Frame1{this};
    Image Image3{this};
};

// A button is named by its caption, as its face shows it, and described by its tooltip; a caption of
// signs only is no name, its tooltip is. What the screen shows as no control is off the tree.
TEST(Accessibility, ButtonsAreNamedByTheirCaptionsAndDecorationIsOffTheTree)
{
    frmFaces f;
    f.show();
    const auto tree = accessibleTree(f);
    struct Case {
        Control& control;
        bool listed;
        QAccessible::Role role;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {f.Command1, true, QAccessible::PushButton, "FIND", "Click to perform a detalied SEARCH."},
        {f.Command2, true, QAccessible::PushButton, "View previous record.", "View previous record."},
        {f.Command4, true, QAccessible::PushButton, "Close", "Closes the window."},
        {f.Picture3, true, QAccessible::PushButton, "ADD", "Click to ADD a new contact."},
        {f.Image2, true, QAccessible::Graphic, "Rating: GOOD", "Rating: GOOD"},
        {f.Label1, true, QAccessible::StaticText, "Company:", ""},
        {f.Frame1, true, QAccessible::Grouping, "Group", ""},
        {f.Command3, false, QAccessible::PushButton, "", ""},
        {f.Picture1, false, QAccessible::Graphic, "", ""},
        {f.Image1, false, QAccessible::Graphic, "", ""},
        {f.Image3, false, QAccessible::Graphic, "", ""},
        {f.Shape1, false, QAccessible::Graphic, "", ""},
        {f.Line1, false, QAccessible::Graphic, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control.name().toStdString());
        const auto it = tree.find(c.control.widget());
        ASSERT_EQ(it != tree.end(), c.listed);
        if (!c.listed)
            continue;
        EXPECT_EQ(it->second->role(), c.role);
        EXPECT_EQ(it->second->text(QAccessible::Name), c.name);
        EXPECT_EQ(it->second->text(QAccessible::Description), c.description);
        // its parent lists it where its index says
        QAccessibleInterface* parent = it->second->parent();
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->child(parent->indexOfChild(it->second)), it->second);
    }
    // the picture that holds a label is the pane it sits on
    ASSERT_EQ(tree.count(f.Picture2.widget()), 1u);
    EXPECT_EQ(tree.at(f.Picture2.widget())->role(), QAccessible::Pane);
    f.Command3.setEnabled(true);  // a blank button that can be pressed is a control
    EXPECT_EQ(accessibleTree(f).count(f.Command3.widget()), 1u);
    f.hide();
}

// A label that acts on a click is a button to the keyboard and to a screen reader: Tab reaches it
// after the window's own stops, Enter or Space clicks it, or double-clicks one that answers only that.
class frmClickLabels : public Form {
public:
    frmClickLabels()
    {
        FORMS_NAME_CONTROLS(Label1, Text1, Label2, Label3, List1);
        move(0, 0, 6000, 4000);
        Label1.setCaption("1 / 3");
        Label1.setToolTipText("Record pointer.");
        Label1.move(120, 120, 1000, 255);
        Label1.Click.connect([this] { log << "Label1_Click"; });
        Text1.move(120, 500, 2000, 315);
        Label2.setCaption("ACME");
        Label2.move(120, 1000, 2000, 255);
        Label2.DblClick.connect([this] { log << "Label2_DblClick"; });
        Label3.setCaption("Shows only");
        Label3.move(120, 1400, 2000, 255);
        List1.move(120, 1800, 2000, 1000);
        List1.addItem("SMITH");
        // the right button offers a menu, from the list and from the label
        auto offer = [this](int Button, int, float, float) {
            log << QStringLiteral("MouseDown %1").arg(Button);
            if (Button == vbRightButton)
                popupMenu(menPopup);
        };
        List1.MouseDown.connect(offer);
        Label1.MouseDown.connect(offer);
        menPopup.setCaption("Main");
        menPopup.setVisible(false);
        menOne.setCaption("One");
    }
    QStringList log;
    Label Label1{this};
    TextBox Text1{this};
    Label Label2{this};
    Label Label3{this};
    ListBox List1{this};
    Menu menPopup{this};
    Menu menOne{this, menPopup};
};

TEST(Accessibility, LabelsThatActOnAClickArePressedByEnterOrSpace)
{
    frmClickLabels f;
    f.show();
    EXPECT_EQ(tabStops(f), (QStringList{"Text1", "List1", "Label1", "Label2"}));
    struct Case {
        Label& label;
        Qt::Key key;
        const char* heard;
    };
    const Case cases[] = {{f.Label1, Qt::Key_Return, "Label1_Click"},
                          {f.Label1, Qt::Key_Space, "Label1_Click"},
                          {f.Label2, Qt::Key_Return, "Label2_DblClick"},
                          {f.Label2, Qt::Key_Space, "Label2_DblClick"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        c.label.setFocus();
        f.log.clear();
        QTest::keyClick(c.label.widget(), c.key);
        EXPECT_EQ(f.log, QStringList{c.heard});
    }
    // a screen reader finds buttons it can press
    for (Label* label : {&f.Label1, &f.Label2}) {
        SCOPED_TRACE(label->name().toStdString());
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(label->widget());
        EXPECT_EQ(node->role(), QAccessible::PushButton);
        ASSERT_NE(node->actionInterface(), nullptr);
        f.log.clear();
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_THAT(f.log, ::testing::Contains(label == &f.Label1 ? "Label1_Click" : "Label2_DblClick"));
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.Label1.widget())->text(QAccessible::Name), "1 / 3");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.Label3.widget())->role(), QAccessible::StaticText);
    f.hide();
}

// Shift+F10 and the menu key open the menu the right button opens, on the control with the focus;
// the window system's request for the menu key and the key itself open it once.
TEST(Accessibility, ShiftF10AndTheMenuKeyOpenTheRightButtonsMenu)
{
    frmClickLabels f;
    f.show();
    f.widget()->activateWindow();
    QApplication::processEvents();
    t::PopupMenus popups;
    struct Case {
        const char* way;
        Control& control;
        std::function<void(QWidget*)> keys;
        int menus;
    };
    const Case cases[] = {
        {"Shift+F10 on the list", f.List1, [](QWidget* w) { QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier); }, 1},
        {"the menu key on the list", f.List1, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Menu); }, 1},
        {"Shift+F10 on the label", f.Label1, [](QWidget* w) { QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier); }, 1},
        {"the window system's request, then the menu key", f.List1,
         [](QWidget* w) {
             QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
             QApplication::sendEvent(w, &request);
             QTest::keyClick(w, Qt::Key_Menu);
         },
         1},
        {"F10 alone", f.List1, [](QWidget* w) { QTest::keyClick(w, Qt::Key_F10); }, 0},
        {"Shift+F10 on a box without a menu", f.Text1,
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        c.control.setFocus();
        const std::size_t before = popups.shown().size();
        f.log.clear();
        c.keys(c.control.widget());
        ASSERT_EQ(popups.shown().size() - before, static_cast<std::size_t>(c.menus));
        if (c.menus) {
            EXPECT_EQ(popups.shown().back().menu, "Main");
            EXPECT_EQ(f.log, QStringList{"MouseDown 2"});
        }
    }
    f.hide();
}

// As a dialog does: Escape closes a modal window without a Cancel button, as its close box would;
// with one, it presses that button even where a control's key filter would drop the key.
TEST(Accessibility, EscapeClosesAModalWindowOrPressesItsCancelButton)
{
    for (const bool withCancel : {false, true}) {
        SCOPED_TRACE(withCancel);
        frmKeys f;
        CommandButton cancel{&f};
        cancel.setCaption("Close");
        cancel.move(2400, 120, 1200, 375);
        cancel.setCancel(withCancel);
        cancel.Click.connect([&] { f.clicks << "Cancel"; f.unload(); });
        if (withCancel)
            f.Text1.KeyPress.connect([](int& KeyAscii) {
                if (KeyAscii < 48)
                    KeyAscii = 0;  // digits only
            });
        int closeBox = 0;
        f.QueryUnload.connect([&](int&, int mode) { closeBox += mode == vbFormControlMenu; });
        t::ModalDriver modal;
        modal.onNext([&](Form& shown) {
            shown.widget()->activateWindow();
            QApplication::processEvents();
            f.Text1.setFocus();
            QTest::keyClick(f.Text1.widget(), Qt::Key_Escape);
        });
        f.show(vbModal);
        EXPECT_EQ(modal.leftOpen(), 0);
        EXPECT_EQ(f.clicks, withCancel ? QStringList{"Cancel"} : QStringList{});
        EXPECT_EQ(closeBox, withCancel ? 0 : 1);
    }
}

}  // namespace
