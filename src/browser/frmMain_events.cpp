/*
 * Turns clicks, keys and focus changes in the main window into calls on the loading procedures, on
 * modal windows and on hooks that carry out the larger actions. The company selector is the hub: a
 * choice in it, or a step with next or previous, moves the selection and then refills the detail
 * panel, and Browser().bytNavigating decides whether the selector's own click does the loading.
 * Several gestures end in one handler, so the tests at its top serve all of them. connectEvents
 * has to run before the window's events are raised, since nothing reacts until then.
 */
#include "browser/frmMain.h"

#include "browser/access_rights.h"
#include "browser/browser.h"
#include "browser/frmBarCode.h"
#include "browser/frmContactNum.h"
#include "browser/frmDataZoom.h"
#include "browser/frmJump.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/resume.h"
#include "common/settings.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <array>
#include <utility>

namespace {

// The leading blank is part of the entry's text; Command61_Click compares and sets the whole
// string, so it must match the entry in Combo1 exactly.
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");

}  // namespace

void frmMain::connectEvents()
{
    Load.connect(this, &frmMain::Form_Load);
    Resize.connect(this, &frmMain::Form_Resize);
    MouseDown.connect(this, &frmMain::Form_MouseDown);
    QueryUnload.connect(this, &frmMain::Form_QueryUnload);
    Unload.connect(this, &frmMain::Form_Unload);
    Terminate.connect(this, &frmMain::Form_Terminate);
    Timer1.Tick.connect(this, &frmMain::Timer1_Timer);

    Combo1.Click.connect(this, &frmMain::Combo1_Click);
    Combo2.Click.connect(this, &frmMain::Combo2_Click);
    Command61.Click.connect(this, &frmMain::Command61_Click);
    Command8.Click.connect(this, &frmMain::Command8_Click);
    Command9.Click.connect(this, &frmMain::Command9_Click);
    Label45.Click.connect(this, &frmMain::Label45_Click);
    Label22.Click.connect(this, &frmMain::Label22_Click);
    Label35.Click.connect(this, &frmMain::Label35_Click);
    Label2.DblClick.connect(this, &frmMain::Label2_DblClick);

    List1.Click.connect(this, &frmMain::List1_Click);
    List1.GotFocus.connect(this, &frmMain::List1_GotFocus);
    List1.LostFocus.connect(this, &frmMain::List1_LostFocus);
    List1.MouseDown.connect(this, &frmMain::List1_MouseDown);
    menDeleteFromAll.Click.connect(this, &frmMain::menDeleteFromAll_Click);
    List1.DblClick.connect(this, &frmMain::List1_DblClick);
    List1.KeyDown.connect(this, &frmMain::List1_KeyDown);
    // The edit picture and the has-notes picture open the selected contact just as a double click
    // on the list does, including the test for an empty selection.
    Picture14.Click.connect(this, &frmMain::List1_DblClick);
    picHasNotes.Click.connect(this, &frmMain::List1_DblClick);
    Picture6.Click.connect(this, &frmMain::Picture6_Click);
    Picture7.Click.connect(this, &frmMain::Picture7_Click);
    menCopySelected.Click.connect(this, &frmMain::menCopySelected_Click);
    menCopyAllContacts.Click.connect(this, &frmMain::menCopyAllContacts_Click);

    // Zoom: a caption shows its value label; the notes heading shows the notes as edited.
    const std::array<std::pair<forms::Label*, forms::Label*>, 14> zooms{{
        {&Label3, &Label19}, {&Label9, &Label20}, {&Label4, &Label21}, {&Label6, &Label30},
        {&Label1, &Label23}, {&Label15, &Label28}, {&Label17, &Label32}, {&Label42, &Label43},
        {&Label5, &Label26}, {&Label10, &Label29}, {&Label14, &Label25}, {&Label16, &Label33},
        {&Label8, &Label27}, {&Label11, &Label31},
    }};
    for (const auto& [caption, value] : zooms) {
        // The loop variable is copied into a plain pointer for the lambda to keep. It points to a
        // member of the window, so it stays valid after this local table is gone, and the caption
        // is read at the click, not now.
        forms::Label* shown = value;
        caption->Click.connect([this, shown] { ZoomValue(shown->caption()); });
    }
    // Passes the text in the box itself, so edits not yet saved appear in the zoom window.
    Label47.Click.connect([this] { ZoomValue(Text1.text()); });

    // A press on the panel or one of its field labels offers the popup menu; the labels report their
    // own presses, so each needs the handler the panel has.
    auto popup = [this](int Button, int, float, float) { PopupFromPanel(Button); };
    Picture2.MouseDown.connect(popup);
    for (const auto& [caption, value] : zooms) {
        caption->MouseDown.connect(popup);
        value->MouseDown.connect(popup);
    }

    // F12 opens the bar-code box; cmdMail, Command29 and Command61 do not take it.
    auto barCode = [this](int& KeyCode, int) { BarCodeKey(KeyCode); };
    // A key press is reported by the control that has the focus, so the handler is attached to
    // each control in turn. List1 and Text1 also have key handlers of their own, which leave F12
    // alone.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Combo1, &Combo2, &Text1, &List1, &Command5, &Command14, &Command12, &Command13, &Command19,
             &Command17, &Command7, &Command26, &Command1, &Command21, &Command20, &Command10, &Command3,
             &Command11, &Command22, &Command9, &Command8, &Command25, &Command4, &Command2})
        c->KeyDown.connect(barCode);

    Label27.Click.connect(this, &frmMain::Label27_Click);
    Label31.Click.connect(this, &frmMain::Label31_Click);
    Command5.Click.connect(this, &frmMain::Command5_Click);
    connectCompanyCommands();
    connectNotesBox();
}

void frmMain::Form_Load()
{
    // Both lists drop down 450 pixels tall whatever the screen's resolution.
    resume([&] { Combo2.setDropDownHeight(450); });
    resume([&] { Combo1.setDropDownHeight(450); });
}

void frmMain::Form_MouseDown(int Button, int, float, float)
{
    PopupFromPanel(Button);
}

// The Cancel argument is left untouched, so this handler never holds the window open. Closing can
// pass through QueryUnload, Unload and Terminate in turn, so EndAddIn may be reached more than
// once when its hook does not end the process.
void frmMain::Form_QueryUnload(int&, int)
{
    EndAddIn();
}

void frmMain::Form_Unload(int&)
{
    EndAddIn();
}

void frmMain::Form_Terminate()
{
    EndAddIn();
}

void frmMain::Command5_Click()
{
    EndAddIn();
}

void frmMain::Timer1_Timer() { LifecycleHooks().startupTick(); }

// The start-up layer ends the process; without it (a window under test) closing just closes.
void frmMain::EndAddIn() { LifecycleHooks().closeDatabaseAndEnd(); }

// ---- Selection and navigation ------------------------------------------------------------------------

void frmMain::Combo1_Click()
{
    // The panel is hidden while the list is reloaded, so half-filled fields are not seen. Each
    // step has its own resume call so that a failed load does not leave the panel hidden.
    resume([&] { Picture2.setVisible(false); });
    resume([&] { LoadCompanyList(); });
    resume([&] { Picture2.setVisible(true); });
}

void frmMain::Combo2_Click()
{
    // A nonzero bytNavigating means the selection is being moved by code that loads the details
    // itself, as the next and previous handlers do; loading here too would do the work twice.
    if (Browser().bytNavigating == 0) {
        resume([&] { picHasNotes.setVisible(false); });
        resume([&] { LoadCompanyDetails(); });
    }
    resume([&] {
        const int position = Combo2.listIndex();
        // listIndex counts from 0, so the last entry is the one where index + 1 equals the count.
        // With 5 companies, index 4 turns next off, index 0 turns previous off, and 1 to 3 leave
        // both on.
        if (Combo2.listCount() == position + 1) {
            Command8.setEnabled(false);
            Command9.setEnabled(true);
        } else if (position == 0) {
            Command8.setEnabled(true);
            Command9.setEnabled(false);
        } else {
            Command8.setEnabled(true);
            Command9.setEnabled(true);
        }
    });
}

void frmMain::Command61_Click()
{
    resume([&] { Combo1.setFocus(); });
    // With the filter already on all categories only the focus moves, and the entry is not set
    // again.
    if (Combo1.text() == kAllCategories)
        return;
    resume([&] { Combo1.setText(kAllCategories); });
}

void frmMain::Command8_Click()
{
    resume([&] { Picture2.setVisible(false); });
    resume([&] { picHasNotes.setVisible(false); });
    // The selection has to move before the details are loaded, because LoadCompanyDetails gets no
    // company passed and works from the current selection.
    resume([&] { SelectNextCompany(); });
    resume([&] { LoadCompanyDetails(); });
    resume([&] { Picture2.setVisible(true); });
}

void frmMain::Command9_Click()
{
    resume([&] { Picture2.setVisible(false); });
    resume([&] { picHasNotes.setVisible(false); });
    resume([&] { SelectPreviousCompany(); });
    // Unlike Command8_Click, this names what replaces an entry that is gone: the one before it,
    // which keeps the step going backwards.
    resume([&] { LoadCompanyDetails(GoneEntry::PreviousTakesItsPlace); });
    resume([&] { Picture2.setVisible(true); });
}

void frmMain::Label45_Click()
{
    if (vb::Trim(Label45.caption()).isEmpty())
        return;
    resume([&] {
        frmJump& jump = forms::get<frmJump>();
        // The offsets are taken back from the window's lower right corner, near the record
        // pointer. A window at top 0 with height 10000 puts the jump window at top 7160; left 0
        // with width 15000 gives left 10001.
        jump.setTop(top() + height() - 2840);
        jump.setLeft(left() + width() - 4999);
        jump.show(forms::vbModal);
    });
}

void frmMain::Label22_Click()
{
    QStringList codes;
    const bool read = RunDatabaseOperation(
        QStringLiteral("PL362"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            // Emptied inside the operation, so that if it is run again after a partial read, no
            // code is listed twice.
            codes.clear();
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            for (dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Vendor_Number from Listing")); !rs.eof();
                 rs.moveNext())
                codes << vb::Trim(rs[QStringLiteral("Vendor_Number")].textOrEmpty());
        });
    if (!read)
        return;
    // The window is filled only after the read has succeeded and the recordset is finished with,
    // so no database work is pending while the modal window is open. Its list is cleared first,
    // since it may still hold codes from an earlier showing.
    resume([&] {
        frmContactNum& list = forms::get<frmContactNum>();
        list.List1.clear();
        for (const QString& code : std::as_const(codes))
            list.List1.addItem(code);
        list.Picture3.setPicture(Picture1.picture());
        list.show(forms::vbModal);
    });
}

void frmMain::Label35_Click()
{
    // A level that is not recognised gives an empty optional, which differs from 2, so such a user
    // needs bytCatBK like anyone below level 2. For example, level 1 with bytCatBK 1 and
    // bytCatTrans 0 sees the breakdown with transfer false.
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    const Settings& settings = AppSettings();
    if (level != 2 && settings.bytCatBK == 0)
        return;
    std::optional<bool> transfer = false;  // no transfer for level 0 or a level that is none of the three
    if (level == 2)
        transfer = true;
    else if (level == 1)
        transfer = settings.bytCatTrans != 0;
    resume([&] { CategoryListHooks().showCategoryBreakdown(transfer); });
}

void frmMain::Label2_DblClick()
{
    ZoomValue(Label2.caption());
}

// ---- People list ---------------------------------------------------------------------------------------

void frmMain::List1_Click()
{
    LoadSelectedContactDetail();
}

void frmMain::List1_GotFocus()
{
    // The flag is set before the load so that the detail loaded now already takes the photo into
    // account; List1_LostFocus clears it and hides the photo frame.
    Browser().intShowContactPhoto = true;
    LoadSelectedContactDetail();
}

void frmMain::List1_LostFocus()
{
    Browser().intShowContactPhoto = false;
    resume([&] { picImg.setVisible(false); });
}

void frmMain::List1_MouseDown(int Button, int, float, float)
{
    // The second argument tells the menu where the press came from: 1 for the people list, 0 for
    // the panel and the window surface.
    resume([&] { ShowMainPopupMenu(static_cast<int16_t>(Button), 1); });
}

void frmMain::menDeleteFromAll_Click()
{
    DeleteContactFromAll();
}

void frmMain::List1_DblClick()
{
    if (vb::Trim(List1.text()).isEmpty())
        return;
    resume([&] { PeopleListHooks().openContact(); });
}

void frmMain::List1_KeyDown(int& KeyCode, int)
{
    // Both keys go through the mouse handlers, so Delete still meets the right test and the
    // question, and Enter still needs a selected line.
    if (KeyCode == forms::vbKeyDelete)
        resume([&] { Picture7_Click(); });
    else if (KeyCode == forms::vbKeyReturn)
        resume([&] { List1_DblClick(); });
}

void frmMain::Picture6_Click()
{
    resume([&] { PeopleListHooks().addContact(); });
}

void frmMain::Picture7_Click()
{
    // The Delete key reaches this without the picture being shown: the right is tested here.
    if (!MayChangePeople() || vb::Trim(Label22.caption()).isEmpty() || vb::Trim(List1.text()).isEmpty())
        return;
    // A line may read "NAME : TITLE", so the name is taken out of it for the question.
    const QString name = ContactNameOfLine(List1.text());
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    const int answer = forms::MsgBox(QStringLiteral("Are you sure you want to delete the contact ") + name + QStringLiteral("?"),
                                     forms::vbYesNo | forms::vbExclamation | forms::vbDefaultButton2,
                                     QStringLiteral("Delete Contact?"));
    if (answer != forms::vbYes)
        return;
    resume([&] { PeopleListHooks().deleteContact(); });
}

void frmMain::menCopySelected_Click()
{
    // The hook tells the two copy commands apart by this text: "0" for the selected contact, "1"
    // for all contacts.
    resume([&] { PeopleListHooks().copyContacts(QStringLiteral("0")); });
}

void frmMain::menCopyAllContacts_Click()
{
    resume([&] { PeopleListHooks().copyContacts(QStringLiteral("1")); });
}

// ---- The families ----------------------------------------------------------------------------------------

void frmMain::ZoomValue(const QString& value)
{
    resume([&] {
        frmDataZoom& zoom = forms::get<frmDataZoom>();
        zoom.Text1.setText(value);
        zoom.show(forms::vbModal);
    });
}

void frmMain::PopupFromPanel(int Button)
{
    resume([&] { ShowMainPopupMenu(static_cast<int16_t>(Button), 0); });
}

void frmMain::BarCodeKey(int KeyCode)
{
    if (KeyCode != forms::vbKeyF12)
        return;
    resume([&] { forms::get<frmBarCode>().show(forms::vbModal); });
}

void frmMain::Label27_Click()
{
    if (vb::Trim(Label27.caption()).isEmpty())
        return;
    // Raises the web icon's own click, so the link text and the icon share one action;
    // Label31_Click does the same with the mail icon.
    resume([&] { Picture24.Click(); });
}

void frmMain::Label31_Click()
{
    if (vb::Trim(Label31.caption()).isEmpty())
        return;
    resume([&] { Picture25.Click(); });
}
