/*
 * Searches the records for a word or phrase and lists the matches, from which a click shows a
 * record in the main window. Command1_Click turns on a wait display, calls RunSearch with the text
 * and the two check boxes, and fills the list from its result. The wait display and the hourglass
 * must be taken down on both paths: by a callback when the search fails and by the handler itself
 * when it succeeds. The window can also be detached, which closes it and opens it again modeless,
 * with the two check boxes carried over.
 */
#include "exchange/frmSearch.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/resume.h"
#include "common/windows_helpers.h"
#include "exchange/exchange_runs.h"
#include "common/header_band.h"

frmSearch::frmSearch()
{
    FORMS_NAME_CONTROLS(Shape1, Picture2, Picture1, picFade, Label2, Text1, Command1, Check1, Check2, Label1, List1, Label4, Label3,
                        Picture4, Command2, Command15);
    setCaption(QStringLiteral("Search"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 5460, 6600);

    band::Header(band::Look::Navy, Shape1, Picture2, Picture1, picFade, 5460, QStringLiteral("SEARCH"), 68, 5460 - 1200, 360, 1020);

    Label2.setCaption(QStringLiteral("Enter Search Word/Phrase:"));
    Label2.setBackStyle(forms::vbTransparent);
    Label2.setFontBold(true);
    Label2.move(120, 1140, 3000, 255);
    Text1.setMaxLength(30);
    Text1.setToolTipText(QStringLiteral("Enter your search word / phrase here."));
    Text1.move(120, 1410, 4380, 315);
    Command1.move(4620, 1320, 580, 480);
    artwork::GlyphButton(Command1, QStringLiteral("FIND"), 33, 26);
    // As the default button it also answers Enter, which is why Text1_KeyDown has to consume that
    // key after running the search itself.
    Command1.setDefault(true);
    Command1.setToolTipText(QStringLiteral("Click to perform search."));
    Check1.setCaption(QStringLiteral("&Include inactive records in your search."));
    Check1.setToolTipText(QStringLiteral("Select to include inactive records in your search."));
    Check1.setBackColor(forms::RGB(224, 224, 224));
    Check1.move(120, 1860, 5040, 255);
    Check2.setCaption(QStringLiteral("&Bypass country field"));
    Check2.setToolTipText(QStringLiteral("Select to skip the 'country' field when performing your search."));
    Check2.setBackColor(forms::RGB(224, 224, 224));
    Check2.move(120, 2130, 5040, 255);
    Label1.setCaption(QStringLiteral("Record(s) that contain your Search Word/Phrase:"));
    Label1.setBackStyle(forms::vbTransparent);
    Label1.setFontBold(true);
    Label1.move(120, 2490, 5040, 255);
    // Sorted, so the matches appear in the list's order and not in the order RunSearch found them.
    List1.setSorted(true);
    List1.setToolTipText(QStringLiteral("Results from your search are displayed here."));
    List1.move(120, 2760, 5100, 2880);  // ends above the buttons under it
    Label4.setCaption(QStringLiteral("0 Matches"));
    Label4.setBackStyle(forms::vbTransparent);
    Label4.setToolTipText(QStringLiteral("Indicates the number of matches that were found from your search."));
    Label4.move(120, 5790, 2400, 255);
    // Picture4 and Label3 share the place of the match count: Label4 runs from 120 to 2520 across,
    // and Label3 starts at 540. They are therefore hidden except during a search.
    Picture4.move(120, 5730, 360, 360);
    Picture4.setBorderStyle(forms::vbBSNoBorder);
    Picture4.setPicture(artwork::ButtonFace(QStringLiteral("..."), 24, 24));
    Picture4.setVisible(false);
    Label3.setCaption(QStringLiteral("Searching... Please wait."));
    Label3.setBackStyle(forms::vbTransparent);
    Label3.setFontBold(true);
    Label3.move(540, 5790, 2400, 255);
    Label3.setVisible(false);
    Command2.move(3960, 5700, 580, 420);
    artwork::GlyphButton(Command2, QStringLiteral("DTCH"), 33, 24);
    Command2.setToolTipText(QStringLiteral("Click to detach search window."));
    Command15.move(4640, 5700, 580, 420);
    artwork::GlyphButton(Command15, QStringLiteral("X"), 33, 24);
    Command15.setCancel(true);
    Command15.setToolTipText(QStringLiteral("Click to close the search window."));

    Load.connect(this, &frmSearch::Form_Load);
    Command1.Click.connect(this, &frmSearch::Command1_Click);
    Text1.KeyDown.connect(this, &frmSearch::Text1_KeyDown);
    List1.Click.connect(this, &frmSearch::List1_Click);
    Command2.Click.connect(this, &frmSearch::Command2_Click);
    Command15.Click.connect(this, &frmSearch::Command15_Click);
}

void frmSearch::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture1, *this, width() - 1100, 400);
}

// Shared by the failure callback and the normal end of a search. It leaves the mouse pointer
// alone, so both callers set that back themselves.
void frmSearch::hideWaitDisplay()
{
    resume([&] { Label3.setVisible(false); });
    resume([&] { Picture4.setVisible(false); });
}

void frmSearch::Command1_Click()
{
    resume([&] { Label3.setVisible(true); });
    resume([&] { Picture4.setVisible(true); });
    // Draws the wait display now, because the search runs within this handler and the window would
    // otherwise have no chance to paint it first.
    resume([&] { refresh(); });
    resume([&] { setMousePointer(forms::vbHourglass); });

    QStringList found;
    const bool done = RunSearch({Text1.text(), Check1.value() == forms::vbChecked, Check2.value() == forms::vbChecked}, found,
                                [&] {
                                    // the report of a failure stands over a window that is no longer waiting
                                    resume([&] { setMousePointer(forms::vbArrow); });
                                    hideWaitDisplay();
                                });
    // Done whether or not the search succeeded, so that the matches of an earlier search do not
    // stay in the list.
    resume([&] {
        List1.clear();
        List1.addItems(found);  // one sort for them all
    });
    // After a failure the callback has already restored the window. The search text is kept, so
    // the user can try again without typing it anew.
    if (!done)
        return;
    hideWaitDisplay();
    resume([&] { refresh(); });
    resume([&] {
        const int count = List1.listCount();
        // The count is taken from the filled list: 1 gives "1 Match.", while 0 and 2 give "0
        // Matches." and "2 Matches."
        Label4.setCaption(QString::number(count) + (count == 1 ? QStringLiteral(" Match.") : QStringLiteral(" Matches.")));
    });
    resume([&] { setMousePointer(forms::vbArrow); });
    // Emptied and given the focus, so the next word can be typed straight away.
    resume([&] { Text1.setText(QString()); });
    resume([&] { Text1.setFocus(); });
}

void frmSearch::Text1_KeyDown(int& KeyCode, int)
{
    if (KeyCode != forms::vbKeyReturn)
        return;
    Command1_Click();
    KeyCode = 0;  // the default button would run the search a second time
}

void frmSearch::List1_Click()
{
    const QString chosen = List1.text();
    // The text of the list entry is all that identifies the record here, so what RunSearch puts
    // into found must be a text ShowInAllCategories can look up.
    ShowInAllCategories(chosen);
}

void frmSearch::Command2_Click()
{
    // Both values are copied before unload, and from there on the handler uses only these locals
    // and the form it gets anew, not its own controls. The search text and the matches are not
    // carried over.
    const int inactive = Check1.value();
    const int country = Check2.value();
    unload();
    frmSearch& detached = forms::get<frmSearch>();
    resume([&] { detached.Check1.setValue(inactive); });
    resume([&] { detached.Check2.setValue(country); });
    // The detached window cannot be detached a second time.
    resume([&] { detached.Command2.setEnabled(false); });
    resume([&] { detached.show(forms::vbModeless); });
    // Follows the show, so that the setting is applied to a window already on the screen.
    resume([&] { SetWindowTopMost(detached.widget(), -1); });
    band::CopyLogo<frmMain>(detached.Picture2);
}

void frmSearch::Command15_Click()
{
    unload();
}
