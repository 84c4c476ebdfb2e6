// The rating picker as a user meets it: the names, the highlight under the pointer, a pick that
// changes only the screen, and Esc that changes nothing.
#include "company_fixture.h"

#include "common/rating_names.h"
#include "common/rating_picture.h"
#include "common/shown_company.h"
#include "companies/frmRatings.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <gmock/gmock.h>

namespace {

namespace t = forms::testing;

// The pointer moving over a control's middle.
void hover(forms::Control& control)
{
    // The point is the middle in the widget's own coordinates, with the global one mapped from it,
    // and no button is held. sendEvent delivers the move before it returns, so the highlight can
    // be read straight after the call.
    QWidget* w = control.widget();
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Every test starts from the same state: one company, A1, stored with rating 2 and shown in the
// main window. Expectations such as an enabled save button are measured against that 2.
class RatingsTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        addCompanies({{.code = QStringLiteral("A1"), .name = QStringLiteral("ACME"), .category = QStringLiteral("VENDORS"),
                       .rating = QStringLiteral("2")}});
        start();
        chooseCompany(QStringLiteral("ACME"));
    }
    // The user clicks the rating picture; `user` acts in the picker.
    void openPicker(std::function<void(frmRatings&)> user)
    {
        // The action is registered before the click, because the click is what opens the picker.
        // `user` is captured by copy, and waiting events are run first so that it meets a settled
        // form.
        modals.onNext<frmRatings>([user](frmRatings& f) {
            QApplication::processEvents();
            user(f);
        });
        t::click(main().Picture12);
    }
    // Gives one letter per label, Label1 first. W stands for any colour other than vbYellow, so it
    // says "not highlighted" and not "white".
    static QStringList colours(frmRatings& f)
    {
        QStringList c;
        for (forms::Label* l : {&f.Label1, &f.Label2, &f.Label3, &f.Label4, &f.Label5, &f.Label6})
            c << (l->foreColor() == forms::vbYellow ? QStringLiteral("Y") : QStringLiteral("W"));
        return c;
    }
};

TEST_F(RatingsTest, PickingARatingShowsItAndEnablesTheSaveButtonOnly)
{
    QStringList shownNames;
    QStringList highlights;
    openPicker([&](frmRatings& f) {
        EXPECT_TRUE(samePicture(f.Picture8.picture(), main().Picture1.picture()));
        for (forms::Label* l : {&f.Label1, &f.Label2, &f.Label3, &f.Label4, &f.Label5, &f.Label6})
            shownNames << l->caption();
        // The pointer goes over a row, then over Picture7, which is no rating row, then over
        // another row. The second reading must therefore be all W: leaving a row takes its
        // highlight away.
        hover(f.Picture2);
        highlights << colours(f).join(QString());
        hover(f.Picture7);
        highlights << colours(f).join(QString());
        hover(f.Picture4);
        highlights << colours(f).join(QString());
        t::click(f.Picture2);
    });

    EXPECT_THAT(shownNames, ::testing::ElementsAre(" = SUPERIOR; PREFERRED STATUS", " = EXCELLENT", " = GOOD; ABOVE AVERAGE",
                                                   " = AVERAGE", " = POOR", " = BAD"));
    EXPECT_THAT(highlights, ::testing::ElementsAre("WYWWWW", "WWWWWW", "WWWYWW"));
    // Rows are numbered from the best rating down while the rating counts up, so the rating is 6
    // minus the picture's number: Picture2 gives 4.
    EXPECT_EQ(Shown().strRating, "4");
    EXPECT_TRUE(samePicture(main().Picture12.picture(), RatingPicture(4)));
    EXPECT_EQ(main().Picture12.toolTipText(), "Rating: EXCELLENT");
    EXPECT_TRUE(main().Command17.enabled());
    EXPECT_EQ(listing(QStringLiteral("A1"), QStringLiteral("Rating")), "2");  // stored only by the save
    EXPECT_EQ(modals.leftOpen(), 0);
}

TEST_F(RatingsTest, EscapeLeavesEverythingAsItWas)
{
    // Esc is sent to the first row of stars, whose rating is 5. Had the key counted as a pick,
    // strRating would read 5 instead of the loaded 2.
    openPicker([](frmRatings& f) { t::pressKey(f.Picture1, forms::vbKeyEscape); });

    EXPECT_EQ(Shown().strRating, "2");
    EXPECT_TRUE(samePicture(main().Picture12.picture(), RatingPicture(2)));
    EXPECT_FALSE(main().Command17.enabled());
    EXPECT_EQ(modals.leftOpen(), 0);
}

// SAVE tells whether the notes or the rating on the screen differ from the company as loaded: a pick
// of the rating shown, or an edit taken back, leaves nothing to save.
TEST_F(RatingsTest, SaveIsEnabledOnlyWhileTheNotesOrTheRatingDifferFromTheCompanyAsLoaded)
{
    // Indexed by rating: stars[0] is Picture6 and stars[5] is Picture1. Pointers to members are
    // used because the form itself is only known once the picker is open.
    forms::PictureBox frmRatings::*const stars[] = {&frmRatings::Picture6, &frmRatings::Picture5, &frmRatings::Picture4,
                                                    &frmRatings::Picture3, &frmRatings::Picture2, &frmRatings::Picture1};
    // `rating` is held by reference inside the action, so this relies on openPicker running the
    // picker before it returns.
    auto pick = [&](int rating) { openPicker([&](frmRatings& f) { t::click(f.*stars[rating]); }); };
    struct Step {
        const char* does;
        std::function<void()> act;
        bool save;
    };
    // The steps build on each other and must keep their order. The third returns to the loaded
    // rating 2, so the typed letter alone enables the button in the fourth, and Backspace can
    // disable it again in the fifth.
    const Step steps[] = {
        {"the rating shown picked", [&] { pick(2); }, false},
        {"another rating picked", [&] { pick(4); }, true},
        {"the first rating picked again", [&] { pick(2); }, false},
        {"a letter typed into the notes", [&] { t::type(main().Text1, QStringLiteral("x")); }, true},
        {"the letter taken back", [&] { t::pressKey(main().Text1, forms::vbKeyBack); }, false},
    };
    main().Text1.setFocus();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.does);
        step.act();
        EXPECT_EQ(main().Command17.enabled(), step.save);
    }
    EXPECT_EQ(modals.leftOpen(), 0);
}

// Without a mouse: a screen reader hears each row of stars as a push button named by its rating and
// presses one; the keyboard reaches each row by Tab and takes it with Space or Enter.
TEST_F(RatingsTest, ARatingIsChosenByAScreenReaderOrTheKeyboard)
{
    QStringList heard;
    openPicker([&](frmRatings& f) {
        for (forms::PictureBox* stars : {&f.Picture1, &f.Picture2, &f.Picture3, &f.Picture4, &f.Picture5, &f.Picture6}) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(stars->widget());
            // "tab" needs both the state told to the screen reader and the widget's real focus
            // policy, so a row that only claims to be focusable is heard as "-". The accessible
            // name is the label's text without its leading " = ".
            heard << QStringLiteral("%1 %2 %3")
                         .arg(node->role() == QAccessible::PushButton ? "button" : "not a button",
                              node->state().focusable && (stars->widget()->focusPolicy() & Qt::TabFocus) ? "tab" : "-",
                              node->text(QAccessible::Name));
        }
        QAccessibleInterface* good = QAccessible::queryAccessibleInterface(f.Picture3.widget());
        // A failed ASSERT leaves only this lambda, so the checks after openPicker still run.
        ASSERT_NE(good->actionInterface(), nullptr);
        good->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    EXPECT_THAT(heard, ::testing::ElementsAre("button tab SUPERIOR; PREFERRED STATUS", "button tab EXCELLENT",
                                              "button tab GOOD; ABOVE AVERAGE", "button tab AVERAGE", "button tab POOR",
                                              "button tab BAD"));
    EXPECT_EQ(Shown().strRating, "3");
    EXPECT_EQ(modals.leftOpen(), 0);

    struct Case {
        int key;
        forms::PictureBox frmRatings::*stars;
        const char* rating;
    };
    // The screen reader's pick left 3 on the screen and nothing was saved, so the loaded rating is
    // still 2. Both 1 and 4 differ from it, which is why the save button must be enabled after
    // each case.
    const Case cases[] = {{forms::vbKeySpace, &frmRatings::Picture5, "1"},
                          {forms::vbKeyReturn, &frmRatings::Picture2, "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        openPicker([&](frmRatings& f) {
            (f.*c.stars).setFocus();
            t::pressKey(f.*c.stars, c.key);
        });
        EXPECT_EQ(Shown().strRating, c.rating);
        EXPECT_TRUE(main().Command17.enabled());
        EXPECT_EQ(modals.leftOpen(), 0);
    }
}

}  // namespace
