// What assistive technology sees of the main window: buttons and labels by name and role, each
// named as in the code.
#include "browser_fixture.h"

#include "platform/forms/internal.h"

#include <QAccessible>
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
        {QAccessible::PushButton, "Click here to EXIT the Pellorin.", "Command5", "Click here to EXIT the Pellorin."},
        {QAccessible::PushButton, "Advance to next record.", "Command8", "Advance to next record."},
        {QAccessible::PushButton, "Show all categories.", "Command61", "Show all categories."},
        {QAccessible::PushButton, "3", "Command16", ""},  // "&3": Alt+3 presses it
        {QAccessible::StaticText, "Category:", "Label12", ""},
        {QAccessible::StaticText, "N O T E S", "Label47", ""},
        {QAccessible::StaticText, "BOLTS", "Label2", "Company Name"},
        {QAccessible::StaticText, "B2 ", "Label22", "Company Code (Click for listing.)"},
        {QAccessible::StaticText, "2 / 2", "Label45", "Record pointer."},
        // a picture that acts on a click is a push button
        {QAccessible::PushButton, "Click to ADD a new contact.", "Picture6", "Click to ADD a new contact."},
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
            EXPECT_EQ(s.role, QAccessible::StaticText) << s.objectName.toStdString();
        }
    }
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
