/*
 * Takes a scanned or typed company code, looks it up in the Listing table and makes the main
 * window show that company. Keystrokes pass a filter into the text field; accepting normalises the
 * text, reads the company's name and hands it to two combo boxes of frmMain. The form closes only
 * after a name was found or on cancel, so a blank or unknown code can be entered again at once.
 */
#include "browser/frmBarCode.h"

#include "browser/artwork.h"
#include "browser/frmMain.h"
#include "common/resume.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <optional>

frmBarCode::frmBarCode()
{
    FORMS_NAME_CONTROLS(Picture1, Label4, Text1, Command1, Command5);
    setCaption(QStringLiteral("Bar-Code Input Scan"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    move(0, 0, 4515, 1365);

    Picture1.move(60, 60, 540, 540);
    Picture1.setBorderStyle(forms::vbBSNoBorder);
    Picture1.setPicture(artwork::ButtonFace(QStringLiteral("|||"), 36, 36));
    Label4.move(720, 60, 3615, 255);
    Label4.setBackStyle(forms::vbTransparent);
    Label4.setFontName(QStringLiteral("Arial"));
    Label4.setFontBold(true);
    Label4.setCaption(QStringLiteral("Scan Company Code Bar-Code:"));
    Text1.move(720, 330, 2235, 315);
    Text1.setMaxLength(25);
    // Level with the scan field, under the caption's line.
    Command1.move(3060, 330, 580, 480);
    artwork::GlyphButton(Command1, QStringLiteral("OK"), 33, 26);
    // Enter presses this button, so a scanner that ends its code with Enter needs no click.
    Command1.setDefault(true);
    Command1.setToolTipText(QStringLiteral("Click to accept bar-code entry."));
    Command5.move(3720, 330, 580, 480);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 26);
    Command5.setCancel(true);
    Command5.setToolTipText(QStringLiteral("Close bar-code input scan screen."));

    Text1.KeyPress.connect(this, &frmBarCode::Text1_KeyPress);
    Command1.Click.connect(this, &frmBarCode::Command1_Click);
    Command5.Click.connect(this, &frmBarCode::Command5_Click);
}

void frmBarCode::Text1_KeyPress(int& KeyAscii)
{
    // Zero cancels the keystroke, so a typed bar does not enter the field.
    if (KeyAscii == '|')
        KeyAscii = 0;
}

void frmBarCode::Command1_Click()
{
    if (vb::Trim(Text1.text()).isEmpty()) {
        resume([&] { Text1.setFocus(); });
        return;
    }
    // The field itself is rewritten, so the message below shows the changed text: " ab'12 "
    // becomes " ab`12 " there, and the code looked up is "AB`12".
    Text1.setText(QString(Text1.text()).replace(QLatin1Char('\''), QLatin1Char('`')));
    const QString code = vb::Trim(vb::UCase(Text1.text()));
    std::optional<QString> name;
    const bool read = RunDatabaseOperation(
        QStringLiteral("PL379"), QStringLiteral("Retrieval Error"),
        QStringLiteral("Could not retrieve information from database."), [&](DbSession& s) {
            // Should the body run more than once, a name from an earlier run must not survive.
            name.reset();
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            dao::Recordset rs =
                db.openRecordset(QStringLiteral("SELECT Company_Name from Listing where Vendor_Number = ?"), {code});
            if (!rs.eof())
                name = vb::Trim(rs[QStringLiteral("Company_Name")].textOrEmpty());
        });
    if (!read)
        return;
    // No value means that no row matched; a row with a blank name still counts as found.
    if (!name) {
        forms::MsgBox(QStringLiteral("Company Code ") + Text1.text() + QStringLiteral(" does not exist!"),
                      forms::vbCritical, QStringLiteral("Invalid Entry"));
        resume([&] { Text1.setText(QString()); });
        resume([&] { Text1.setFocus(); });
        return;
    }
    frmMain& main = forms::get<frmMain>();
    // The category goes first, so that the company is then chosen from the full list.
    resume([&] { main.Combo1.setText(QStringLiteral(" ALL CATEGORIES")); });
    resume([&] { main.Combo2.setText(*name); });
    unload();
}

void frmBarCode::Command5_Click()
{
    unload();
}
