// Every window by keyboard alone: Tab reaches each button, Enter or Space presses it, Escape closes a
// modal window; and what a screen reader finds of what the screen does not show.
#include "view_fixture.h"

#include "admin/frmAdmin.h"
#include "admin/frmBackup.h"
#include "admin/frmDefaults.h"
#include "browser/browser.h"
#include "browser/frmBigLogo.h"
#include "browser/frmMain.h"
#include "browser/frmTimer.h"
#include "common/host_context.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "companies/frmAddEntry.h"
#include "contacts/frmAddContact.h"
#include "exchange/exchange.h"
#include "integration/frmEMail.h"
#include "output/frmPrint.h"
#include "site/site.h"
#include "support/tab_walk.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

class KeyboardTest : public HostWindowTest {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        Retry().strDataPath = site.dataDir();
        site::fillDemoData(site.contactFile(), site.root() + QStringLiteral("/pictures"));
        startBrowsing();
    }
    static frmMain& main() { return forms::get<frmMain>(); }
};

forms::Control* controlNamed(forms::Form& form, const QString& name)
{
    for (forms::Control* c : form.controls())
        if (c->name() == name)
            return c;
    return nullptr;
}

forms::Control* focused(forms::Form& form) { return testsupport::focusedControl(form); }

void activate(forms::Form& form)
{
    form.widget()->activateWindow();
    QApplication::processEvents();
}

// A key as the keyboard gives it: to the widget with the focus, else to the window.
void press(forms::Form& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != form.widget())
        target = form.widget();
    QTest::keyClick(target, key, modifiers);
}

// The names of the controls Tab visits once round, from where the focus is.
QStringList tabCycle(forms::Form& form)
{
    QStringList visited;
    for (const forms::Control* c : testsupport::tabRound(form))
        visited << c->name();
    return visited;
}

// Tabs until the focus is on `target`; false when Tab never gets there.
bool tabTo(forms::Form& form, forms::Control& target)
{
    activate(form);
    for (int step = 0; step < 300 && QApplication::focusWidget(); ++step) {
        if (focused(form) == &target)
            return true;
        press(form, Qt::Key_Tab);
    }
    return false;
}

// ---- Buttons a keyboard reaches ----------------------------------------------------------------------

// The main window's picture buttons: Tab reaches each, Enter or Space does what a click does.
TEST_F(KeyboardTest, TabReachesTheMainWindowsPictureButtonsAndEnterOrSpacePressesThem)
{
    frmMain& m = main();
    const QStringList cycle = tabCycle(m);
    struct Case {
        const char* control;
        Qt::Key key;
        const char* does;  // the modal window it opens, or "notes font"
    };
    const Case cases[] = {
        {"Picture3", Qt::Key_Space, "frmAbout"},
        {"Picture11", Qt::Key_Space, "notes font"},
        {"Picture8", Qt::Key_Return, "notes font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        forms::Control* control = controlNamed(m, QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        EXPECT_THAT(cycle, Contains(QString::fromLatin1(c.control)));
        ASSERT_TRUE(tabTo(m, *control));
        const qsizetype modalsBefore = modals.shown().size();
        const double fontBefore = m.Text1.fontSize();
        press(m, c.key);
        const QString does = QString::fromLatin1(c.does);
        if (does == QLatin1String("notes font"))
            EXPECT_NE(m.Text1.fontSize(), fontBefore);
        else
            EXPECT_EQ(modals.shown().mid(modalsBefore), QStringList{does});
    }
    // the stamp buttons wait outside the window for Alt and their digit
    for (const char* stamp : {"Command6", "Command15", "Command16", "Command18", "Command24", "Command23"})
        EXPECT_THAT(cycle, Not(Contains(QString::fromLatin1(stamp))));
}

// With a company of the demo site shown, its picture buttons and its people's: Tab reaches each in the
// window's order, Enter or Space does what a click does, Escape closes the window it opens.
TEST_F(KeyboardTest, TheShownCompanysButtonsAreReachedByTabAndPressedByEnterOrSpace)
{
    frmMain& m = main();
    // the first person has notes, so that their marker shows
    testsupport::TempSite::exec(site.contactFile(),
                                QStringLiteral("UPDATE Dozudi_g SET Notes = 'Call after ten.' WHERE Name = 'JANE MORROW'"));
    chooseCompany(QStringLiteral("ACME INDUSTRIAL SUPPLY"));
    ASSERT_EQ(m.List1.text(), "JANE MORROW : ACCOUNT MANAGER");
    AppSettings().strNoteFont = QStringLiteral("10");  // the notes' default size

    // What the user and the host see after a key: the windows opened (with the person a contact form
    // shows, and whether Escape closed it), the boxes, the host's calls, the notes' font size.
    bool escaped = false;
    QString person;
    auto expectWindow = [&] {
        escaped = false;
        person = QString();
        modals.onNext([&](forms::Form& window) {
            if (auto* contact = dynamic_cast<frmAddContact*>(&window))
                person = QLatin1Char('"') + contact->Text1.text() + QLatin1Char('"');
            activate(window);
            press(window, Qt::Key_Escape);
            escaped = window.isSpent() || !window.visible();
        });
    };
    struct Case {
        const char* control;
        Qt::Key key;
        QStringList sees;
    };
    const Case cases[] = {
        {"Image1", Qt::Key_Space, {"window frmBigLogo closed by Escape"}},
        {"Picture3", Qt::Key_Return, {"window frmAbout closed by Escape"}},
        {"Picture8", Qt::Key_Space, {"notes font 7.25"}},
        {"Picture9", Qt::Key_Return, {"notes font 10"}},
        {"Picture11", Qt::Key_Space, {"notes font 11"}},
        {"picHasNotes", Qt::Key_Return, {"window frmAddContact \"JANE MORROW\" closed by Escape"}},
        {"Picture6", Qt::Key_Space, {"window frmAddContact \"\" closed by Escape"}},
        {"Picture14", Qt::Key_Return, {"window frmAddContact \"JANE MORROW\" closed by Escape"}},
        {"Picture7", Qt::Key_Space, {"box Delete Contact?"}},
        {"Picture24", Qt::Key_Return, {"host gBrowser http://www.acme.example"}},
        {"Picture25", Qt::Key_Space, {"host gBrowser mailto:SALES@ACME.EXAMPLE"}},
        {"Picture12", Qt::Key_Return, {"window frmRatings closed by Escape"}},
    };
    // From the focus the window opens with, Tab goes round the window's own stops in its controls'
    // order, then the pictures in theirs, past none of these.
    const QStringList cycle = tabCycle(m);
    const std::string shown = cycle.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(cycle.value(0), "Combo1") << shown;
    std::vector<std::pair<bool, qsizetype>> order;  // (a picture, place among the controls)
    for (const QString& name : cycle) {
        const auto at = std::find_if(m.controls().begin(), m.controls().end(),
                                     [&](forms::Control* control) { return control->name() == name; });
        order.emplace_back((*at)->clicksOnKeys(), at - m.controls().begin());
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << shown;
    for (const Case& c : cases)
        EXPECT_THAT(cycle, Contains(QString::fromLatin1(c.control)));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        forms::Control* control = controlNamed(m, QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(tabTo(m, *control));
        const qsizetype windows = modals.shown().size();
        const int asked = boxes.count();
        const qsizetype calls = host.calls().size();
        const double font = m.Text1.fontSize();
        if (c.sees.value(0).startsWith(QLatin1String("window")))
            expectWindow();
        if (QString::fromLatin1(c.control) == QLatin1String("Picture7"))
            boxes.answerNext(forms::vbNo);
        press(m, c.key);

        QStringList sees;
        for (const QString& window : modals.shown().mid(windows))
            sees << QStringLiteral("window ") + window + (person.isNull() ? QString() : QLatin1Char(' ') + person) +
                        (escaped ? QStringLiteral(" closed by Escape") : QString());
        for (int i = asked; i < boxes.count(); ++i)
            sees << QStringLiteral("box ") + boxes.asked(i).title;
        for (const automation::testing::Call& call : host.calls().mid(calls))
            if (call.member == QLatin1String("gBrowser"))
                sees << QStringLiteral("host gBrowser ") + call.args.value(0).variant().textOrEmpty();
        if (m.Text1.fontSize() != font)
            sees << QStringLiteral("notes font ") + QString::number(m.Text1.fontSize());
        EXPECT_EQ(sees, c.sees);
    }
    EXPECT_EQ(modals.leftOpen(), 0);
    EXPECT_EQ(entries(m.List1).size(), 2);  // the deletion was answered No
}

// The print preview is printed and closed without a mouse; its Cancel waits outside the window.
TEST_F(KeyboardTest, ThePrintPreviewsButtonsAreReachedByTabAndItClosesBySpaceOrEscape)
{
    forms::get<frmPrint>().show();
    const QStringList cycle = tabCycle(forms::get<frmPrint>());
    EXPECT_THAT(cycle, Contains(QStringLiteral("Picture3")));  // PRINT
    EXPECT_THAT(cycle, Contains(QStringLiteral("Picture4")));  // DIALOG
    EXPECT_THAT(cycle, Contains(QStringLiteral("Picture2")));  // X
    EXPECT_THAT(cycle, Not(Contains(QStringLiteral("Command1"))));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        frmPrint& preview = forms::get<frmPrint>();
        preview.show();
        if (key == Qt::Key_Space)
            ASSERT_TRUE(tabTo(preview, preview.Picture2));
        else
            activate(preview);
        press(preview, key);
        EXPECT_TRUE(preview.isSpent()) << QTest::toString(key);
    }
}

// The entry form opened to add a company: a code the user types takes the focus first and Tab goes on
// to the name; a code the system assigns is locked and passes the focus on to the name, or back past
// itself for Shift+Tab. The picture preview waits behind the boxes.
TEST_F(KeyboardTest, TabReachesTheCompanyCodeBoxOfANewCompanyWhenTheUserTypesIt)
{
    struct Case {
        int autoInc;
        QString code;
        QStringList cycleStart;  // from the focus the form opens with
    };
    const Case cases[] = {{0, "", {"Text1", "Text2", "Text3"}}, {1, "1000", {"Text2", "Text3", "Command1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoInc);
        AppSettings().bytAutoInc = c.autoInc;
        QStringList cycle;
        QString code;
        QString back;  // where Shift+Tab goes from the first stop
        modals.onNext<frmAddEntry>([&](frmAddEntry& entry) {
            QApplication::processEvents();
            code = entry.Text1.text();
            cycle = tabCycle(entry);
            press(entry, Qt::Key_Backtab, Qt::ShiftModifier);
            if (forms::Control* c = focused(entry))
                back = c->name();
            entry.unload();
        });
        main().Command14.click();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(cycle.mid(0, c.cycleStart.size()), c.cycleStart) << cycle.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(cycle.count(QStringLiteral("Text1")), c.autoInc ? 0 : 1);
        EXPECT_EQ(cycle.value(cycle.size() - 1), "Image1");
        // Going back is no trap: the locked code box passes Shift+Tab on backwards.
        EXPECT_EQ(back, "Image1");
    }
}

// ---- The selected person's picture -------------------------------------------------------------------

// The photo shows beside its own company only, while the people list has the focus: whichever way the
// focus leaves the list or another company is shown, no earlier person's portrait stays.
TEST_F(KeyboardTest, APersonsPictureShowsOnlyBesideTheirCompanyWhileThePeopleListHasTheFocus)
{
    frmMain& m = main();
    AppSettings().bytAutoInc = 0;
    site.addCompanies({{.code = QStringLiteral("2001"), .name = QStringLiteral("NEWCO SUPPLY")}});  // no people
    // The entry form adds a company without people and saves it.
    auto addingCompany = [&](const char* code, const char* name) {
        modals.onNext<frmAddEntry>([code, name](frmAddEntry& entry) {
            QApplication::processEvents();
            entry.Text1.setText(QString::fromLatin1(code));
            entry.Text2.setText(QString::fromLatin1(name));
            entry.Command16.click();
        });
    };
    struct Case {
        const char* way;
        std::function<void()> act;
        const char* company;  // shown after it
        const char* photo;    // the tooltip of the photo shown, or none
    };
    const Case cases[] = {
        {"Tab to ADD, Enter, a company without people saved",
         [&] {
             ASSERT_TRUE(tabTo(m, m.Command14));
             addingCompany("2002", "ORBIT TOOLS");
             press(m, Qt::Key_Return);
         },
         "ORBIT TOOLS", nullptr},
        {"ADD pressed while the list keeps the focus, a company without people saved",
         [&] {
             addingCompany("2003", "PIVOT TOOLS");
             m.Command14.click();
         },
         "PIVOT TOOLS", nullptr},
        {"a company without people shown while the list has the focus",
         [&] { m.Combo2.setText(QStringLiteral("NEWCO SUPPLY")); }, "NEWCO SUPPLY", nullptr},
        {"a company with people shown while the list has the focus",
         [&] { m.Combo2.setText(QStringLiteral("BOLTWORKS FASTENERS")); }, "BOLTWORKS FASTENERS", nullptr},
        {"Tab out of the list", [&] { press(m, Qt::Key_Tab); }, "ACME INDUSTRIAL SUPPLY", nullptr},
        {"Shift+Tab out of the list", [&] { press(m, Qt::Key_Tab, Qt::ShiftModifier); }, "ACME INDUSTRIAL SUPPLY",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        chooseCategory(QStringLiteral(" ALL CATEGORIES"));
        chooseCompany(QStringLiteral("ACME INDUSTRIAL SUPPLY"));
        activate(m);
        m.List1.setFocus();
        forms::testing::choose(m.List1, 1);
        ASSERT_TRUE(m.picImg.visible());
        ASSERT_EQ(m.Image5.toolTipText(), "INSIDE SALES");

        c.act();

        EXPECT_EQ(m.Combo2.text(), c.company);
        EXPECT_EQ(m.picImg.visible(), c.photo != nullptr);
        if (c.photo) {
            EXPECT_EQ(m.Image5.toolTipText(), c.photo);
        }
    }
    EXPECT_EQ(modals.leftOpen(), 0);
}

// ---- Option groups ---------------------------------------------------------------------------------

// In every group of options, Down chooses the next option, as its click does, on the screen and for a
// screen reader: a keyboard user who moves onto RESTORE and presses GO restores, and the backup they
// meant to restore from stays as it was.
TEST_F(KeyboardTest, ArrowKeysChooseTheOptionTheyMoveTo)
{
    Host().strAccessLevel = QStringLiteral("2");
    const QString backup = site.backupDir() + QStringLiteral("/RIVEDOR.BAK");
    ASSERT_TRUE(QFile::copy(site.contactFile(), backup));
    QFile backupFile(backup);
    ASSERT_TRUE(backupFile.open(QIODevice::ReadOnly));
    const QByteArray backupBytes = backupFile.readAll();
    backupFile.close();
    site.addCompanies({{.code = QStringLiteral("9001"), .name = QStringLiteral("AFTER THE BACKUP")}});
    auto companies = [&] {
        return testsupport::TempSite::rows(site.contactFile(), QStringLiteral("SELECT Vendor_Number FROM Listing"));
    };
    ASSERT_THAT(companies(), Contains(QStringLiteral("9001")));

    struct Case {
        const char* window;
        std::function<void()> open;
        const char* from;                               // the option checked first
        const char* to;                                 // the option Down chooses
        std::function<QString(forms::Form&)> clicked;   // what its Click did
        QString expected;
    };
    auto control = [](forms::Form& form, const char* name) { return controlNamed(form, QString::fromLatin1(name)); };
    const Case cases[] = {
        {"frmBackup", [&] { ShowBackupRestore(main().Picture1.picture(), site.dataDir(), site.backupDir()); }, "Option1",
         "Option2",
         [&](forms::Form& window) {
             // then GO, by the keyboard too
             if (!tabTo(window, *control(window, "Command1")))
                 return QStringLiteral("GO not reached");
             press(window, Qt::Key_Return);
             return QStringLiteral("restored: ") + (companies().contains(QStringLiteral("9001")) ? "no" : "yes");
         },
         "restored: yes"},
        {"frmExport", [&] { OpenDataExport(main().Picture1.picture()); }, "Option1", "Option2",
         [&](forms::Form& window) {
             auto* categories = static_cast<forms::ComboBox*>(control(window, "Combo1"));
             return QStringLiteral("categories ") + (categories->enabled() ? "open" : "closed");
         },
         "categories closed"},
        {"frmAdmin", [&] { ShowAdministration(); }, "Option1", "Option2",
         [&](forms::Form& window) {
             return QStringLiteral("next code ") + (control(window, "Text5")->enabled() ? "open" : "closed");
         },
         "next code open"},
        {"frmEMail", [&] { ShowEMailForm(); }, "Option3", "Option4",
         [&](forms::Form& window) {
             return QStringLiteral("directory ") + (control(window, "Combo1")->enabled() ? "open" : "closed") +
                    QStringLiteral(", accounts ") + (control(window, "Combo2")->enabled() ? "open" : "closed");
         },
         "directory closed, accounts open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QString seen;
        QStringList checked;
        modals.onNext([&](forms::Form& window) {
            auto* from = static_cast<forms::OptionButton*>(control(window, c.from));
            auto* to = static_cast<forms::OptionButton*>(control(window, c.to));
            if (!from || !to)
                return;
            from->setValue(true);
            if (!tabTo(window, *from))
                return;
            press(window, Qt::Key_Down);
            for (forms::OptionButton* option : {from, to})
                checked << option->name() + (option->value() ? " checked" : " clear") +
                               (QAccessible::queryAccessibleInterface(option->widget())->state().checked ? " (read checked)"
                                                                                                           : " (read clear)");
            if (!to->hasFocus())
                checked << QStringLiteral("focus elsewhere");
            seen = c.clicked(window);
            if (!window.isSpent() && window.visible())
                window.unload();
        });
        c.open();
        EXPECT_EQ(checked, (QStringList{QString::fromLatin1(c.from) + " clear (read clear)",
                                        QString::fromLatin1(c.to) + " checked (read checked)"}));
        EXPECT_EQ(seen, c.expected);
    }
    ASSERT_TRUE(backupFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(backupFile.readAll(), backupBytes) << "the backup restored from is left as it was";
    EXPECT_EQ(modals.leftOpen(), 0);
}

// ---- Escape ----------------------------------------------------------------------------------------

// A modal window without a Cancel button closes on Escape as by its close box; one with a Cancel
// button presses it, whichever control has the focus.
TEST_F(KeyboardTest, EscapeClosesAModalWindow)
{
    struct Case {
        const char* window;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"frmBigLogo", [] { ShowImageZoom(main().Image1.picture(), 2800, 1650); }},
        {"frmDefaults", [] { ShowDefaults(main().Picture1.picture()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        bool closed = false;
        modals.onNext([&](forms::Form& window) {
            activate(window);
            press(window, Qt::Key_Escape);
            closed = window.isSpent() || !window.visible();
        });
        c.open();
        ASSERT_THAT(modals.shown(), Contains(QString::fromLatin1(c.window)));
        EXPECT_TRUE(closed);
        EXPECT_EQ(modals.leftOpen(), 0);
    }
}

// Every window the main window opens, by its button, label, key or menu, closed again with Escape:
// nothing was changed, so the notes and the rating show as loaded and SAVE stays disabled.
TEST_F(KeyboardTest, EveryWindowTheMainWindowOpensClosesByEscapeWithTheNotesUnchangedAndSaveDisabled)
{
    frmMain& m = main();
    testsupport::TempSite::exec(site.contactFile(),
                                QStringLiteral("UPDATE Listing SET Notes = 'Call before noon.', Rating = '3' "
                                               "WHERE Company_Name = 'ACME INDUSTRIAL SUPPLY'"));
    chooseCompany(QStringLiteral("ACME INDUSTRIAL SUPPLY"));
    ASSERT_EQ(m.Text1.text(), "Call before noon.");
    ASSERT_FALSE(m.Command17.enabled());
    const QString rating = m.Picture12.toolTipText();
    forms::testing::PopupMenus popups;
    auto key = [&](forms::Control& on, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        activate(m);
        on.setFocus();
        press(m, k, modifiers);
    };
    auto menu = [&](const char* item) {
        popups.chooseNext(QString::fromLatin1(item));
        key(m.List1, Qt::Key_F10, Qt::ShiftModifier);
    };
    namespace t = forms::testing;
    struct Case {
        const char* way;
        std::function<void()> open;
        const char* window;  // the window it opens
    };
    const Case cases[] = {
        {"ADD", [&] { m.Command14.click(); }, "frmAddEntry"},
        {"EDIT", [&] { m.Command12.click(); }, "frmAddEntry"},
        {"COPY", [&] { m.Command19.click(); }, "frmAddEntry"},
        {"ADM", [&] { m.Command7.click(); }, "frmAdmin"},
        {"CLIP", [&] { m.Command1.click(); }, "frmMainClip"},
        {"LINK", [&] { m.Command21.click(); }, "frmLinks"},
        {"RPT", [&] { m.Command20.click(); }, "frmRepQuery"},
        {"BULK", [&] { m.Command3.click(); }, "frmBulkPrint"},
        {"FIND", [&] { m.Command11.click(); }, "frmSearch"},
        {"associated companies", [&] { m.Command2.click(); }, "frmRelative"},
        {"rating", [&] { t::click(m.Picture12); }, "frmRatings"},
        {"logo", [&] { t::click(m.Image1); }, "frmBigLogo"},
        {"banner", [&] { t::click(m.Picture3); }, "frmAbout"},
        {"new person", [&] { t::click(m.Picture6); }, "frmAddContact"},
        {"the person", [&] { t::click(m.Picture14); }, "frmAddContact"},
        {"n / N", [&] { t::click(m.Label45); }, "frmJump"},
        {"company code", [&] { t::click(m.Label22); }, "frmContactNum"},
        {"count badge", [&] { t::click(m.Label35); }, "frmResource"},
        {"company name", [&] { t::doubleClick(m.Label2); }, "frmDataZoom"},
        {"a field's caption", [&] { t::click(m.Label3); }, "frmDataZoom"},
        {"the notes' heading", [&] { t::click(m.Label47); }, "frmDataZoom"},
        {"F12", [&] { key(m.Combo2, Qt::Key_F12); }, "frmBarCode"},
        {"menu: attributes", [&] { menu("View Attributes"); }, "frmAddParams"},
        {"menu: copy the contact", [&] { menu("Copy Selected Contact"); }, "frmCopyContacts"},
        // the call timer stays beside the main window
        {"call timer",
         [&] {
             m.Command4.click();
             frmTimer& timer = forms::get<frmTimer>();
             activate(timer);
             press(timer, Qt::Key_Escape);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        m.Combo2.setText(QStringLiteral("ACME INDUSTRIAL SUPPLY"));  // loaded again: what the case finds is its own
        ASSERT_FALSE(m.Command17.enabled());
        bool closed = false;
        if (c.window)
            modals.onNext([&](forms::Form& window) {
                activate(window);
                press(window, Qt::Key_Escape);
                closed = window.isSpent() || !window.visible();
            });
        const qsizetype before = modals.shown().size();

        c.open();

        if (c.window) {
            EXPECT_THAT(modals.shown().mid(before), Contains(QString::fromLatin1(c.window)));
            EXPECT_TRUE(closed);
        } else {
            EXPECT_FALSE(forms::get<frmTimer>().visible());
        }
        EXPECT_EQ(m.Combo2.text(), "ACME INDUSTRIAL SUPPLY");
        EXPECT_EQ(m.Text1.text(), "Call before noon.");
        EXPECT_EQ(m.Picture12.toolTipText(), rating);
        EXPECT_EQ(Shown().strRating, "3");
        EXPECT_FALSE(m.Command17.enabled());
    }
    EXPECT_EQ(modals.leftOpen(), 0);
}

// ---- What a screen reader finds ----------------------------------------------------------------------

// Controls kept out of sight are hidden from screen readers too; their keys still work.
TEST_F(KeyboardTest, ControlsOutOfSightAreHiddenOnTheAccessibilityTreeAndKeepTheirKeys)
{
    frmAddContact& contact = forms::get<frmAddContact>();
    contact.show();
    frmPrint& preview = forms::get<frmPrint>();
    preview.show();
    QApplication::processEvents();
    // the contact form's stamp buttons "1" .. "6" and the preview's Cancel
    forms::Control* const hidden[] = {&contact.Command6,  &contact.Command15, &contact.Command3, &contact.Command18,
                                      &contact.Command24, &contact.Command23, &preview.Command1};
    for (forms::Control* control : hidden) {
        SCOPED_TRACE(control->form().formName().toStdString() + "." + control->name().toStdString());
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control->widget());
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->state().invisible);
        EXPECT_TRUE(control->visible());  // as the code set it
    }
    // Alt and a digit still stamp the contact's notes
    activate(contact);
    contact.Text8.setFocus();
    press(contact, Qt::Key_2, Qt::AltModifier);
    EXPECT_THAT(contact.Text8.text().toStdString(), ::testing::HasSubstr("--"));
    contact.hide();
    // Escape still presses the preview's Cancel
    activate(preview);
    press(preview, Qt::Key_Escape);
    EXPECT_TRUE(preview.isSpent());
}

// Each control is named by what it does: not "...", not "Yes".
TEST_F(KeyboardTest, ControlsAreNamedByWhatTheyDo)
{
    frmAdmin& admin = forms::get<frmAdmin>();
    admin.show();
    frmDefaults& defaults = forms::get<frmDefaults>();
    defaults.show();
    QApplication::processEvents();
    auto node = [](forms::Control& c) { return QAccessible::queryAccessibleInterface(c.widget()); };
    EXPECT_EQ(node(admin.Command1)->text(QAccessible::Name), "Click to select the location of the active database.");
    EXPECT_EQ(node(admin.Command6)->text(QAccessible::Name),
              "Click to select the location to store the backup database.");
    EXPECT_EQ(node(defaults.Check1)->text(QAccessible::Name), "Show Inactive watermark");
    EXPECT_EQ(node(defaults.Check1)->role(), QAccessible::CheckBox);
    // the blank button of the administrative functions shows as no control: a screen reader does not
    // meet it; the named ones beside it stay
    std::vector<QObject*> listed;
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(admin.widget())};
    while (!pending.empty()) {
        QAccessibleInterface* at = pending.back();
        pending.pop_back();
        listed.push_back(at->object());
        for (int i = 0; i < at->childCount(); ++i)
            pending.push_back(at->child(i));
    }
    EXPECT_THAT(listed, Not(Contains(admin.Command13.widget())));
    EXPECT_THAT(listed, Contains(admin.Command12.widget()));
    admin.hide();
    defaults.hide();
}

}  // namespace
