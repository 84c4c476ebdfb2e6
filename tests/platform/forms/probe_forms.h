/*
 * Builds a form carrying the controls the tests work on and records the events they raise as lines
 * of text in one shared log. The constructor first fills and styles the controls, then connects
 * the handlers, so a new form starts with an empty log. Tests drive a control by code, mouse or
 * keyboard and compare the log with the expected lines, which checks the order of events as well
 * as their values. They clear it themselves when their own preparation has raised events.
 */
#pragma once
// Windows built the way the program's windows are, for the tests of the forms layer.
#include "platform/forms/forms.h"

#include <QStringList>
#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// One of each control, every handler writing what it saw into the log.
class frmProbe : public forms::Form {
public:
    frmProbe();
    forms::ComboBox Combo1{this};   // drop-down combo (style 0)
    forms::ComboBox Combo2{this};   // drop-down list (style 2), sorted
    forms::ListBox List1{this};
    forms::ListBox List2{this};     // with check boxes
    forms::TextBox Text1{this};
    forms::CheckBox Check1{this};
    forms::Frame Frame1{this};
    forms::OptionButton Option1{this};
    forms::OptionButton Option2{this};
    forms::OptionButton Option3{this};  // in Frame1: a group of its own
    forms::HScrollBar HScroll1{this};
    forms::CommandButton Command1{this};
    forms::CommandButton Command2{this};
    forms::Label Label1{this};
    forms::Menu menPopup{this};
    // The entries name menPopup as their parent menu, so menPopup has to be declared, and thereby
    // built, before them.
    forms::Menu menOne{this, menPopup};
    forms::Menu menBar{this, menPopup};
    forms::Menu menTwo{this, menPopup};

    QStringList log;
};

// Inline because the definition sits in a header that several test files include; otherwise the
// linker would find it more than once.
inline frmProbe::frmProbe()
{
    Combo2.setStyle(forms::vbComboDropdownList);
    Combo2.setSorted(true);
    // All four lists get the same unsorted words. Combo2 is already sorted and holds alpha, beta,
    // gamma, while the others keep gamma at index 0, which tests of rows rely on.
    for (const char* item : {"gamma", "alpha", "beta"}) {
        Combo1.addItem(item);
        Combo2.addItem(item);
        List1.addItem(item);
        List2.addItem(item);
    }
    // Set after the entries are in, so check boxes are given to entries that already exist.
    List2.setStyle(forms::vbListBoxCheckbox);
    Option3.setContainer(Frame1);
    HScroll1.setMin(1);
    HScroll1.setMax(10);
    Command1.setCaption("&OK");
    Command1.setDefault(true);
    Command2.setCaption("Cancel");
    Command2.setCancel(true);
    menPopup.setCaption("Main");
    // Hidden, yet its entries remain, as for a menu that is opened only as a popup.
    menPopup.setVisible(false);
    menOne.setCaption("One");
    // A caption of a single hyphen makes the entry a separator line.
    menBar.setCaption("-");
    menTwo.setCaption("Two");
    menTwo.setEnabled(false);

    Combo1.Click.connect([this] { log << "Combo1_Click " + Combo1.text(); });
    Combo1.Change.connect([this] { log << "Combo1_Change " + Combo1.text(); });
    Combo2.Click.connect([this] { log << QStringLiteral("Combo2_Click %1 %2").arg(Combo2.text()).arg(Combo2.listIndex()); });
    List1.Click.connect([this] { log << QStringLiteral("List1_Click %1").arg(List1.listIndex()); });
    // The tick is read back from the control inside the handler, so the log shows the state
    // already in force: ticking row 3 gives "List2_ItemCheck 3 1".
    List2.ItemCheck.connect([this](int item) { log << QStringLiteral("List2_ItemCheck %1 %2").arg(item).arg(List2.selected(item)); });
    Text1.Change.connect([this] { log << "Text1_Change " + Text1.text(); });
    Check1.Click.connect([this] { log << QStringLiteral("Check1_Click %1").arg(Check1.value()); });
    Option1.Click.connect([this] { log << "Option1_Click"; });
    Option2.Click.connect([this] { log << "Option2_Click"; });
    Option3.Click.connect([this] { log << "Option3_Click"; });
    HScroll1.Change.connect([this] { log << QStringLiteral("HScroll1_Change %1").arg(HScroll1.value()); });
    Command1.Click.connect([this] { log << "Command1_Click"; });
    Command2.Click.connect([this] { log << "Command2_Click"; });
    Label1.Click.connect([this] { log << "Label1_Click"; });
    Label1.MouseDown.connect([this](int button, int shift, float, float) {
        log << QStringLiteral("Label1_MouseDown %1 %2").arg(button).arg(shift);
    });
    menOne.Click.connect([this] { log << "menOne_Click"; });
    menPopup.Click.connect([this] { log << "menPopup_Click"; });
}
