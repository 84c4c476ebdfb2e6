// The event rules handlers depend on: which property settings raise which events, nested in the
// caller; the errors a caller sees; keys; sorted lists; labels.
#include "probe_forms.h"
#include "platform/forms/testing.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractSlider>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace forms;
namespace t = forms::testing;

namespace {

// Tests the rules that event handlers rely on by acting on the controls of a probe form, which
// logs its events as text in the order they arrive. Tables of cases feed the parameterised tests,
// and plain tests cover sequences that need several steps. A case acts either as code, by setting
// a property, or as the user, through the testing helpers or Qt's key events, because the two
// often raise different events. Most tests clear the log after the set-up and before the act, so
// that only the act's own events count. The fill tests need no expected list: adding entries one
// by one is their reference.
struct EventCase {
    const char* name;
    std::function<void(frmProbe&)> act;
    QStringList expected;  // the log, in order
};
// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Without it, a failing case would be printed as raw bytes instead of its name.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }


// Instantiated with the prefix Forms, these cases run as the suite Forms/EventRules, apart from
// the plain tests below that are also called EventRules.
class EventRules : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventRules, RaisesExactlyTheseEventsNestedInTheCaller)
{
    const EventCase& c = GetParam();
    frmProbe f;
    f.load();
    f.log.clear();
    // The two marks prove that the events come nested in the call. For setListIndex(1) on Combo2
    // the log must read before, Combo2_Click beta 1, after; an event put off until later would
    // miss its place between them.
    f.log << "before";
    c.act(f);
    f.log << "after";
    EXPECT_EQ(f.log, QStringList{"before"} + c.expected + QStringList{"after"});
}

// A combo box of list style raises Click each time code sets it to an entry, even the selected one.
const EventCase kEventCases[] = {
    {"ListStyleComboListIndex", [](frmProbe& f) { f.Combo2.setListIndex(1); }, {"Combo2_Click beta 1"}},
    {"ListStyleComboSameIndexTwice",
     [](frmProbe& f) {
         // Two equal settings give two Clicks here. The list box further down differs: there the
         // second setting of the same index from code is silent, while a second click by the user
         // is not.
         f.Combo2.setListIndex(0);
         f.Combo2.setListIndex(0);
     },
     {"Combo2_Click alpha 0", "Combo2_Click alpha 0"}},
    {"ListStyleComboTextIgnoresCase", [](frmProbe& f) { f.Combo2.setText("GAMMA"); }, {"Combo2_Click gamma 2"}},
    {"ListStyleComboNoSelectionRaisesNothing", [](frmProbe& f) { f.Combo2.setListIndex(-1); }, {}},
    {"ListStyleComboUserChoice", [](frmProbe& f) { t::choose(f.Combo2, 2); }, {"Combo2_Click gamma 2"}},
    {"DropDownComboTextRaisesChange", [](frmProbe& f) { f.Combo1.setText("delta"); }, {"Combo1_Change delta"}},
    {"DropDownComboListIndexRaisesClick", [](frmProbe& f) { f.Combo1.setListIndex(0); }, {"Combo1_Click gamma"}},
    {"DropDownComboTyping", [](frmProbe& f) { t::type(f.Combo1, "ab"); }, {"Combo1_Change a", "Combo1_Change ab"}},
    {"ListBoxListIndex", [](frmProbe& f) { f.List1.setListIndex(2); }, {"List1_Click 2"}},
    {"ListBoxSameIndexRaisesNothing",
     [](frmProbe& f) {
         f.List1.setListIndex(1);
         f.List1.setListIndex(1);
     },
     {"List1_Click 1"}},
    {"ListBoxUserClick", [](frmProbe& f) { t::choose(f.List1, 0); }, {"List1_Click 0"}},
    {"ListBoxUserClickOnSelectedEntry",
     [](frmProbe& f) {
         t::choose(f.List1, 0);
         t::choose(f.List1, 0);
     },
     {"List1_Click 0", "List1_Click 0"}},
    {"CheckListSelected", [](frmProbe& f) { f.List2.setSelected(1, true); }, {"List2_ItemCheck 1 1"}},
    {"CheckListUserCheck", [](frmProbe& f) { t::check(f.List2, 2, true); }, {"List2_ItemCheck 2 1"}},
    {"CheckBoxValue", [](frmProbe& f) { f.Check1.setValue(vbChecked); }, {"Check1_Click 1"}},
    {"CheckBoxSameValueRaisesNothing", [](frmProbe& f) { f.Check1.setValue(vbUnchecked); }, {}},
    {"CheckBoxUserClick", [](frmProbe& f) { t::click(f.Check1); }, {"Check1_Click 1"}},
    {"OptionValue", [](frmProbe& f) { f.Option2.setValue(true); }, {"Option2_Click"}},
    {"OptionUserClick", [](frmProbe& f) { t::click(f.Option1); }, {"Option1_Click"}},
    {"TextBoxText", [](frmProbe& f) { f.Text1.setText("abc"); }, {"Text1_Change abc"}},
    {"TextBoxSameTextStillRaisesChange",
     [](frmProbe& f) {
         f.Text1.setText("x");
         f.Text1.setText("x");
     },
     {"Text1_Change x", "Text1_Change x"}},
    {"TextBoxTyping", [](frmProbe& f) { t::type(f.Text1, "hi"); }, {"Text1_Change h", "Text1_Change hi"}},
    {"TextBoxSelText",
     [](frmProbe& f) {
         f.Text1.setText("abcd");
         // From "abcd", start 1 and length 2 select "bc", and the X replaces them to give "aXd".
         // Moving the selection itself raises nothing, so the log holds just the two changes of
         // text.
         f.Text1.setSelStart(1);
         f.Text1.setSelLength(2);
         f.Text1.setSelText("X");
     },
     {"Text1_Change abcd", "Text1_Change aXd"}},
    {"ScrollBarValue", [](frmProbe& f) { f.HScroll1.setValue(4); }, {"HScroll1_Change 4"}},
    {"ButtonValue", [](frmProbe& f) { f.Command1.click(); }, {"Command1_Click"}},
    {"ButtonUserClick", [](frmProbe& f) { t::click(f.Command1); }, {"Command1_Click"}},
    {"DisabledButtonIgnoresTheUser",
     [](frmProbe& f) {
         f.Command1.setEnabled(false);
         t::click(f.Command1);
     },
     {}},
    {"EnterPressesTheDefaultButton", [](frmProbe& f) { t::pressKey(f.Text1, vbKeyReturn); }, {"Command1_Click"}},
    {"EscapePressesTheCancelButton", [](frmProbe& f) { t::pressKey(f.List1, vbKeyEscape); }, {"Command2_Click"}},
    {"EnterPressesTheFocusedButtonNotTheDefault", [](frmProbe& f) { t::pressKey(f.Command2, vbKeyReturn); }, {"Command2_Click"}},
    {"EnterOnTheDefaultButtonPressesItOnce", [](frmProbe& f) { t::pressKey(f.Command1, vbKeyReturn); }, {"Command1_Click"}},
    {"EscapeOnAnotherButtonPressesTheCancelButton", [](frmProbe& f) { t::pressKey(f.Command1, vbKeyEscape); },
     {"Command2_Click"}},
    {"SpacePressesTheFocusedButton", [](frmProbe& f) { t::pressKey(f.Command2, vbKeySpace); }, {"Command2_Click"}},
    {"LabelClickAndRightPress",
     [](frmProbe& f) {
         // A left click gives MouseDown with button 1 and shift state 0, then Click. The right
         // press with Shift gives button 2 and state 1, and a Click follows it as well.
         t::click(f.Label1);
         t::press(f.Label1, vbRightButton, vbShiftMask);
     },
     {"Label1_MouseDown 1 0", "Label1_Click", "Label1_MouseDown 2 1", "Label1_Click"}},
};

// The last argument names each test after its case. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ within a table, so a new case needs a name without
// blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(Forms, EventRules, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Errors a caller sees --------------------------------------------------------------------------
struct ErrorCase {
    const char* name;
    std::function<void(frmProbe&)> act;
    long number;
    const char* description;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }


class ErrorRules : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorRules, RaiseTheRuntimeErrorAndNoEvent)
{
    const ErrorCase& c = GetParam();
    frmProbe f;
    f.load();
    f.log.clear();
    try {
        c.act(f);
        // Reached only if the call returned normally. FAIL leaves the test by a return, not by an
        // exception, so the handler below doesn't see it.
        FAIL() << "no error raised";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description(), QString::fromUtf8(c.description));
    }
    // A refused setting must be refused before any handler hears of it, so the log stays empty.
    EXPECT_TRUE(f.log.isEmpty()) << f.log.join(" | ").toStdString();
}

// Most cases sit right at the edge of the valid range. Combo2 holds alpha, beta and gamma at 0 to
// 2, so 3 is the first index past the end; -1 means no selection, so -2 is the first value below
// it. The number depends on the member as well: a bad index gives 380 for ListIndex, 5 for
// removeItem and 381 for itemData.
const ErrorCase kErrorCases[] = {
    {"ListStyleComboTextNotInList", [](frmProbe& f) { f.Combo2.setText("delta"); }, 383, "'Text' property is read-only"},
    {"ListStyleComboEmptyText", [](frmProbe& f) { f.Combo2.setText(""); }, 383, "'Text' property is read-only"},
    {"ComboListIndexPastTheEnd", [](frmProbe& f) { f.Combo2.setListIndex(3); }, 380, "Invalid property value"},
    {"ListBoxListIndexBelowNone", [](frmProbe& f) { f.List1.setListIndex(-2); }, 380, "Invalid property value"},
    {"CheckBoxValueThree", [](frmProbe& f) { f.Check1.setValue(3); }, 380, "Invalid property value"},
    {"ScrollBarValueAboveMax", [](frmProbe& f) { f.HScroll1.setValue(11); }, 380, "Invalid property value"},
    {"NegativeWidth", [](frmProbe& f) { f.Text1.setWidth(-15); }, 380, "Invalid property value"},
    {"RemoveMissingItem", [](frmProbe& f) { f.List1.removeItem(3); }, 5, "Invalid procedure call or argument"},
    {"ItemDataPastTheEnd", [](frmProbe& f) { f.Combo1.setItemData(3, 1); }, 381, "Invalid property array index"},
};

INSTANTIATE_TEST_SUITE_P(Forms, ErrorRules, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventRules, ListStyleComboKeepsItsSelectionAfterARefusedText)
{
    frmProbe f;
    f.Combo2.setText("beta");
    // The refused text must leave the control as it was: beta stays selected at index 1, rather
    // than the selection being cleared before the search fails.
    EXPECT_THROW(f.Combo2.setText("nothing"), vb::RuntimeError);
    EXPECT_EQ(f.Combo2.text(), "beta");
    EXPECT_EQ(f.Combo2.listIndex(), 1);
}

TEST(EventRules, AnOptionClearsTheOthersOfItsContainerOnly)
{
    frmProbe f;
    // Set first, so that the two settings after it would clear it if options in different
    // containers shared one group.
    f.Option3.setValue(true);
    f.Option1.setValue(true);
    f.Option2.setValue(true);
    EXPECT_FALSE(f.Option1.value());
    EXPECT_TRUE(f.Option2.value());
    EXPECT_TRUE(f.Option3.value());  // in the frame: another group
    t::click(f.Option1);
    EXPECT_TRUE(f.Option1.value());
    EXPECT_FALSE(f.Option2.value());
}

// The arrow keys choose the option they move to, with its Click, round the options of one container;
// Space chooses the focused one; code still clears every option. A screen reader hears the change.
TEST(EventRules, ArrowKeysChooseTheNextOptionOfItsGroup)
{
    frmProbe f;
    f.show();
    // Focus goes to a control only in the active window, so the window is activated and the
    // pending events are handled before the first setFocus.
    f.widget()->activateWindow();
    QApplication::processEvents();
    f.Option1.setValue(true);
    f.Option1.setFocus();
    struct Step {
        Qt::Key key;
        OptionButton& focused;
        QStringList clicks;
        bool option1, option2;
    };
    // The steps build on one another: each starts with the focus and selection the last one left.
    // The group has just two options, so Down from Option2 comes round to Option1, and Up from
    // Option1 goes round to Option2.
    const Step steps[] = {
        {Qt::Key_Down, f.Option2, {"Option2_Click"}, false, true},
        {Qt::Key_Down, f.Option1, {"Option1_Click"}, true, false},  // round to the first
        {Qt::Key_Up, f.Option2, {"Option2_Click"}, false, true},
        {Qt::Key_Left, f.Option1, {"Option1_Click"}, true, false},
        {Qt::Key_Right, f.Option2, {"Option2_Click"}, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.clicks.join(' ').toStdString());
        f.log.clear();
        // Sent to whichever widget has the focus now, since the step before has moved it.
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_TRUE(s.focused.hasFocus());
        EXPECT_EQ(f.log, s.clicks);
        EXPECT_EQ(f.Option1.value(), s.option1);
        EXPECT_EQ(f.Option2.value(), s.option2);
        // Reads the state a screen reader would get, which is a separate path from value() and
        // could lag behind it.
        auto checked = [](Control& c) { return QAccessible::queryAccessibleInterface(c.widget())->state().checked; };
        EXPECT_EQ(checked(f.Option1), s.option1);
        EXPECT_EQ(checked(f.Option2), s.option2);
    }
    // alone in its frame, an option keeps the focus and raises nothing
    f.Option3.setFocus();
    f.log.clear();
    QTest::keyClick(f.Option3.widget(), Qt::Key_Down);
    EXPECT_TRUE(f.Option3.hasFocus());
    EXPECT_TRUE(f.log.isEmpty());
    // code may clear every option; Space chooses the focused one again
    f.Option1.setValue(false);
    f.Option2.setValue(false);
    // Code has left the group with no option chosen. The focus moves before the log is cleared, so
    // the Click expected below can come only from Space.
    f.Option1.setFocus();
    f.log.clear();
    QTest::keyClick(f.Option1.widget(), Qt::Key_Space);
    EXPECT_EQ(f.log, QStringList{"Option1_Click"});
    EXPECT_TRUE(f.Option1.value());
    EXPECT_FALSE(f.Option2.value());
}

// A single-line box takes a pasted text up to its first line break, as Windows' single-line edit
// does (a TAB stays, as it does there); a multi-line box takes it whole; code sets what it sets.
TEST(EventRules, ASingleLineBoxEndsAPastedTextAtItsFirstLineBreak)
{
    frmProbe f;
    f.show();
    f.widget()->activateWindow();
    QApplication::processEvents();
    struct Case {
        const char* before;
        int cursor;
        const char* pasted;
        const char* after;
        int cursorAfter;
    };
    // In the third case the caret stands after "AB" and the pasted text ends at its CR, so just
    // "x" goes in: "ABxCD" with the caret at 3. In the fourth the text starts with a line break,
    // so nothing is inserted and the caret stays at 2.
    const Case cases[] = {
        {"", 0, "Line1\tTabbed\nLine2", "Line1\tTabbed", 12},
        {"", 0, "Line1\r\nLine2", "Line1", 5},
        {"ABCD", 2, "x\ry", "ABxCD", 3},
        {"AB", 2, "\nLine2", "AB", 2},
        {"AB", 1, "plain", "AplainB", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        f.Text1.setText(QString::fromLatin1(c.before));
        f.Text1.setFocus();
        f.Text1.setSelStart(c.cursor);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        // Cleared after setText, which raises a Change of its own, so that what remains in the log
        // comes from the paste.
        f.log.clear();
        QTest::keyClick(f.Text1.widget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.Text1.text(), c.after);
        EXPECT_EQ(f.Text1.selStart(), c.cursorAfter);
        // Where the paste changes nothing, the events are left unchecked. Otherwise exactly one
        // Change is expected, carrying the final text, and not one for each character.
        if (QString::fromLatin1(c.after) != QString::fromLatin1(c.before)) {
            EXPECT_EQ(f.log, QStringList{QStringLiteral("Text1_Change ") + c.after});
        }
    }
    f.Text1.setText("set\r\nby code");
    EXPECT_EQ(f.Text1.text(), "set\r\nby code");
    // End moves the caret behind the whole text, line break included, so the typed x lands last.
    // An edit by the user must not cut the text at the break that code put there.
    QTest::keyClick(f.Text1.widget(), Qt::Key_End);
    QTest::keyClick(f.Text1.widget(), Qt::Key_X);  // typing after it keeps it
    EXPECT_EQ(f.Text1.text(), "set\r\nby codex");
}

TEST(EventRules, HandlerErrorsFromAUserActionGoToTheUnhandledErrorHandler)
{
    frmProbe f;
    QStringList seen;
    // The handler writes to a local list by reference, so it is taken out again before the test
    // ends. It must also be in place before the click, as a user action has no caller to receive
    // the error.
    setUnhandledErrorHandler([&](const std::exception& e) { seen << QString::fromUtf8(e.what()); });
    f.Command1.Click.connect([] { vb::raise(vb::err::TypeMismatch); });
    t::click(f.Command1);
    setUnhandledErrorHandler(nullptr);
    ASSERT_EQ(seen.size(), 1);
    // Raised from code instead, the error reaches the caller.
    EXPECT_THROW(f.Command1.click(), vb::RuntimeError);
}

TEST(EventRules, AButtonCaptionGivesItsAccessKey)
{
    frmProbe f;
    // Asks Qt for the shortcut the button really answers to, instead of working it out from the
    // caption.
    EXPECT_EQ(static_cast<QAbstractButton*>(f.Command1.widget())->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
}

TEST(EventRules, MultiLineTextUsesCrLfLikeVb)
{
    frmProbe f;
    f.Text1.setMultiLine(true);
    f.Text1.setText("first\r\nsecond");
    EXPECT_EQ(f.Text1.text(), "first\r\nsecond");
    // A line break counts as two characters: "first" takes 0 to 4, CR 5 and LF 6, so "second"
    // starts at 7.
    f.Text1.setSelStart(7);  // after CR LF: the start of "second"
    f.Text1.setSelLength(3);
    EXPECT_EQ(f.Text1.selText(), "sec");
    f.Text1.setSelStart(3);
    // The six characters are "st", CR, LF and "se", so the selection spans the break and its
    // length counts both characters of it.
    f.Text1.setSelLength(6);
    EXPECT_EQ(f.Text1.selText(), "st\r\nse");
    EXPECT_EQ(f.Text1.selLength(), 6);
    // Enter replaces the selection by one line break, stored as CR LF: "fir" and "cond" are what
    // is left on either side.
    t::type(f.Text1, "\r");
    EXPECT_EQ(f.Text1.text(), "fir\r\ncond");
}

TEST(EventRules, LockedTextAndMaxLengthHoldBackTheUser)
{
    // Runs for both kinds of box, since the limits have to hold in each.
    for (bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "multi-line" : "single line");
        frmProbe f;
        f.Text1.setMultiLine(multiLine);
        f.Text1.setMaxLength(3);
        // The key presses past the limit are dropped one by one: a, b and c fit, the other three
        // do not.
        t::type(f.Text1, "abcdef");
        EXPECT_EQ(f.Text1.text(), "abc");
        f.Text1.setLocked(true);
        f.Text1.setSelStart(3);
        t::type(f.Text1, "x");
        EXPECT_EQ(f.Text1.text(), "abc");
        // Eight characters go in from code although the box is locked and its limit is 3.
        f.Text1.setText("code may");  // the limits hold back the user, not the code
        EXPECT_EQ(f.Text1.text(), "code may");
    }
}

TEST(EventRules, MultiSelectListsKeepEverySelectedEntry)
{
    frmProbe f;
    f.List1.setMultiSelect(vbMultiSelectSimple);
    f.log.clear();
    t::choose(f.List1, 0);
    t::choose(f.List1, 2);
    EXPECT_TRUE(f.List1.selected(0));
    EXPECT_FALSE(f.List1.selected(1));
    EXPECT_TRUE(f.List1.selected(2));
    EXPECT_EQ(f.List1.selCount(), 2);
    // With several entries selected, ListIndex names the one chosen last, not the first selected.
    // Use selected(i) and selCount to learn about the selection itself.
    EXPECT_EQ(f.List1.listIndex(), 2);  // the entry with the focus
    EXPECT_EQ(f.log, (QStringList{"List1_Click 0", "List1_Click 2"}));
    f.List1.setSelected(0, false);
    EXPECT_EQ(f.List1.selCount(), 1);
}

TEST(EventRules, ScrollWhileDraggingChangeWhenReleased)
{
    frmProbe f;
    QStringList events;
    f.HScroll1.Scroll.connect([&] { events << QStringLiteral("Scroll %1").arg(f.HScroll1.value()); });
    f.HScroll1.Change.connect([&] { events << QStringLiteral("Change %1").arg(f.HScroll1.value()); });
    auto* bar = static_cast<QAbstractSlider*>(f.HScroll1.widget());
    // While the slider is held down, each move raises Scroll and no Change. Letting go raises one
    // Change with the final value 5, and the single step that follows gives Change 6 without a
    // Scroll.
    bar->setSliderDown(true);
    bar->setSliderPosition(3);
    bar->setSliderPosition(5);
    bar->setSliderDown(false);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(events, (QStringList{"Scroll 3", "Scroll 5", "Change 5", "Change 6"}));
}

TEST(EventRules, ComboItemsKeepTheirData)
{
    frmProbe f;
    f.Combo1.setItemData(1, 42);
    // Inserting at 0 moves the later entries down by one, so the 42 set at index 1 is found at 2;
    // removing the new entry brings it back to 1. Item data belongs to the entry, not to its
    // place.
    f.Combo1.addItem("first", 0);
    EXPECT_EQ(f.Combo1.list(0), "first");
    EXPECT_EQ(f.Combo1.itemData(2), 42);
    f.Combo1.removeItem(0);
    EXPECT_EQ(f.Combo1.itemData(1), 42);
    // Reading the text of an entry past the end gives an empty string. That is more lenient than
    // setting item data there, which raises error 381.
    EXPECT_EQ(f.Combo1.list(7), "");
}

// ---- Keys ------------------------------------------------------------------------------------------
struct KeyPressCase {
    const char* name;
    const char* typed;
    // Gets the character code by reference before the character is typed: leaving it alone types
    // it, another value replaces it, and 0 swallows it.
    std::function<void(int&)> handler;
    const char* expected;
};
void PrintTo(const KeyPressCase& c, std::ostream* os) { *os << c.name; }


class KeyPressRules : public ::testing::TestWithParam<KeyPressCase> {};

TEST_P(KeyPressRules, TheHandlerDecidesWhatIsTyped)
{
    const KeyPressCase& c = GetParam();
    for (bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "multi-line" : "single line");
        frmProbe f;
        f.Text1.setMultiLine(multiLine);
        f.Text1.KeyPress.connect(c.handler);
        t::type(f.Text1, c.typed);
        EXPECT_EQ(f.Text1.text(), QString::fromUtf8(c.expected));
    }
}

// In the last case the backspace arrives as code 8 and is turned into a star. The box must then
// type the star and not also erase, so "ab" becomes "ab*" instead of "a". In the digits case 1 and
// 2 become 0 and vanish, leaving "ab".
const KeyPressCase kKeyPressCases[] = {
    {"Unchanged", "abc", [](int&) {}, "abc"},
    {"UpperCased", "abc", [](int& k) { k = vb::Asc(vb::UCase(vb::Chr(k))); }, "ABC"},
    {"DigitsSwallowed", "a1b2", [](int& k) { k = (k >= '0' && k <= '9') ? 0 : k; }, "ab"},
    {"BackspaceReplacedByStar", "ab\b", [](int& k) { k = k == 8 ? '*' : k; }, "ab*"},
};

INSTANTIATE_TEST_SUITE_P(Forms, KeyPressRules, ::testing::ValuesIn(kKeyPressCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyDownCase {
    const char* name;
    int code;
    int shift;
};
void PrintTo(const KeyDownCase& c, std::ostream* os) { *os << c.name; }


class KeyDownRules : public ::testing::TestWithParam<KeyDownCase> {};

TEST_P(KeyDownRules, SeesTheVbKeyCodeAndShiftState)
{
    const KeyDownCase& c = GetParam();
    frmProbe f;
    std::vector<std::pair<int, int>> seen;
    // One recorder serves a combo box, a button and a text box. Keys that these widgets or the
    // form treat specially, such as Enter or Down, must still reach KeyDown once, with the same
    // code and shift state in each.
    auto record = [&](int& code, int shift) { seen.emplace_back(code, shift); };
    f.Combo2.KeyDown.connect(record);
    f.Command2.KeyDown.connect(record);
    f.Text1.KeyDown.connect(record);
    t::pressKey(f.Combo2, c.code, c.shift);
    t::pressKey(f.Command2, c.code, c.shift);
    t::pressKey(f.Text1, c.code, c.shift);
    // Parentheses matter here: three copies of the one pair, one for each control pressed.
    const std::vector<std::pair<int, int>> expected(3, {c.code, c.shift});
    EXPECT_EQ(seen, expected);
}

const KeyDownCase kKeyDownCases[] = {
    {"F12", vbKeyF12, 0},           {"ShiftF12", vbKeyF12, vbShiftMask}, {"CtrlF12", vbKeyF12, vbCtrlMask},
    {"Enter", vbKeyReturn, 0},      {"Delete", vbKeyDelete, 0},          {"LetterA", vbKeyA, 0},
    {"Digit7", vbKey0 + 7, 0},      {"Down", vbKeyDown, 0},              {"F1", vbKeyF1, 0},
};

INSTANTIATE_TEST_SUITE_P(Forms, KeyDownRules, ::testing::ValuesIn(kKeyDownCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyRules, KeyCodeZeroSwallowsTheKey)
{
    frmProbe f;
    f.Text1.setText("abc");
    // With the caret at the start, Delete would remove the "a" if it got through. The x typed
    // afterwards shows that a handler which zeroes one key leaves the others working.
    f.Text1.setSelStart(0);
    f.Text1.KeyDown.connect([](int& code, int) {
        if (code == vbKeyDelete)
            code = 0;
    });
    t::pressKey(f.Text1, vbKeyDelete);
    EXPECT_EQ(f.Text1.text(), "abc");
    t::type(f.Text1, "x");
    EXPECT_EQ(f.Text1.text(), "xabc");
}

TEST(KeyRules, KeyPreviewShowsTheFormTheKeyFirst)
{
    frmProbe f;
    QStringList order;
    // Both handlers see the same code, 123 for F12: the form looks at the key first but doesn't
    // use it up, so the control gets it as well.
    f.setKeyPreview(true);
    f.KeyDown.connect([&](int& code, int) { order << QStringLiteral("Form_KeyDown %1").arg(code); });
    f.Text1.KeyDown.connect([&](int& code, int) { order << QStringLiteral("Text1_KeyDown %1").arg(code); });
    t::pressKey(f.Text1, vbKeyF12);
    EXPECT_EQ(order, (QStringList{"Form_KeyDown 123", "Text1_KeyDown 123"}));
}

// Tab and Shift+Tab move the focus as the user presses them: the control left hears LostFocus, the
// one reached GotFocus, whatever kind of control the key was pressed in.
TEST(KeyRules, TabRaisesLostFocusOnTheControlItLeaves)
{
    frmProbe f;
    f.show();
    f.widget()->activateWindow();
    QApplication::processEvents();
    struct Case {
        Control* from;
        const char* name;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{&f.List1, "List1", Qt::NoModifier},
                          {&f.Combo1, "Combo1", Qt::NoModifier},
                          {&f.Text1, "Text1", Qt::NoModifier},
                          {&f.Text1, "Text1", Qt::ShiftModifier},
                          {&f.Command1, "Command1", Qt::NoModifier}};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // Text1 is in the table twice, once with Tab and once with Shift+Tab. Connecting only for
        // the plain Tab cases gives it one handler; a second would log its LostFocus twice. The
        // name is captured by value because it ends with this pass of the loop.
        if (c.modifiers == Qt::NoModifier)
            c.from->LostFocus.connect([&f, name] { f.log << name + "_LostFocus"; });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.from->setFocus();
        ASSERT_TRUE(c.from->hasFocus());
        // Moving the focus to this control may log the LostFocus of the one before, so the log is
        // cleared only once the focus has arrived.
        f.log.clear();
        // The key goes to the widget that really holds the focus, which need not be the control's
        // outer widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, c.modifiers);
        ASSERT_FALSE(c.from->hasFocus());
        EXPECT_EQ(f.log, QStringList{QString::fromLatin1(c.name) + "_LostFocus"});
    }
    f.hide();
}

// ---- Sorted lists ----------------------------------------------------------------------------------
struct SortCase {
    const char* name;
    QStringList added;
    QStringList expected;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }


class SortedLists : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortedLists, SortThemselvesAsWindowsDoes)
{
    const SortCase& c = GetParam();
    frmProbe f;
    ComboBox& combo = f.Combo2;
    ListBox& list = f.List1;
    combo.clear();
    list.clear();
    // Only the list box is switched to sorted here; the combo box is expected to sort without
    // being told.
    list.setSorted(true);
    for (const QString& item : c.added) {
        combo.addItem(item);
        list.addItem(item);
        // In a sorted list NewIndex is the place the entry was sorted into, not the last index.
        // Adding "A" after "b" must give 0.
        EXPECT_EQ(combo.list(combo.newIndex()), item);
        EXPECT_EQ(list.list(list.newIndex()), item);
    }
    QStringList inCombo, inList;
    for (int i = 0; i < combo.listCount(); ++i)
        inCombo << combo.list(i);
    for (int i = 0; i < list.listCount(); ++i)
        inList << list.list(i);
    EXPECT_EQ(inCombo, c.expected);
    EXPECT_EQ(inList, c.expected);
    EXPECT_EQ(combo.listIndex(), -1);  // adding selects nothing
    EXPECT_EQ(list.listIndex(), -1);
}

// Entries that differ only in case keep the order they were added in, so "A" stays before "a".
// Digits compare as text, which puts "10" before "2". A hyphen or apostrophe counts only to break
// a tie: "co-op" compares as "coop", comes right after it and still precedes "cooper". The
// backtick is a real symbol and sorts before letters, so "O`REILLY" comes ahead of "OAK".
const SortCase kSortCases[] = {
    {"IgnoresCase", {"b", "A", "c", "a"}, {"A", "a", "b", "c"}},
    {"LeadingBlankFirst", {"BOLTS", " ALL CATEGORIES", "ACME"}, {" ALL CATEGORIES", "ACME", "BOLTS"}},
    {"PunctuationDigitsLetters", {"b", "10", "_x", "2"}, {"_x", "10", "2", "b"}},
    {"HyphensIgnoredUntilATie", {"co-op", "cooper", "cob", "coop"}, {"cob", "coop", "co-op", "cooper"}},
    {"BacktickIsASymbolApostropheIsPassedOver",
     {"OTIS", "O'REILLY", "OREILLY", "OBRIEN", "OAK", "O`REILLY"}, {"O`REILLY", "OAK", "OBRIEN", "OREILLY", "O'REILLY", "OTIS"}},
    {"SymbolsInWindowsOrder", {"b", "~t", "+p", "_u", "(n"}, {"(n", "_u", "~t", "+p", "b"}},
    {"AccentsWithTheirLetter", {"ez", "éa", "eb"}, {"éa", "eb", "ez"}},
    {"Windows1252Letters",
     {"Zed", "œuf", "Ødin", "ÿes", "Šal", "sam", "ßa", "ñu", "Nu"},
     {"Nu", "ñu", "Ødin", "œuf", "Šal", "sam", "ßa", "ÿes", "Zed"}},
};

INSTANTIATE_TEST_SUITE_P(Forms, SortedLists, ::testing::ValuesIn(kSortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Filling a list in one step ----------------------------------------------------------------------
// AddItems must leave a combo box exactly as AddItem for each entry in turn: entries and their order
// (sorted or not, equal entries included), item data, ListIndex, Text, NewIndex and the events raised.
struct FillCase {
    const char* name;
    bool list;             // style 2 (drop-down list), else style 0
    bool sorted;
    QStringList before;    // entries already there, each with item data 100 + its place
    int select;            // ListIndex set before the fill; -1 none
    const char* typed;     // style 0: a text typed over the selection; nullptr none
    bool outOfOrder;       // an entry changed in place has put a sorted list out of order
    QStringList added;
};
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// What is compared after a fill: the entries with their data, the selection, the text, the last
// insertion and the events raised.
struct ComboState {
    QStringList entries;
    QList<long> data;
    int listIndex;
    QString text;
    int newIndex;
    QStringList log;
};

// Brings a new form to the state the case describes, adds the entries in one of the two ways and
// reads back the result. Both ways share the same preparation, so a difference can come only from
// the adding.
ComboState fillAndRead(const FillCase& c, bool oneStep)
{
    frmProbe f;
    ComboBox& combo = c.list ? f.Combo2 : f.Combo1;
    combo.clear();
    combo.setSorted(c.sorted);
    for (const QString& item : c.before)
        combo.addItem(item);
    // Numbered after all entries are in, so the data follows the sorted places and not the order
    // of adding: B, D, b stand as B, b, D, and D carries 102.
    for (int i = 0; i < combo.listCount(); ++i)
        combo.setItemData(i, 100 + i);
    if (c.select >= 0)
        combo.setListIndex(c.select);
    // Comes after the selection because it types over it; in the opposite order the selection
    // would replace the typed text.
    if (c.typed)
        combo.setText(QString::fromUtf8(c.typed));
    // Changes the first entry without sorting again, so a, c, e, g becomes zzz, c, e, g. The
    // one-step fill must then place its entries where single adds would, even though the list is
    // no longer in order.
    if (c.outOfOrder)
        combo.setList(0, QStringLiteral("zzz"));
    // The preparation raises events of its own, such as the Click of a selection; only those of
    // the adding are kept.
    f.log.clear();
    if (oneStep) {
        combo.addItems(c.added);
    } else {
        for (const QString& item : c.added)
            combo.addItem(item);
    }
    ComboState state{{}, {}, combo.listIndex(), combo.text(), combo.newIndex(), f.log};
    for (int i = 0; i < combo.listCount(); ++i) {
        state.entries << combo.list(i);
        state.data << combo.itemData(i);
    }
    return state;
}

// The same draws on every run: a number below n.
struct Draws {
    std::uint32_t seed;
    // The multiplication wraps at 32 bits, which is well defined for unsigned numbers. The lowest
    // 8 bits are dropped because in a generator of this kind they repeat after short cycles. n
    // must not be 0; next(5) gives 0 to 4.
    std::uint32_t operator()(std::uint32_t n)
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    }
};

// Many names from a small stock, so that equal ones (also in case or accent only) come up often:
// Windows-1252 letters in both cases, accents, digits, blanks, hyphens and apostrophes.
QStringList manyNames(int count)
{
    const QStringList parts{"a", "A", "b", "é", "É", "e", "E", "œ", "Œ", "š", "Š", "ÿ", "Ÿ", "ß", "ñ", "Ñ",
                            "z", "0", "9", "10", " ", "-", "'", "_", ".", "&", "CO", "co", "Ø", "ø"};
    // A fixed seed makes a failure repeatable. It also means that a shorter list is the beginning
    // of a longer one: manyNames(200) holds the first 200 entries of manyNames(3000), so filling
    // the one with the other is sure to meet equal names.
    Draws next{12345};
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name;
        // Counts parts, not characters: one to five of them, and some, such as "10" or "CO", are
        // two characters long.
        const std::uint32_t length = 1 + next(5);
        for (std::uint32_t k = 0; k < length; ++k)
            name += parts[static_cast<qsizetype>(next(static_cast<std::uint32_t>(parts.size())))];
        names << name;
    }
    return names;
}

// Entries as a list shows a name with a key pushed out of sight: a name (mostly ASCII, with word marks,
// case and digits), a run of blanks, a mark beyond ASCII and a code; some longer than a sort key
// reaches, so that only their ends tell them apart.
QStringList paddedNames(int count)
{
    const QStringList parts{"a", "A", "b", "B", "z", "0", "9", "10", " ", "-", "'", "_", ".", "&", "CO", "co", "é"};
    Draws next{54321};
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name;
        const std::uint32_t length = 1 + next(4);
        // The accented letter is the last part, and it is left out of the draw unless next(8)
        // gives 0. So about seven draws in eight can pick only from the ASCII parts. Keep it last
        // when adding to the stock.
        for (std::uint32_t k = 0; k < length; ++k)
            name += parts[static_cast<qsizetype>(next(static_cast<std::uint32_t>(parts.size() - (next(8) ? 1 : 0))))];
        // About one name in three gets a run of 40 blanks, the others 1 to 6. The long runs push
        // the code at the end far out, so two such names may differ only there.
        name += QString(static_cast<qsizetype>(next(3) == 0 ? 40 : 1 + next(6)), QLatin1Char(' '));
        name += next(2) ? QStringLiteral("\u00B7") : QStringLiteral("x");
        name += QStringLiteral("C%1").arg(next(30));
        names << name;
    }
    return names;
}

class FillInOneStep : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillInOneStep, EndsAsAddingOneByOne)
{
    const FillCase& c = GetParam();
    // The entry-by-entry result is the reference for everything compared below, so a rule for
    // sorting or selecting needs no second copy here.
    const ComboState oneByOne = fillAndRead(c, false);
    const ComboState oneStep = fillAndRead(c, true);
    EXPECT_EQ(oneStep.entries, oneByOne.entries);
    EXPECT_EQ(oneStep.data, oneByOne.data);
    EXPECT_EQ(oneStep.listIndex, oneByOne.listIndex);
    EXPECT_EQ(oneStep.text, oneByOne.text);
    EXPECT_EQ(oneStep.newIndex, oneByOne.newIndex);
    EXPECT_EQ(oneStep.log, oneByOne.log);
    // Equal logs alone would also pass if both ways raised the same events, so silence is checked
    // for itself.
    EXPECT_TRUE(oneStep.log.isEmpty()) << "adding raises no event";
    // Equal entries are neither merged nor dropped.
    EXPECT_EQ(oneStep.entries.size(), c.before.size() + c.added.size());
}

// The second case shows what has to move: B, b, D with D selected at index 2 becomes a, B, b, b,
// B, c, D, d, E, and the selection must follow D to index 6. Later cases cover text typed over a
// selection, a list put out of order, and thousands of entries with many equal names among them.
const FillCase kFillCases[] = {
    {"SortedIntoEmpty", true, true, {}, -1, nullptr, false, {"BOLTS", "acme", "ACME", "Éclair", "eclair", "co-op", "coop", "10", "2"}},
    {"SortedAmongEntriesKeepsTheSelection", true, true, {"B", "D", "b"}, 2, nullptr, false, {"a", "b", "B", "c", "d", "E"}},
    {"SortedAlreadyInOrder", true, true, {}, -1, nullptr, false, {"A", "a", "B", "C", "D"}},
    {"UnsortedAppends", true, false, {"x", "a"}, 1, nullptr, false, {"b", "a", "zz"}},
    {"DropDownKeepsTheTypedText", false, true, {"m", "p"}, 1, "typed", false, {"a", "q", "P"}},
    {"DropDownKeepsTheSelectedEntry", false, true, {"m", "p"}, 0, nullptr, false, {"a", "M", "n"}},
    {"SortedAddedOutOfOrder", true, true, {"a", "c", "e", "g"}, 1, nullptr, false, {"b", "zzz", "f", "a"}},
    {"EntryChangedInPlace", true, true, {"a", "c", "e", "g"}, 3, nullptr, true, {"b", "zzz", "f", "a", "h"}},
    {"ManyWindows1252Names", true, true, manyNames(200), 57, nullptr, false, manyNames(3000)},
    {"ManyPaddedNames", true, true, {}, -1, nullptr, false, paddedNames(3000)},
};

INSTANTIATE_TEST_SUITE_P(Forms, FillInOneStep, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A list box filled in one step, with its entries' data, ends as adding them one by one and setting
// each NewIndex's data leaves it: the same entries, order, data, check marks and NewIndex.
TEST(ListBoxes, FillInOneStepEndsAsAddingOneByOne)
{
    struct Case {
        const char* name;
        bool checkBoxes;
        bool sorted;
        QStringList before;
        QStringList added;
    };
    const Case cases[] = {
        {"sorted with check boxes, into an empty list", true, true, {}, manyNames(3000)},
        {"sorted, padded entries with their codes", true, true, {}, paddedNames(3000)},
        {"sorted, among entries", false, true, {"b", "D"}, {"a", "B", "c", "d", "E"}},
        {"unsorted appends", false, false, {"x"}, {"b", "a", "zz"}},
        {"unsorted with check boxes", true, false, {}, {"b", "a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds its own form at each call and returns the whole result as strings, so the two
        // ways can be compared in one expression and a mismatch prints readable entries.
        const auto fill = [&c](bool oneStep) {
            frmProbe f;
            forms::ListBox& list = c.checkBoxes ? f.List2 : f.List1;
            list.clear();
            list.setSorted(c.sorted);
            for (const QString& item : c.before)
                list.addItem(item);
            QList<long> data;
            // The data is numbered by the order of adding, so after sorting it tells which of
            // several equal entries ended up where. It must have one number for each added entry.
            for (qsizetype i = 0; i < c.added.size(); ++i)
                data << static_cast<long>(1000 + i);
            f.log.clear();
            if (oneStep) {
                list.addItems(c.added, data);
            } else {
                for (qsizetype i = 0; i < c.added.size(); ++i) {
                    list.addItem(c.added[i]);
                    // NewIndex is read right after the add, because the next insertion changes it
                    // and may also move this entry.
                    list.setItemData(list.newIndex(), data[i]);
                }
            }
            QStringList state{QString::number(list.newIndex()), f.log.join(QLatin1Char(','))};
            for (int i = 0; i < list.listCount(); ++i)
                state << QStringLiteral("%1|%2|%3").arg(list.list(i)).arg(list.itemData(i)).arg(list.selected(i));
            if (c.checkBoxes && list.listCount() > 0) {
                // Ticked after the log and the entries have been recorded, so the event this
                // raises doesn't enter the comparison. The count then shows that a box still works
                // after the one-step fill.
                list.setSelected(list.listCount() - 1, true);  // the last one's box still ticks
                state << QString::number(list.selCount());
            }
            return state;
        };
        EXPECT_EQ(fill(true), fill(false));
    }
}

// A text set from code selects the first entry equal to it but for case, beyond ASCII too.
TEST(ComboBoxes, TextSelectsTheFirstEntryEqualButForCase)
{
    frmProbe f;
    f.Combo1.clear();
    // The doubles are deliberate: "ACME 10" stands at 2 and again at 7, and "éclair 10" at 1
    // follows its capital form at 0. The lower index has to win.
    for (const char* entry : {"ÉCLAIR 10", "éclair 10", "ACME 10", "acme 11", "Straße", "STRASSE", "Σίσυφος", "ACME 10"})
        f.Combo1.addItem(QString::fromUtf8(entry));
    // An exact match gets no preference: "éclair 10" selects 0, although 1 is spelled the same.
    // Case is compared letter by letter, so "strasse" finds 5 and not "Straße" at 4, while the
    // Greek capital sigma matches both small forms. Part of an entry is not enough: "acme 1" finds
    // nothing.
    const std::pair<const char*, int> cases[] = {
        {"acme 10", 2}, {"ACME 11", 3}, {"éclair 10", 0}, {"Éclair 10", 0}, {"strasse", 5}, {"STRAßE", 4},
        {"ΣΊΣΥΦΟΣ", 6}, {"acme 1", -1}, {"ACME 12", -1}, {"ÉCLAIR 11", -1}, {"", -1},
    };
    for (const auto& [text, index] : cases) {
        SCOPED_TRACE(text);
        // Starts each case with no selection, so an expected -1 can't be met, or missed, because
        // of what the case before selected.
        f.Combo1.setListIndex(-1);
        f.Combo1.setText(QString::fromUtf8(text));
        EXPECT_EQ(f.Combo1.listIndex(), index);
    }
}

// ---- Labels ----------------------------------------------------------------------------------------
TEST(Labels, ShowTheAmpersandAsAPlainCharacter)
{
    frmProbe f;
    // With AutoSize on, the width follows the drawn text, which lets the test tell from the width
    // alone whether a character takes room.
    f.Label1.setAutoSize(true);
    f.Label1.setCaption("AB");
    const double plain = f.Label1.width();
    f.Label1.setCaption("A&B");
    EXPECT_EQ(f.Label1.caption(), "A&B");
    EXPECT_GT(f.Label1.width(), plain);  // the "&" takes room: it is drawn, not taken as an access key
    f.Label1.setCaption("A&&B");
    EXPECT_GT(f.Label1.width(), plain + 1);
}

TEST(Labels, AutoSizeFollowsTheFont)
{
    frmProbe f;
    f.Label1.setAutoSize(true);
    f.Label1.setCaption("Category:");
    const double small = f.Label1.width();
    // The caption is not set again: the changes of size and weight must make the label measure
    // itself anew. They must also leave the font's name as it was.
    f.Label1.setFontSize(12);
    f.Label1.setFontBold(true);
    EXPECT_GT(f.Label1.width(), small);
    EXPECT_EQ(f.Label1.fontName(), "Arial");
}

}  // namespace
