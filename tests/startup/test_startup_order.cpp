// The start-up leaves the main window exactly as its steps run one after the other, none left out:
// every control's caption, text, tooltip, list, selection, picture, state and place, and the shown
// company's module state.
#include "startup_fixture.h"

#include "browser/browser.h"
#include "common/rating_names.h"
#include "common/retry_state.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "companies/rating_texts.h"
#include "browser/access_rights.h"
#include "data/frame.h"
#include "data/settings_store.h"
#include "data/upgrades.h"
#include "common/registry_settings.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QCryptographicHash>
#include <QImage>
#include <gmock/gmock.h>

using ::testing::IsEmpty;

namespace {

// The leading blank is part of the text. The step-by-step run sets Combo1 to exactly this string,
// and the case table stores the same spelling as StCat.
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");

// Turns a picture into its size plus a SHA-1 of its raw pixel bytes, so two pictures compare as
// one short line of text. A null image gives "0x0" with the hash of no bytes, so two empty
// pictures count as equal.
QString pictureId(const forms::Picture& picture)
{
    const QImage image = picture.toImage();
    return QStringLiteral("%1x%2 %3")
        .arg(image.width())
        .arg(image.height())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1)
                .toHex()));
}

// Joins a list into one line in which order and number both count: ACME and BOLTS become "[ACME |
// BOLTS]", and the same two swapped make a different line.
QString entries(const QStringList& items) { return QLatin1Char('[') + items.join(QStringLiteral(" | ")) + QLatin1Char(']'); }

// What the user sees of the main window and what the next command reads of the shown company, one
// line per property.
QStringList windowState(frmMain& m)
{
    // These six lines come before the control lines in every result. `differences` compares by
    // position, so a line added here or below must be added for both runs, whatever their state.
    QStringList state{QStringLiteral("caption = ") + m.caption(),
                      QStringLiteral("visible = %1").arg(m.visible()),
                      QStringLiteral("windowState = %1").arg(m.windowState()),
                      QStringLiteral("strRating = ") + Shown().strRating,
                      QStringLiteral("strLogoPath = ") + Shown().strLogoPath,
                      QStringLiteral("strRatingText = ") + entries(QStringList(strRatingText().begin(), strRatingText().end()))};
    int index = 0;
    for (forms::Control* c : m.controls()) {
        // The running number keeps controls of equal name apart and makes a change in the
        // controls' order visible. A line then reads like "#3 Combo1 Text = ACME".
        const QString name = QStringLiteral("#%1 %2 ").arg(index++).arg(c->name());
        const auto add = [&](const char* property, const QString& value) {
            state << name + QLatin1String(property) + QStringLiteral(" = ") + value;
        };
        add("Visible", QString::number(c->visible()));
        add("Enabled", QString::number(c->enabled()));
        add("ToolTipText", c->toolTipText());
        add("Place", QStringLiteral("%1 %2 %3 %4").arg(c->left()).arg(c->top()).arg(c->width()).arg(c->height()));
        add("Font", QStringLiteral("%1 %2").arg(c->fontName()).arg(c->fontSize()));
        // The first cast that succeeds picks the extra lines. A control of a type not named in
        // this chain is still compared by the five common properties above.
        if (auto* label = dynamic_cast<forms::Label*>(c)) {
            add("Caption", label->caption());
        } else if (auto* text = dynamic_cast<forms::TextBox*>(c)) {
            add("Text", text->text());
        } else if (auto* combo = dynamic_cast<forms::ComboBox*>(c)) {
            QStringList items;
            for (int i = 0; i < combo->listCount(); ++i)
                items << combo->list(i);
            add("List", entries(items));
            add("ListIndex", QString::number(combo->listIndex()));
            add("Text", combo->text());
        } else if (auto* list = dynamic_cast<forms::ListBox*>(c)) {
            QStringList items;
            for (int i = 0; i < list->listCount(); ++i)
                items << list->list(i);
            add("List", entries(items));
            add("ListIndex", QString::number(list->listIndex()));
        } else if (auto* button = dynamic_cast<forms::CommandButton*>(c)) {
            add("Caption", button->caption());
            add("Picture", pictureId(button->picture()));
        } else if (auto* check = dynamic_cast<forms::CheckBox*>(c)) {
            add("Value", QString::number(check->value()));
        } else if (auto* option = dynamic_cast<forms::OptionButton*>(c)) {
            add("Value", QString::number(option->value()));
        } else if (auto* box = dynamic_cast<forms::PictureBox*>(c)) {
            add("Picture", pictureId(box->picture()));
        } else if (auto* image = dynamic_cast<forms::Image*>(c)) {
            add("Picture", pictureId(image->picture()));
        }
    }
    return state;
}

// The lines of `actual` that differ from `expected`, for a readable failure.
QStringList differences(const QStringList& expected, const QStringList& actual)
{
    QStringList out;
    // Runs to the end of the longer list. `value` gives an empty string past the end, so with two
    // expected lines and three actual ones the third is reported against an empty expected line.
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i)
        if (expected.value(i) != actual.value(i))
            out << QStringLiteral("expected: ") + expected.value(i) + QStringLiteral("\n  actual: ") + actual.value(i);
    return out;
}

// Supplies the two halves of the comparison: a reset that lets one test start the program several
// times, and the start-up written out as plain steps. Those steps are the expected side, so a step
// added to the program's start-up or moved within it has to be added or moved here too.
class StartupOrderTest : public StartupTest {
protected:
    // As a new process: no window, settings, retry state, rating names or shown company.
    void freshProcess()
    {
        // The windows go before the state they were filled from is reset. The site's data is left
        // alone, so the next run reads the same companies and settings as the one before.
        forms::discardAllForms();
        ResetSettings();
        ResetRetryState();
        ResetRatingTexts();
        ResetShownCompany();
        ResetBrowserState();
        ResetRegistryVariables();
        boxes.clear();
        ends = 0;  // closing the windows would have ended the old process
    }

    // Every step of the start-up in its order, each run in full, none skipped.
    void startStepByStep(const QString& alertTarget)
    {
        handOver();
        Host().strAlertTarget = alertTarget;
        frmMain& m = main();
        m.setCaption(QStringLiteral("MORV") + vb::Chr(153) + QStringLiteral(" Pellorin"));
        LoadRetryCount();
        AppSettings().strPrintBgColor = QStringLiteral("#EBEBEB");
        LoadDataPath();
        CountCompanies();
        CheckVersionUpgrades();
        LoadSecuritySettings();
        AppSettings().strMonthFirst = QStringLiteral("True");
        ApplyAccessRights();
        LoadRatingTexts();
        LoadCategoryCombos();
        // Swallows vb::RuntimeError only, so a category text that Combo1 refuses with that error
        // does not keep the later steps from running. Any other exception still fails the test.
        const auto ignoringErrors = [](const std::function<void()>& step) {
            try {
                step();
            } catch (const vb::RuntimeError&) {
            }
        };
        // A target of nothing but blanks counts as no alert. The plain start then takes its
        // category from the stored setting.
        if (vb::Trim(alertTarget).isEmpty()) {
            ignoringErrors([&] { m.Combo1.setText(AppSettings().strStCat); });
        } else {
            // An alert passes over the stored category, as its company may belong to another one.
            // In the last case StCat is CONTRACTORS, yet all categories are chosen before the
            // company is looked for.
            ignoringErrors([&] { m.Combo1.setText(kAllCategories); });
            try {
                m.Combo2.setText(alertTarget);
            } catch (const vb::RuntimeError&) {
                // Reached when Combo2 refuses the company name. The box is part of the comparison:
                // the test checks the boxes of this run against those of the real start.
                forms::MsgBox(QStringLiteral("The object referenced in this alert / reminder no longer exists."),
                              forms::vbOKOnly | forms::vbCritical, QStringLiteral("Invalid Object"));
            }
        }
        // The window state and the visibility of Command29 are settled before Form_Resize runs, so
        // the layout is worked out from their final values.
        if (AppSettings().bytMaxScreen == 1)
            m.setWindowState(forms::vbMaximized);
        if (!AppSettings().blnUseMaps)
            m.Command29.setVisible(false);
        m.hide();
        m.Form_Resize();
        // A size of zero or less falls back to 8.25, while a stored 12 is used as 12.
        m.Text1.setFontSize(AppSettings().intNoteFontSize > 0 ? double(AppSettings().intNoteFontSize) : 8.25);
        m.show(forms::vbModeless);
    }
};

// Each case runs twice over the same site: first the real start, then the written-out steps. The
// case holds if both leave the same lines and the same boxes.
TEST_F(StartupOrderTest, MainWindowEndsAsEveryStepInTurnLeavesIt)
{
    struct Case {
        const char* name;
        const char* stCat;
        const char* alert;  // nullptr: a plain start
    };
    // The first four cases take the branch without an alert and the last two the branch with one.
    // In each branch one case names something the site does not have.
    const Case cases[] = {
        {"no start-up category: all categories", "", nullptr},
        {"all categories named", " ALL CATEGORIES", nullptr},
        {"a start-up category", "SUPPLIERS", nullptr},
        {"a start-up category that is gone", "GONE", nullptr},
        {"an alert", "", "BOLTS"},
        {"an alert for a company that is gone", "CONTRACTORS", "GONE INC"},
    };
    testsupport::TempSite& s = makeSite();
    // The companies are entered out of order by code and by name, and they differ in category,
    // rating and notes. A sorting, filtering or filling step missing from one run can therefore
    // show up as a differing line.
    s.addCompanies({{.code = "C3", .name = "CRANES", .category = "CONTRACTORS", .rating = "5", .city = "ROCKFORD"},
                    {.code = "A1", .name = "ACME", .category = "SUPPLIERS", .rating = "1", .notes = "Prompt payer."},
                    {.code = "B2", .name = "BOLTS", .category = "SUPPLIERS", .rating = "3"},
                    {.code = "D4", .name = "DRILLS", .category = "INACTIVE", .rating = "9"}});
    s.addPeople({{.companyCode = "A1", .name = "ANNA", .title = "BUYER"},
                 {.companyCode = "A1", .name = "OTTO"},
                 {.companyCode = "B2", .name = "BERT", .title = "SALES"}});
    s.addAssociation(QStringLiteral("A1"), QStringLiteral("B2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before both runs and not set again between them, so each run loads the same
        // category from the settings.
        setSecurity(QStringLiteral("StCat"), QString::fromLatin1(c.stCat));

        freshProcess();
        if (c.alert)
            startWithAlert(QString::fromLatin1(c.alert));
        else
            start();
        // Window and boxes are copied into strings here because the next freshProcess discards the
        // form and clears the boxes.
        const QStringList started = windowState(main());
        const QStringList startedBoxes = shownBoxes();

        freshProcess();
        startStepByStep(c.alert ? QString::fromLatin1(c.alert) : QString());
        const QStringList stepByStep = windowState(main());

        EXPECT_THAT(differences(stepByStep, started), IsEmpty());
        EXPECT_EQ(startedBoxes, shownBoxes());
        EXPECT_EQ(ends, 0);
    }
}

// The company shown first names its rating in the rating picture's tooltip.
TEST_F(StartupOrderTest, FirstCompanyShownNamesItsRating)
{
    // The two ratings differ, so a tooltip built from the wrong company's rating would not match
    // entry 4.
    makeSite().addCompanies({{.code = "A1", .name = "ACME", .rating = "4"}, {.code = "B2", .name = "BOLTS", .rating = "1"}});

    start();

    EXPECT_EQ(main().Combo2.text(), QStringLiteral("ACME"));
    EXPECT_EQ(main().Picture12.toolTipText(), QStringLiteral("Rating: ") + strRatingText()[4]);
    // Keeps the check above from passing on nothing: with an empty rating name, a tooltip of just
    // "Rating: " would satisfy it.
    EXPECT_NE(strRatingText()[4], QString());
}

}  // namespace
