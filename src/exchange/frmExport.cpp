/*
 * Lets an administrator choose what to export, where to and in which format, and then hands the
 * work to RunExport. The constructor lays out the controls and connects the handlers, and the
 * first activation fills the lists. Command3_Click is the centre: it checks the access level and
 * the inputs, refuses a protected target, and supplies the question RunExport asks when rows must
 * be left out. The form closes itself only after a completed export; otherwise it stays open with
 * its inputs for another try.
 */
#include "exchange/frmExport.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/access_level.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "data/site_files.h"
#include "exchange/exchange_runs.h"
#include "common/header_band.h"
#include "platform/vb/variant.h"

namespace {

// The entry that stands for no category filter. RunExport compares the upper-cased text of Combo1
// with the same words, leading space included, so the two constants must stay equal.
const QString kAllCategories = QStringLiteral(" ALL CATEGORIES");

}  // namespace

frmExport::frmExport()
{
    FORMS_NAME_CONTROLS(Shape1, Picture3, Picture1, picFade, Frame1, Option1, Option2, Label2, Combo1, Frame2, Label3, Text1,
                        Command1, Frame3, Label4, Combo2, Command3, Command15);
    setCaption(QStringLiteral("Data Export"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 6120, 4560);

    band::Header(band::Look::Navy, Shape1, Picture3, Picture1, picFade, 6120, QStringLiteral("DATA EXPORT"), 120, 4060, 320, 1800);

    Frame1.setCaption(QStringLiteral(" Activity "));
    Frame1.move(120, 1110, 5775, 1095);
    Frame1.setBackColor(forms::RGB(224, 224, 224));
    // A control put in a frame is placed relative to that frame. Text1, for instance, is moved to
    // 1740, 150 in Frame2, which stands at 120, 2250, and so appears at about 1860, 2400 on the
    // form.
    Option1.setContainer(Frame1);
    Option1.setCaption(QStringLiteral("Export Company Data"));
    Option1.setToolTipText(QStringLiteral("Exports Company data."));
    Option1.move(240, 270, 2520, 255);
    Option1.setValue(true);
    Option2.setContainer(Frame1);
    Option2.setCaption(QStringLiteral("Export Contact Data"));
    Option2.setToolTipText(QStringLiteral("Exports Contact data."));
    Option2.move(3000, 270, 2520, 255);
    Label2.setContainer(Frame1);
    Label2.setCaption(QStringLiteral("Select Category:"));
    Label2.setBackStyle(forms::vbTransparent);
    Label2.move(240, 690, 1455, 255);
    Combo1.setContainer(Frame1);
    Combo1.setStyle(forms::vbComboDropdownList);
    Combo1.setSorted(true);
    Combo1.setToolTipText(QStringLiteral("Allows you to export data based on category."));
    Combo1.move(1740, 630, 3855, 315);

    Frame2.move(120, 2250, 5775, 555);
    Frame2.setBackColor(forms::RGB(224, 224, 224));
    Label3.setContainer(Frame2);
    Label3.setCaption(QStringLiteral("Save to Filename:"));
    Label3.setBackStyle(forms::vbTransparent);
    Label3.move(240, 210, 1455, 255);
    Text1.setContainer(Frame2);
    Text1.setMaxLength(300);
    Text1.setToolTipText(QStringLiteral("Enter path and filename which to save data export information."));
    Text1.move(1740, 150, 3435, 315);
    Command1.setContainer(Frame2);
    Command1.move(5220, 150, 375, 315);
    artwork::GlyphButton(Command1, QStringLiteral("..."), 23, 19);
    Command1.setToolTipText(QStringLiteral("Click to browse for a path / filename to save export data."));

    Frame3.move(120, 2850, 5775, 555);
    Frame3.setBackColor(forms::RGB(224, 224, 224));
    Label4.setContainer(Frame3);
    Label4.setCaption(QStringLiteral("Export Type:"));
    Label4.setBackStyle(forms::vbTransparent);
    Label4.move(240, 210, 1455, 255);
    Combo2.setContainer(Frame3);
    Combo2.setStyle(forms::vbComboDropdownList);
    Combo2.setSorted(true);
    Combo2.setToolTipText(QStringLiteral("Click to select export type."));
    Combo2.move(1740, 150, 3855, 315);

    Command3.move(120, 3480, 580, 480);
    artwork::GlyphButton(Command3, QStringLiteral("GO"), 33, 26);
    Command3.setToolTipText(QStringLiteral("Click to perform the selected activity."));
    Command15.move(5315, 3480, 580, 480);
    artwork::GlyphButton(Command15, QStringLiteral("X"), 33, 26);
    Command15.setCancel(true);
    Command15.setToolTipText(QStringLiteral("Click to close the data export screen."));

    // Connected last, so that setting Option1 above cannot run Option1_Click while the form is
    // still being built.
    Load.connect(this, &frmExport::Form_Load);
    Activate.connect(this, &frmExport::Form_Activate);
    Option1.Click.connect(this, &frmExport::Option1_Click);
    Option2.Click.connect(this, &frmExport::Option2_Click);
    Command1.Click.connect(this, &frmExport::Command1_Click);
    Text1.KeyDown.connect(this, &frmExport::Text1_KeyDown);
    Command3.Click.connect(this, &frmExport::Command3_Click);
    Command15.Click.connect(this, &frmExport::Command15_Click);
}

void frmExport::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture1, *this, 4390, 370);
}

// A box closing over the screen activates it again; the lists are filled once for each showing.
void frmExport::Form_Activate()
{
    if (activated_)
        return;
    // Set before the lists are filled, so that an activation arriving during the filling returns
    // at once instead of starting it again.
    activated_ = true;
    // The categories are asked for through the browser's refresh, while the export types are added
    // directly below.
    RefreshAfterCompanyChange(CompanyChange::categoriesWanted());
    resume([&] {
        // Cleared first so that no name is listed twice. No entry is selected here, which is why
        // Command3_Click checks for an empty choice. The names must be those ExportTypeNamed
        // recognises, since the chosen text is turned back into a type by name.
        Combo2.clear();
        for (const QString& type : exchange::ExportTypeNames())
            Combo2.addItem(type);
    });
}

void frmExport::Option1_Click()
{
    // Only enables the list again. After a visit to the contact option it still shows all
    // categories until the user picks another.
    resume([&] { Combo1.setEnabled(true); });
}

void frmExport::Option2_Click()
{
    // A contact export takes no category in its query, but RunExport still passes this text to the
    // writer, whose XML header names it. Setting it to all categories keeps an earlier company
    // choice from being named there.
    resume([&] { Combo1.setText(kAllCategories); });
    resume([&] { Combo1.setEnabled(false); });
}

void frmExport::Command1_Click()
{
    resume([&] {
        cd1.setFilter(QStringLiteral("Text File"));
        // The pattern doubles as the mark of no choice: if the dialog comes back with "*.TXT" or a
        // blank name, Text1 keeps what it held.
        cd1.setFileName(QStringLiteral("*.TXT"));
        cd1.setDialogTitle(QStringLiteral("Select Export File:"));
        cd1.showSave();
        if (vb::Trim(cd1.fileName()) == QStringLiteral("*.TXT") || vb::Trim(cd1.fileName()).isEmpty())
            return;
        Text1.setText(cd1.fileName());
    });
}

void frmExport::Text1_KeyDown(int& KeyCode, int)
{
    // F2 in the filename box acts as the browse button, and only while that button is enabled.
    if (KeyCode == forms::vbKeyF2 && Command1.enabled())
        Command1_Click();
}

void frmExport::Command3_Click()
{
    // The screen is the administrator's; a handler run any other way still refuses everyone else.
    if (AccessLevelOf(Host().strAccessLevel) != 2) {
        forms::MsgBox(QStringLiteral("You do not have access to this feature."), forms::vbOKOnly | forms::vbCritical,
                      QStringLiteral("Invalid Access"));
        return;
    }
    // Tells the user what is missing and then moves the focus to that control. The checks below
    // return through it, so only the first missing input is reported.
    const auto missing = [&](const QString& text, forms::Control& control) {
        forms::MsgBox(text, forms::vbOKOnly | forms::vbExclamation, QStringLiteral("Missing Field."));
        resume([&] { control.setFocus(); });
    };
    // Checked for companies only, because the category list is disabled for contacts.
    if (Option1.value() && vb::Trim(Combo1.text()).isEmpty())
        return missing(QStringLiteral("You must select a category."), Combo1);
    if (vb::Trim(Text1.text()).isEmpty())
        return missing(QStringLiteral("You must select a filename."), Text1);
    if (vb::Trim(Combo2.text()).isEmpty())
        return missing(QStringLiteral("You must select an export type."), Combo2);
    // A name that matches no type ends the handler without a message.
    const std::optional<exchange::ExportType> type = exchange::ExportTypeNamed(Combo2.text());
    if (!type)
        return;
    const exchange::RecordKind kind = Option1.value() ? exchange::RecordKind::Company : exchange::RecordKind::Contact;
    // RunExport calls this after all rows are read but before the file is in its place. Yes lets
    // it commit the file without the listed rows; any other answer makes it return false.
    const auto keepWithout = [](const QStringList& leftOut, bool allShifted) {
        constexpr qsizetype kShown = 10;
        QString text = (allShifted ? QStringLiteral("These records cannot be exported: the file would read them back shifted.")
                                   : QStringLiteral("These records cannot be exported: the file cannot hold them as they are.")) +
                       QStringLiteral("\r\n\r\n") + leftOut.mid(0, kShown).join(QStringLiteral("\r\n"));
        // The box names at most ten rows. With 13 left out it shows ten, followed by "... and 3
        // more."
        if (leftOut.size() > kShown)
            text += QStringLiteral("\r\n... and %1 more.").arg(leftOut.size() - kShown);
        text += QStringLiteral("\r\n\r\nSave the file without them?");
        // Every row left out goes to the log, not just the ten shown, and does so before the
        // question, so the log has them whatever the answer.
        for (const QString& line : leftOut)
            WriteHostLog(line);
        return forms::MsgBox(text, forms::vbYesNo | forms::vbExclamation, QStringLiteral("Data Export")) == forms::vbYes;
    };
    // Comes before RunExport, so that a refused target is never opened for writing.
    if (RefuseProtectedTarget(Text1.text()))
        return;
    // False covers both a failed export and a user who declined to save without the left-out rows.
    // Neither is logged as performed or reported as a success.
    if (!RunExport(kind, Combo1.text(), *type, Text1.text(), keepWithout))
        return;
    WriteHostLog(QStringLiteral("Performed data export."));
    forms::MsgBox(QStringLiteral("Data export completed successfully."), forms::vbOKOnly | forms::vbInformation,
                  QStringLiteral("Success"));
    unload();
}

void frmExport::Command15_Click()
{
    unload();
}
