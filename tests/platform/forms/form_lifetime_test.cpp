// Loading on first touch, unloading back to the design state, modal windows, timers, menus, DoEvents.
#include "probe_forms.h"
#include "platform/forms/testing.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace forms;
namespace t = forms::testing;

namespace {

// One list takes the lines of both form classes and of the tests themselves, so the order of
// events and test steps can be checked together. Most checks compare the whole list, so one extra
// or missing event fails them; tests clear it just before the part they examine.
QStringList& journal()
{
    static QStringList lines;
    return lines;
}

class frmLife : public Form {
public:
    frmLife()
    {
        setCaption("Life");
        Load.connect([this] {
            journal() << "Form_Load";
            Text1.setText("loaded");
        });
        // A nonzero cancel keeps the form loaded. The mode goes into the journal because it tells
        // the two routes apart: 1 for unload() called by code, 0 for the close box.
        QueryUnload.connect([](int& cancel, int mode) {
            journal() << QStringLiteral("Form_QueryUnload %1").arg(mode);
            cancel = refuse ? 1 : 0;
        });
        Unload.connect([](int&) { journal() << "Form_Unload"; });
        Terminate.connect([] { journal() << "Form_Terminate"; });
        Resize.connect([] { journal() << "Form_Resize"; });
        Activate.connect([] { journal() << "Form_Activate"; });
        Timer1.setInterval(1);
        Timer1.setEnabled(false);
        // The equality stops the timer on exactly one tick: with stopAfter at 2, the first tick
        // leaves it running and the second switches it off. A stopAfter set at or below the
        // present count would never match.
        Timer1.Tick.connect([this] {
            ++ticks;
            if (ticks == stopAfter)
                Timer1.setEnabled(false);
        });
    }
    // Default member initialisers run before the constructor's body, so the controls exist by the
    // time handlers are connected to them.
    TextBox Text1{this};
    Timer Timer1{this};
    int ticks = 0;
    int stopAfter = 1;
    // Static, so the handler needs no instance and the value outlives a form; SetUp puts it back
    // to false for each test.
    static inline bool refuse = false;
};

// Written as the program's windows are: handlers named Control_Event, connected in the constructor.
class frmAsk : public Form {
public:
    frmAsk()
    {
        Load.connect(this, &frmAsk::Form_Load);
        Unload.connect(this, &frmAsk::Form_Unload);
        Command1.Click.connect(this, &frmAsk::Command1_Click);
        Text1.KeyDown.connect(this, &frmAsk::Text1_KeyDown);
        Text1.MouseDown.connect(this, &frmAsk::Text1_MouseDown);
    }
    TextBox Text1{this};
    CommandButton Command1{this};
    // Static, so a test can read the answer after the form that took it has unloaded.
    static inline QString answer;

private:
    void Form_Load()
    {
        journal() << "frmAsk Form_Load";
        get<frmAsk>().Command1.setCaption("OK");  // touching itself while loading: the same instance
    }
    void Form_Unload(int&) { journal() << "frmAsk Form_Unload"; }
    // The text is copied before unload(), since unloading gives up what the user typed. The unload
    // also ends a modal show of this form.
    void Command1_Click()
    {
        answer = Text1.text();
        unload();
    }
    void Text1_KeyDown(int& KeyCode, int) { journal() << QStringLiteral("Text1_KeyDown %1").arg(KeyCode); }
    void Text1_MouseDown() { journal() << "Text1_MouseDown"; }
};

class FormLifetime : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forms go first and the journal is cleared second, so lines written by handlers while old
        // forms are discarded do not reach the next test.
        discardAllForms();
        journal().clear();
        frmLife::refuse = false;
    }
    void TearDown() override { discardAllForms(); }
};

// Runs events until the condition holds or ten seconds have passed, so a missed event fails the
// test instead of hanging it. The condition is evaluated once more for the result and should
// therefore have no side effects.
template <class Condition>
bool waitFor(Condition condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

TEST_F(FormLifetime, TouchingAFormLoadsItHiddenOnce)
{
    frmLife& f = get<frmLife>();
    EXPECT_EQ(journal(), QStringList{"Form_Load"});
    EXPECT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.visible());
    EXPECT_EQ(f.Text1.text(), "loaded");
    EXPECT_EQ(&get<frmLife>(), &f);
    // The unchanged list shows that the second get returned the loaded form without running
    // Form_Load again.
    EXPECT_EQ(journal(), QStringList{"Form_Load"});
    EXPECT_TRUE(isLoaded<frmLife>());
    EXPECT_EQ(f.formName(), "frmLife");
}

TEST_F(FormLifetime, ShowingRaisesResizeThenActivate)
{
    frmLife& f = get<frmLife>();
    f.show();
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(journal(), (QStringList{"Form_Load", "Form_Resize", "Form_Activate"}));
    journal().clear();
    f.move(0, 0, 6000, 4000);
    EXPECT_EQ(journal(), QStringList{"Form_Resize"});
}

TEST_F(FormLifetime, UnloadReturnsTheFormToItsDesignState)
{
    frmLife& f = get<frmLife>();
    f.Text1.setText("typed by the user");
    f.show();
    journal().clear();

    EXPECT_TRUE(f.unload());
    EXPECT_EQ(journal(), (QStringList{"Form_QueryUnload 1", "Form_Unload"}));
    EXPECT_FALSE(f.visible());
    EXPECT_FALSE(isLoaded<frmLife>());

    journal().clear();
    // Terminate is held back until the form is next touched, and comes just before the new Load.
    // That is why f could still be asked for its state after unload(), while from here on the test
    // uses only fresh.
    frmLife& fresh = get<frmLife>();
    EXPECT_EQ(journal(), (QStringList{"Form_Terminate", "Form_Load"}));
    EXPECT_EQ(fresh.Text1.text(), "loaded");  // design "" then Form_Load's text, not the user's
    EXPECT_FALSE(fresh.visible());
}

TEST_F(FormLifetime, CancelInQueryUnloadKeepsTheFormLoaded)
{
    frmLife& f = get<frmLife>();
    f.show();
    frmLife::refuse = true;
    journal().clear();
    EXPECT_FALSE(f.unload());
    t::closeBox(f);
    // Both routes ask and both are refused, so no Form_Unload follows either question.
    EXPECT_EQ(journal(), (QStringList{"Form_QueryUnload 1", "Form_QueryUnload 0"}));
    EXPECT_TRUE(f.isLoaded());
    EXPECT_TRUE(f.visible());
}

TEST_F(FormLifetime, TheCloseBoxUnloadsWithItsOwnMode)
{
    frmLife& f = get<frmLife>();
    f.show();
    journal().clear();
    t::closeBox(f);
    EXPECT_EQ(journal(), (QStringList{"Form_QueryUnload 0", "Form_Unload"}));
    EXPECT_FALSE(isLoaded<frmLife>());
}

TEST_F(FormLifetime, ATestPlaysTheUserOfAModalForm)
{
    // The driver has to exist before show(vbModal), which returns only when the form goes; the
    // callback plays the user in the meantime.
    t::ModalDriver modal;
    modal.onNext<frmAsk>([](frmAsk& ask) {
        journal() << "shown: " + ask.Text1.text();
        // The expected journal has no Text1_KeyDown line, although that handler is connected, so
        // typing through this helper must not raise KeyDown.
        t::type(ask.Text1, "!");
        t::click(ask.Command1);
    });
    journal() << "before";
    frmAsk& ask = get<frmAsk>();
    ask.Text1.setText("question");
    ask.show(vbModal);
    journal() << "after";

    EXPECT_EQ(journal(), (QStringList{"before", "frmAsk Form_Load", "shown: question", "frmAsk Form_Unload", "after"}));
    // The caption set in Form_Load is still readable after the unload, because the form has not
    // been touched through get again.
    EXPECT_EQ(ask.Command1.caption(), "OK");
    EXPECT_EQ(frmAsk::answer, "question!");
    EXPECT_EQ(modal.shown(), QStringList{"frmAsk"});
    EXPECT_EQ(modal.leftOpen(), 0);
    EXPECT_FALSE(isLoaded<frmAsk>());
}

// With no onNext callback the driver closes the form itself through the close box, hence mode 0
// and a count of 1. The journal is searched rather than compared because showing the form writes
// lines too.
TEST_F(FormLifetime, AModalFormTheTestLeavesOpenIsClosedAndCounted)
{
    t::ModalDriver modal;
    frmLife& f = get<frmLife>();
    journal().clear();
    f.show(vbModal);
    EXPECT_EQ(modal.shown(), QStringList{"frmLife"});
    EXPECT_EQ(modal.leftOpen(), 1);
    EXPECT_TRUE(journal().contains("Form_QueryUnload 0"));
    EXPECT_FALSE(f.visible());
}

TEST_F(FormLifetime, ModalShowRunsANestedEventLoopUntilTheFormGoes)
{
    frmLife& f = get<frmLife>();
    journal().clear();
    bool modalInside = false;
    // Queued before show(), which blocks; the callback can run only once the nested loop handles
    // events. The modal state is recorded inside it because it is gone when show() returns.
    QTimer::singleShot(0, [&] {
        journal() << "inside the loop";
        modalInside = f.isModal() && f.visible();
        f.unload();
    });
    f.show(vbModal);
    journal() << "show returned";
    EXPECT_TRUE(modalInside);
    EXPECT_FALSE(f.isModal());
    EXPECT_EQ(journal(), (QStringList{"Form_Resize", "Form_Activate", "inside the loop", "Form_QueryUnload 1",
                                      "Form_Unload", "show returned"}));
}

TEST_F(FormLifetime, HidingEndsTheModalLoopButKeepsTheFormLoaded)
{
    frmLife& f = get<frmLife>();
    QTimer::singleShot(0, [&] { f.hide(); });
    f.show(vbModal);
    EXPECT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.visible());
}

TEST_F(FormLifetime, TimersTickWhileEnabledOnALoadedForm)
{
    frmLife& f = get<frmLife>();
    f.stopAfter = 2;
    f.Timer1.setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return f.ticks >= 2; }));
    // Gives a surplus tick the chance to arrive before the count is checked for exactly 2.
    DoEvents();
    EXPECT_EQ(f.ticks, 2);  // the handler switched it off
    EXPECT_FALSE(f.Timer1.enabled());
}

TEST_F(FormLifetime, MinimisedAndRestoredSizesRaiseResize)
{
    // At 15 twips per pixel the size is a whole number of pixels, 13875 / 15 = 925 by 9330 / 15 =
    // 622, so the restored height can be compared exactly.
    t::ScopedTwipsPerPixel units(15);
    frmLife& f = get<frmLife>();
    f.move(0, 0, 13875, 9330);
    f.show();
    journal().clear();
    f.setWindowState(vbMinimized);
    EXPECT_LT(f.height(), 2200);  // the layout's steps with negative sizes fail then
    EXPECT_THROW(f.Text1.setHeight(f.height() - 2200), vb::RuntimeError);
    f.setWindowState(vbNormal);
    EXPECT_EQ(f.height(), 9330);
    EXPECT_EQ(journal(), (QStringList{"Form_Resize", "Form_Resize"}));
    f.unload();
}

TEST_F(FormLifetime, DoEventsRunsWhatIsWaiting)
{
    bool ran = false;
    // A queued call waits for the event loop even on the same thread, so ran stays false until
    // DoEvents.
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(ran);
    DoEvents();
    EXPECT_TRUE(ran);
}

TEST_F(FormLifetime, TheScreensHourglassCoversTheApplication)
{
    screen().setMousePointer(vbHourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt stacks override cursors. Setting the hourglass twice must still leave just one, or the
    // single vbDefault below would not bring the cursor back to none.
    screen().setMousePointer(vbHourglass);
    screen().setMousePointer(vbDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(screen().mousePointer(), vbDefault);
}

TEST_F(FormLifetime, PopupMenuOffersItsItemsAndRunsTheChosenOne)
{
    t::PopupMenus popups;
    frmProbe& f = get<frmProbe>();
    f.log.clear();
    // Each choice serves one popup, so the third call below, with none set, counts as dismissed.
    // The menu's own Click comes every time, before any item's.
    popups.chooseNext("One");
    f.popupMenu(f.menPopup);
    popups.chooseNext("Two");  // disabled: choosing it does nothing
    f.popupMenu(f.menPopup);
    f.popupMenu(f.menPopup);   // dismissed

    EXPECT_EQ(f.log, (QStringList{"menPopup_Click", "menOne_Click", "menPopup_Click", "menPopup_Click"}));
    // An assertion, because the lines below index into the list. The separator is reported as an
    // enabled entry with the caption "-".
    ASSERT_EQ(popups.shown().size(), 3u);
    EXPECT_EQ(popups.shown()[0].menu, "Main");
    EXPECT_EQ(popups.shown()[0].captions, (QStringList{"One", "-", "Two"}));
    EXPECT_EQ(popups.shown()[0].enabled, (std::vector<bool>{true, true, false}));
}

TEST_F(FormLifetime, LoadedFormsListsTheLoadedOnes)
{
    frmLife& f = get<frmLife>();
    frmAsk& ask = get<frmAsk>();
    auto loaded = loadedForms();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), &f), loaded.end());
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), &ask), loaded.end());
    ask.unload();
    // The list is fetched again because the earlier one is a snapshot. Looking for addresses
    // instead of counting keeps the test independent of other loaded forms.
    loaded = loadedForms();
    EXPECT_EQ(std::find(loaded.begin(), loaded.end(), &ask), loaded.end());
}

}  // namespace
