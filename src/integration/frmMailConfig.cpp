/*
 * Shows ten stored mail switches as check boxes and recipient options, and saves the ones that
 * changed. rowsOf is the one map between controls, stored keys and Settings members, and both
 * loading and saving go through it. Form_Load keeps the loaded values in shown_; cmdSave_Click
 * compares the screen with them, stores the differences and only then updates AppSettings. The
 * form must therefore be loaded before a save, or there is nothing valid to compare with.
 */
#include "integration/frmMailConfig.h"

#include "browser/artwork.h"
#include "common/header_band.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"

#include <array>

namespace {

// Pairs a stored key with a pointer to the Settings member it belongs to, so one loop can read or
// write every switch without naming it: st.*row.variable is that member within st.
struct Switch {
    const char* key;
    bool Settings::*variable;
};

void setCheck(forms::CheckBox& box, bool on) { box.setValue(on ? forms::vbChecked : forms::vbUnchecked); }
// Only vbChecked counts as on; any other value reads as off.
bool ticked(const forms::CheckBox& box) { return box.value() == forms::vbChecked; }

// Every row in the order the screen shows them; the recipient default is written as its two rows.
std::array<std::pair<Switch, bool>, 10> rowsOf(const frmMailConfig& f)
{
    // Three option buttons become two flags, of which at most one is true: Option1 gives 1 and 0,
    // Option2 gives 0 and 1, and Option3, which has no key of its own, gives 0 and 0.
    const bool account = f.Option1.value();
    const bool free = !account && f.Option2.value();
    return {{
        {{"DISABLML", &Settings::blnDisableMail}, ticked(f.Check1)},
        {{"DISABLEMLSUPP", &Settings::blnDisableMailSupp}, ticked(f.Check2)},
        {{"DISABLEMLACCT", &Settings::blnDisableMailAcct}, ticked(f.Check3)},
        {{"DISABLEMLFREE", &Settings::blnDisableMailFree}, ticked(f.Check4)},
        {{"ALLOWREGML", &Settings::blnAllowRegMail}, ticked(f.Check7)},
        {{"ALLOWROML", &Settings::blnAllowROMail}, ticked(f.Check8)},
        {{"MLDEFACCOUNT", &Settings::blnMailDefAccount}, account},
        {{"MLDEFFREE", &Settings::blnMailDefFree}, free},
        {{"MLDEFHTML", &Settings::blnMailDefHtml}, ticked(f.Check5)},
        {{"MLDEFATTACH", &Settings::blnMailDefAttach}, ticked(f.Check6)},
    }};
}

// Turns the flags into the stored texts "1" and "0". Form_Load fills shown_ with the same keys,
// texts and order, and the two must stay alike for the comparison in cmdSave_Click to find only
// real changes.
SettingValues valuesOf(const std::array<std::pair<Switch, bool>, 10>& rows)
{
    SettingValues values;
    for (const auto& [row, on] : rows)
        values.emplace_back(QString::fromLatin1(row.key), on ? QStringLiteral("1") : QStringLiteral("0"));
    return values;
}


}  // namespace

frmMailConfig::frmMailConfig()
{
    FORMS_NAME_CONTROLS(Picture4, Picture11, Picture1, Label1, Frame2, Check1, Check2, Check3, Check4, Check7, Check8,
                        Frame1, Option3, Option1, Option2, Check5, Check6, cmdSave, cmdClose);
    setCaption(QStringLiteral("Manual E-Mail Parameters"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::vbWhite);
    move(0, 0, 6300, 7080);

    band::BlackHeader(Picture4, Picture1, Picture11, 6300, QStringLiteral("E-MAIL PARAMETERS"), 168, 3600, 2520);

    Label1.setCaption(QStringLiteral("These parameters only apply when sending e-mails manually and do not impact "
                                     "notifications sent automatically."));
    Label1.setWordWrap(true);
    Label1.setBackStyle(forms::vbTransparent);
    Label1.move(120, 1020, 6060, 480);

    Frame2.setCaption(QStringLiteral(" Options "));
    Frame2.setBackColor(forms::vbWhite);
    Frame2.move(120, 1560, 6060, 2220);
    // The order is the screen's, with Check7 and Check8 directly after Check4. The rows start at
    // 270 and step by 315, so the sixth stands at 1845 and ends at 2100, within the frame's height
    // of 2220. A seventh would need a taller frame.
    const std::array<std::pair<forms::CheckBox*, const char*>, 6> options{{
        {&Check1, "Disable e-mail capabilities."},
        {&Check2, "Disable supplier/contact dropdown when sending e-mail."},
        {&Check3, "Disable account dropdown when sending e-mail."},
        {&Check4, "Disable free-form address field when sending e-mail."},
        {&Check7, "Allow regular accounts to use e-mail capabilities."},
        {&Check8, "Allow read-only accounts to use e-mail capabilities."},
    }};
    double top = 270;
    for (const auto& [box, caption] : options) {
        // The container is set before the move because the position counts from the frame's
        // corner, not the form's.
        box->setContainer(Frame2);
        box->setCaption(QString::fromLatin1(caption));
        box->setToolTipText(QString::fromLatin1(caption));
        box->setBackColor(forms::vbWhite);
        box->move(180, top, 5700, 255);
        top += 315;
    }

    Frame1.setCaption(QStringLiteral(" Defaults "));
    Frame1.setBackColor(forms::vbWhite);
    Frame1.move(120, 3900, 6060, 2010);
    const std::array<std::pair<forms::OptionButton*, const char*>, 3> defaults{{
        {&Option3, "Default to Supplier / Contract."},
        {&Option1, "Default to User Account."},
        {&Option2, "Default to free-form address field."},
    }};
    // Starts again at 270 because these positions count from Frame1. It is not reset before the
    // check boxes below, which carry on under the options: options at 270, 585 and 900, boxes at
    // 1215 and 1530.
    top = 270;
    for (const auto& [option, caption] : defaults) {
        option->setContainer(Frame1);
        option->setCaption(QString::fromLatin1(caption));
        option->setToolTipText(QString::fromLatin1(caption));
        option->setBackColor(forms::vbWhite);
        option->move(180, top, 5700, 255);
        top += 315;
    }
    for (const auto& [box, caption] : std::initializer_list<std::pair<forms::CheckBox*, const char*>>{
             {&Check5, "Default to HTML messages."}, {&Check6, "Default to include attachments."}}) {
        box->setContainer(Frame1);
        box->setCaption(QString::fromLatin1(caption));
        box->setToolTipText(QString::fromLatin1(caption));
        box->setBackColor(forms::vbWhite);
        box->move(180, top, 5700, 255);
        top += 315;
    }
    // The user cannot change this box, so its row keeps the value Form_Load put there and a save
    // finds no difference in it.
    Check6.setEnabled(false);

    artwork::GlyphButton(cmdSave, QStringLiteral("SAVE"), 39, 32);
    cmdSave.setToolTipText(QStringLiteral("Save changes."));
    cmdSave.move(4860, 6060, 580, 480);
    artwork::GlyphButton(cmdClose, QStringLiteral("X"), 39, 32);
    cmdClose.setToolTipText(QStringLiteral("Cancel changes."));
    // Esc acts as this button and so drops the changes.
    cmdClose.setCancel(true);
    cmdClose.move(5580, 6060, 580, 480);

    Load.connect(this, &frmMailConfig::Form_Load);
    cmdSave.Click.connect(this, &frmMailConfig::cmdSave_Click);
    cmdClose.Click.connect(this, &frmMailConfig::cmdClose_Click);
}

void frmMailConfig::Form_Load()
{
    band::LargeFontsTitle(Picture1, *this, width() - Picture1.width() - 190, 360);
    // 12 twips to a pixel means 120 dots per inch (1440 / 12), the large-fonts display setting;
    // the note gets 8-point type there.
    if (forms::screen().twipsPerPixelX() == 12)
        resume([&] { Label1.setFontSize(8); });
    const Settings& st = AppSettings();
    // The switches as loaded, which the screen shows: a save stores the rows that differ from them
    // (both recipient defaults set is shown as the account's, and a save stores the other as 0).
    shown_.clear();
    // Only the key and the member pointer of each row are used. The flag that rowsOf reads from
    // the controls is ignored, since the controls are not filled until the lines below.
    for (const auto& [row, on] : rowsOf(*this))
        shown_.emplace_back(QString::fromLatin1(row.key), st.*row.variable ? QStringLiteral("1") : QStringLiteral("0"));
    setCheck(Check1, st.blnDisableMail);
    setCheck(Check2, st.blnDisableMailSupp);
    setCheck(Check3, st.blnDisableMailAcct);
    setCheck(Check4, st.blnDisableMailFree);
    setCheck(Check7, st.blnAllowRegMail);
    setCheck(Check8, st.blnAllowROMail);
    setCheck(Check5, st.blnMailDefHtml);
    setCheck(Check6, st.blnMailDefAttach);
    // Option3 has no key, so it stands for both flags being off.
    if (st.blnMailDefAccount)
        Option1.setValue(true);
    else if (st.blnMailDefFree)
        Option2.setValue(true);
    else
        Option3.setValue(true);
}

// Stores first, then updates memory, then reports and closes. When the store fails, the window
// stays open with the user's choices on it and AppSettings unchanged, so the save can be tried
// again.
void frmMailConfig::cmdSave_Click()
{
    const auto rows = rowsOf(*this);
    // Only what the user changed, so that another administrator's change to another switch stays; in
    // one transaction, and the switches change in memory only once the rows are stored.
    const bool saved = StoreSettings(SettingsTable::Keys, ChangedSettings(shown_, valuesOf(rows)), QStringLiteral("PL393"),
                                     QStringLiteral("Update Failed"), QStringLiteral("Could not update database."));
    if (!saved)
        return;
    Settings& st = AppSettings();
    // Every row is copied, not only the stored ones; a row the user left alone puts back the value
    // it was loaded with.
    for (const auto& [row, on] : rows)
        st.*row.variable = on;
    // The bypass setting silences only this success box; the log line is written either way.
    if (!st.blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Notification parameters have been updated successfully."), forms::vbInformation,
                      QStringLiteral("Success"));
    WriteHostLog(QStringLiteral("Updated manual notification parameters."));
    unload();
}

// Until a save the ticks live only in the controls, so closing has nothing to undo.
void frmMailConfig::cmdClose_Click() { unload(); }

// Each step stands alone under resume, so a picture that cannot be set still leaves the window to
// open. The pictures must come before the modal show, which returns only after the window has
// closed.
void OpenMailConfig(const forms::Picture& header, const forms::Picture& fade)
{
    resume([&] { forms::get<frmMailConfig>().Picture11.setPicture(fade); });
    resume([&] { forms::get<frmMailConfig>().Picture4.setPicture(header); });
    resume([] { forms::get<frmMailConfig>().show(forms::vbModal); });
}
