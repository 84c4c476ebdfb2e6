// What assistive technology sees of the main window: buttons and labels by name and role, each
// named as in the code.
#include "browser_fixture.h"

#include "browser/frmDataZoom.h"
#include "common/host_context.h"

#include "platform/forms/internal.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

namespace {

struct Seen {
    QAccessible::Role role;
    QString name;
    QString description;
    QString objectName;
};

// The window's accessible tree, walked from the window through child(i).
std::vector<Seen> accessibleTree(forms::Form& form)
{
    std::vector<Seen> seen;
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(form.widget())};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        seen.push_back({node->role(), node->text(QAccessible::Name), node->text(QAccessible::Description),
                        node->object() ? node->object()->objectName() : QString()});
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
    return seen;
}

class AccessibilityTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS")},
                      {.code = QStringLiteral("B2"), .name = QStringLiteral("BOLTS"), .category = QStringLiteral("VENDORS")}});
    }
};

TEST_F(AccessibilityTest, TheMainWindowsButtonsAndLabelsAreFoundByNameAndRole)
{
    startBrowsing();
    chooseCompany(QStringLiteral("BOLTS"));
    const std::vector<Seen> tree = accessibleTree(main());
    struct Expected {
        QAccessible::Role role;
        const char* name;
        const char* objectName;
        const char* description;
    };
    const Expected expected[] = {
        // a button is named by the caption its face shows, described by its tooltip
        {QAccessible::PushButton, "EXIT", "Command5", "Click here to EXIT the Pellorin."},
        {QAccessible::PushButton, "FIND", "Command11", "Click to perform a detalied SEARCH."},
        {QAccessible::PushButton, "CAL", "Command26", "Click to view calendar."},
        {QAccessible::PushButton, "RPT", "Command20", "Click to view available reports."},
        {QAccessible::PushButton, "PRT", "Command10", "Click to PRINT current entry."},
        {QAccessible::PushButton, "HELP", "Command22", "Click for additional help."},
        // a face of signs only says nothing: the tooltip names it
        {QAccessible::PushButton, "Advance to next record.", "Command8", "Advance to next record."},
        {QAccessible::PushButton, "Show all categories.", "Command61", "Show all categories."},
        {QAccessible::PushButton, "3", "Command16", ""},  // "&3": Alt+3 presses it
        {QAccessible::StaticText, "Category:", "Label12", ""},
        // a label that acts on a click (or a double-click) is a button
        {QAccessible::PushButton, "N O T E S", "Label47", ""},
        {QAccessible::PushButton, "BOLTS", "Label2", "Company Name"},
        {QAccessible::PushButton, "B2 ", "Label22", "Company Code (Click for listing.)"},
        {QAccessible::PushButton, "2 / 2", "Label45", "Record pointer."},
        // a picture that acts on a click is a push button
        {QAccessible::PushButton, "ADD", "Picture6", "Click to ADD a new contact."},
        {QAccessible::PushButton, "Decrease font size.", "Picture8", "Decrease font size."},
        // inputs are named by the label before them, or else by their tooltip
        {QAccessible::ComboBox, "Company:", "Combo2", "Displays all entries associated within the current category."},
        {QAccessible::List, "List of associated contacts.", "List1", "List of associated contacts."},
        {QAccessible::EditableText, "Notes", "Text1", "Notes"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.objectName);
        const auto found = std::find_if(tree.begin(), tree.end(), [&](const Seen& s) {
            return s.role == e.role && s.objectName == QLatin1String(e.objectName);
        });
        ASSERT_NE(found, tree.end());
        EXPECT_EQ(found->name, e.name);
        EXPECT_EQ(found->description, e.description);
    }
    // No label is left an unnamed filler: every caption is spoken.
    for (const Seen& s : tree) {
        if (s.objectName.startsWith(QLatin1String("Label"))) {
            EXPECT_TRUE(s.role == QAccessible::StaticText || s.role == QAccessible::PushButton) << s.objectName.toStdString();
        }
    }
}

// What the screen shows as no control (the bands, strips and frames drawn behind the controls) is
// off the tree: no picture is left there without a name, and no drawing; a picture that holds
// controls is the pane they sit on.
TEST_F(AccessibilityTest, TheMainWindowsDecorationIsOffTheTree)
{
    startBrowsing();
    chooseCompany(QStringLiteral("BOLTS"));
    const std::vector<Seen> tree = accessibleTree(main());
    QStringList unnamed;
    for (const Seen& s : tree)
        if (s.role == QAccessible::Graphic && s.name.isEmpty())
            unnamed << s.objectName;
    EXPECT_THAT(unnamed, ::testing::IsEmpty());
    for (const char* decoration : {"picFade", "Shape2", "Line4"}) {
        EXPECT_TRUE(std::none_of(tree.begin(), tree.end(), [&](const Seen& s) { return s.objectName == decoration; }))
            << decoration;
    }
    for (const char* holder : {"Picture2", "picMain"}) {
        EXPECT_TRUE(std::any_of(tree.begin(), tree.end(),
                                [&](const Seen& s) { return s.objectName == holder && s.role == QAccessible::Pane; }))
            << holder;
    }
}

// Tabs from where the focus is until `target` has it; false when Tab never gets there.
bool tabTo(forms::Form& form, forms::Control& target)
{
    form.widget()->activateWindow();
    QApplication::processEvents();
    for (int step = 0; step < 300 && QApplication::focusWidget(); ++step) {
        if (target.widget()->hasFocus())
            return true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return false;
}

// The labels that act on a click, by keys alone: Tab reaches each, Enter or Space does what a click
// (or the name's double-click) does.
TEST_F(AccessibilityTest, TheLabelsThatActOnAClickArePressedFromTheKeyboard)
{
    startBrowsing();
    chooseCompany(QStringLiteral("BOLTS"));
    frmMain& m = main();
    Host().strAccessLevel = QStringLiteral("2");
    QStringList seen;
    CategoryListHooks().showCategoryBreakdown = [&](std::optional<bool>) { seen << QStringLiteral("category breakdown"); };
    struct Case {
        forms::Label& label;
        Qt::Key key;
        QString does;
    };
    const Case cases[] = {
        {m.Label35, Qt::Key_Space, "category breakdown"},
        {m.Label45, Qt::Key_Return, "window frmJump"},
        {m.Label22, Qt::Key_Space, "window frmContactNum"},
        {m.Label2, Qt::Key_Return, "window frmDataZoom BOLTS"},
        {m.Label4, Qt::Key_Space, "window frmDataZoom " + m.Label21.caption()},
        {m.Label47, Qt::Key_Return, "window frmDataZoom " + m.Text1.text()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.name().toStdString());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(c.label.widget())->role(), QAccessible::PushButton);
        ASSERT_TRUE(tabTo(m, c.label));
        seen.clear();
        modals.onNext([&](forms::Form& window) {
            QString what = QStringLiteral("window ") + window.formName();
            if (auto* zoom = dynamic_cast<frmDataZoom*>(&window))
                what += QLatin1Char(' ') + zoom->Text1.text();
            seen << what;
            window.unload();
        });
        QTest::keyClick(c.label.widget(), c.key);
        EXPECT_EQ(seen, QStringList{c.does});
    }
    EXPECT_EQ(modals.leftOpen(), 0);
}

// The right-click menu from the keyboard: Shift+F10 or the menu key on the people list offers the
// people's items; on a caption of the panel, the company's only. Its items work from there.
TEST_F(AccessibilityTest, TheRightClickMenuOpensFromTheKeyboard)
{
    addPeople({{.companyCode = QStringLiteral("B2"), .name = QStringLiteral("ANNA")},
               {.companyCode = QStringLiteral("B2"), .name = QStringLiteral("BOB")}});
    startBrowsing();
    chooseCompany(QStringLiteral("BOLTS"));
    frmMain& m = main();
    QStringList copied;
    PeopleListHooks().copyContacts = [&](const QString& all) { copied << all; };
    struct Case {
        const char* way;
        forms::Control& control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<bool> peopleItems;  // Copy Selected Contact, Copy All Contacts, Delete Contact from All
    };
    const Case cases[] = {
        {"Shift+F10 on the people list", m.List1, Qt::Key_F10, Qt::ShiftModifier, {true, true, true}},
        {"the menu key on the people list", m.List1, Qt::Key_Menu, Qt::NoModifier, {true, true, true}},
        {"Shift+F10 on a caption of the panel", m.Label4, Qt::Key_F10, Qt::ShiftModifier, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        ASSERT_TRUE(tabTo(m, c.control));
        const std::size_t before = popups.shown().size();
        QTest::keyClick(c.control.widget(), c.key, c.modifiers);
        ASSERT_EQ(popups.shown().size(), before + 1);
        const forms::testing::ShownPopup& menu = popups.shown().back();
        EXPECT_EQ(menu.menu, "Main");
        EXPECT_EQ(menu.captions.value(6), "Copy Selected Contact");
        EXPECT_EQ(std::vector<bool>(menu.enabled.end() - 3, menu.enabled.end()), c.peopleItems);
    }
    // a person chosen with the arrows, then copied to another company from the menu
    ASSERT_TRUE(tabTo(m, m.List1));
    QTest::keyClick(m.List1.widget(), Qt::Key_Down);
    popups.chooseNext(QStringLiteral("Copy Selected Contact"));
    QTest::keyClick(m.List1.widget(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(copied, QStringList{"0"});
}

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowHasItsNameFromTheCode)
{
    frmMain& m = main();
    QSet<QString> names;
    for (const forms::Control* c : m.controls()) {
        EXPECT_FALSE(c->name().isEmpty());
        EXPECT_EQ(c->widget()->objectName(), c->name());
        names.insert(c->name());
    }
    EXPECT_EQ(names.size(), static_cast<qsizetype>(m.controls().size()));
    const std::pair<const forms::Control*, const char*> spot[] = {
        {&m.Command16, "Command16"}, {&m.Label22, "Label22"}, {&m.List1, "List1"},  {&m.picMain, "picMain"},
        {&m.cmdMail, "cmdMail"},     {&m.LH6, "LH6"},         {&m.Shape16, "Shape16"}, {&m.Line4, "Line4"},
    };
    for (const auto& [control, name] : spot)
        EXPECT_EQ(control->name(), name);
    EXPECT_EQ(m.menDeleteFromAll.name(), "menDeleteFromAll");
    EXPECT_EQ(m.widget()->objectName(), "frmMain");
}

// The people list's right-click menu, while it is open, is on the accessibility tree, a child of
// the application, named by its caption with its items named; closed, it is gone.
TEST_F(AccessibilityTest, ThePeopleListsMenuIsOnTheTreeWhileItIsOpen)
{
    startBrowsing();
    chooseCompany(QStringLiteral("BOLTS"));
    forms::detail::setPopupHook(nullptr);  // the menu itself rather than the recording double
    QMenu* menu = main().menPopup.qmenu();
    ASSERT_NE(menu, nullptr);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    auto childOfApplication = [&] {
        for (int i = 0; i < application->childCount(); ++i)
            if (application->child(i)->object() == menu)
                return true;
        return false;
    };
    bool listed = false;
    QString name;
    QStringList items;
    QTimer::singleShot(0, menu, [&] {
        listed = childOfApplication();
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(menu);
        name = node->text(QAccessible::Name);
        EXPECT_EQ(node->parent(), application);
        for (int i = 0; i < node->childCount(); ++i)
            items << node->child(i)->text(QAccessible::Name);
        menu->close();
    });
    forms::testing::press(main().List1, forms::vbRightButton);

    EXPECT_TRUE(listed);
    EXPECT_EQ(name, "Main");
    EXPECT_EQ(items, (QStringList{"View Associated Equipment", "View Associated Inventory", "View Associated Work Orders",
                                  "View Associated Purchase Orders", "View Attributes", "", "Copy Selected Contact",
                                  "Copy All Contacts", "Delete Contact from All"}));
    EXPECT_FALSE(childOfApplication());
}

// What the screen does not show is hidden on the tree too: the stamp buttons "1" .. "6" wait outside
// the window for Alt and their digit, the category and picture-path labels sit below the panel. The
// detail panel answers a right-button press only: no button.
TEST_F(AccessibilityTest, ControlsOutOfSightAreHiddenOnTheTreeAndTheStampsKeepTheirKeys)
{
    startBrowsing();
    chooseCompany(QStringLiteral("BOLTS"));
    frmMain& m = main();
    const std::pair<forms::Control*, const char*> hidden[] = {
        {&m.Command6, "Command6"},   {&m.Command15, "Command15"}, {&m.Command16, "Command16"}, {&m.Command18, "Command18"},
        {&m.Command24, "Command24"}, {&m.Command23, "Command23"}, {&m.Label36, "Label36"},     {&m.Label37, "Label37"},
    };
    for (const auto& [control, name] : hidden) {
        SCOPED_TRACE(name);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control->widget());
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->state().invisible);
        EXPECT_TRUE(control->visible());  // as the code left it
    }
    EXPECT_NE(QAccessible::queryAccessibleInterface(m.Picture2.widget())->role(), QAccessible::PushButton);

    ASSERT_FALSE(m.Text1.locked());
    m.Text1.setText(QString());
    m.widget()->activateWindow();
    QApplication::processEvents();
    m.Text1.setFocus();
    QTest::keyClick(m.Text1.widget(), Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(m.Text1.text(), QStringLiteral("--") + Host().strUserFullName);
}

// The notes' font buttons by keyboard: Tab reaches each, Space or Enter presses it.
TEST_F(AccessibilityTest, TheNotesFontButtonsAreReachedByTabAndPressedByEnterOrSpace)
{
    startBrowsing();
    chooseCompany(QStringLiteral("BOLTS"));
    frmMain& m = main();
    m.widget()->activateWindow();
    QApplication::processEvents();
    struct Case {
        forms::PictureBox& button;
        Qt::Key key;
        int direction;  // larger or smaller than before
    };
    const Case cases[] = {{m.Picture11, Qt::Key_Space, +1}, {m.Picture8, Qt::Key_Return, -1}, {m.Picture8, Qt::Key_Space, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.name().toStdString());
        bool reached = false;
        for (int step = 0; step < 300 && !reached && QApplication::focusWidget(); ++step) {
            reached = c.button.widget()->hasFocus();
            if (!reached)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        ASSERT_TRUE(reached);
        const double before = m.Text1.fontSize();
        QTest::keyClick(c.button.widget(), c.key);
        if (c.direction > 0)
            EXPECT_GT(m.Text1.fontSize(), before);
        else
            EXPECT_LT(m.Text1.fontSize(), before);
    }
}

}  // namespace
