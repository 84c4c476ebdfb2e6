/*
 * Runs two small dialogs over a company's six attributes: one for the values, one for the headers
 * that name them. The headers are rows of the Keys table, and ApplyAttributeHeaders turns them
 * into captions and open or greyed boxes before the values are shown. EditEntryAttributes fills
 * the boxes from the entry form's hidden labels and keeps a copy in filled, so that saving hands
 * back just the differences; ShowAttributeValues shows the same dialog read-only. The header
 * editor works alike, with shown as its copy and StoreSettings as its way to the database.
 */
#include "companies/frmAddParams.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/stored_text.h"
#include "companies/frmAddEntry.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <algorithm>

namespace {

constexpr forms::Color kNavy = forms::RGB(0, 0, 128);
constexpr forms::Color kGrey = forms::RGB(224, 224, 224);

// The number counts from 1, so headerKey(3) is "ATTR3H", while the arrays of controls count from
// 0. Code that pairs the two has to shift by one.
QString headerKey(int n) { return QStringLiteral("ATTR%1H").arg(n); }

// The part of the layout that both dialogs share. It runs in the constructors, while what is
// copied from the main window waits for loadStrip at load time.
void designStrip(forms::Form& form, forms::PictureBox& picture1, forms::PictureBox& picture2, forms::PictureBox& fade,
                 double width, const QString& title)
{
    form.setBorderStyle(forms::vbFixedDialog);
    form.setStartUpPosition(forms::vbStartUpOwner);
    form.setBackColor(kGrey);
    form.move(0, 0, width, 5820);
    band::Logo(picture1, false);
    band::TitlePicture(picture2, width - 1760, 310, 1275, 285, title, 85, 19);
    band::Fade(fade, 0, 960, width);
}

void loadStrip(forms::Form& form, forms::PictureBox& picture1, forms::PictureBox& picture2, forms::PictureBox& fade)
{
    band::CopyFade<frmMain>(fade);
    band::CopyLogo<frmMain>(picture1);
    band::LargeFontsTitle(picture2, form, form.width() - 1600, 370);
}

// Each row is a caption with its box directly below: 255 + 315 = 570 of the 600 step, which leaves
// 30 before the next caption. The sixth row starts at 1200 + 600 * 5 = 4200 and its box at 4455.
void designRows(const std::array<forms::Label*, 6>& labels, const std::array<forms::TextBox*, 6>& boxes, int maxLength)
{
    for (std::size_t i = 0; i < 6; ++i) {
        const double top = 1200 + 600.0 * static_cast<double>(i);
        labels[i]->move(120, top, 4200, 255);
        labels[i]->setForeColor(kNavy);
        labels[i]->setFontBold(true);
        labels[i]->setBackStyle(forms::vbTransparent);
        boxes[i]->move(120, top + 255, 4200, 315);
        boxes[i]->setMaxLength(maxLength);
    }
}

void designButtons(forms::CommandButton& save, forms::CommandButton& close, const QString& saveTip)
{
    // Under the sixth row's box (which ends at 4770), clear of it.
    save.move(3160, 4890, 580, 420);
    // The glyph's size is given in pixels, unlike the button's position and size, which are in
    // twips.
    artwork::GlyphButton(save, QStringLiteral("OK"), 33, 22);
    save.setToolTipText(saveTip);
    close.move(3800, 4890, 580, 420);
    artwork::GlyphButton(close, QStringLiteral("X"), 33, 22);
    close.setCancel(true);
    close.setToolTipText(QStringLiteral("Click to close screen."));
}

// Works on its own copy, so the caller's text is untouched. The length stays the same, and the
// result cannot exceed a box's limit if the text did not.
QString backticks(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1Char('`'));
    return text;
}

// The order of these labels ties attribute i to box i; reading and saving both go through this one
// list, so they cannot pair them differently.
std::array<forms::Label*, 6> entryHolders(frmAddEntry& e) { return {&e.LH1, &e.LH2, &e.LH3, &e.LH4, &e.LH5, &e.LH6}; }

}  // namespace

frmAddParams::frmAddParams()
{
    FORMS_NAME_CONTROLS(Picture1, Picture2, picFade, L1, L2, L3, L4, L5, L6, t1, t2, t3, t4, t5, t6, cmdSave, cmdClose);
    setCaption(QStringLiteral("Attributes"));
    designStrip(*this, Picture1, Picture2, picFade, 4560, QStringLiteral("ATTRIBUTES"));
    designRows(headers(), values(), 255);
    // The "?" stands until ApplyAttributeHeaders sets the real headers, and stays on a new form if
    // they cannot be read.
    for (forms::Label* l : headers())
        l->setCaption(QStringLiteral("?"));
    designButtons(cmdSave, cmdClose, QStringLiteral("Click to save / update entry."));
    Load.connect(this, &frmAddParams::Form_Load);
    cmdSave.Click.connect(this, &frmAddParams::cmdSave_Click);
    cmdClose.Click.connect([this] { resume([this] { unload(); }); });
}

void frmAddParams::Form_Load()
{
    loadStrip(*this, Picture1, Picture2, picFade);
}

void frmAddParams::cmdSave_Click()
{
    // Only what the user changed is handed back, so only that is refused: a value another program
    // stored does not block a change of another attribute.
    for (std::size_t i = 0; i < 6; ++i)
        if (values()[i]->text() != filled[i] && HoldsRefusedControlCharacter(values()[i]->text(), false)) {
            // All six values are checked before the first is written, so a refusal leaves the
            // entry form's labels untouched, and the focus goes to the value at fault.
            RefuseControlCharacter(QStringLiteral("xField%1").arg(i + 1));
            resume([&] { values()[i]->setFocus(); });
            return;
        }
    const auto holders = entryHolders(forms::get<frmAddEntry>());
    for (std::size_t i = 0; i < 6; ++i) {
        // An untouched value is skipped, so it keeps its stored spelling and is not put into
        // capitals just because the dialog was saved.
        if (values()[i]->text() == filled[i])
            continue;
        resume([&] {
            // Typing "dark red " hands back "DARK RED". A value that the user empties becomes a
            // single space, not an empty caption; EditEntryAttributes trims it, so the box is
            // empty again when the dialog is reopened.
            const QString value = vb::UCase(vb::Trim(backticks(values()[i]->text())));
            holders[i]->setCaption(value.isEmpty() ? QStringLiteral(" ") : value);
        });
    }
    // Nothing has reached the database at this point: the values sit in the entry form's labels.
    resume([this] { unload(); });
}

frmAddParamsHdr::frmAddParamsHdr()
{
    FORMS_NAME_CONTROLS(Picture1, Picture2, picFade, Label1, Label2, Label3, Label4, Label5, Label6, t1, t2, t3, t4, t5,
                        t6, cmdSave, cmdClose);
    setCaption(QStringLiteral("Attribute Definitions"));
    designStrip(*this, Picture1, Picture2, picFade, 4560, QStringLiteral("DEFINITIONS"));
    const std::array<forms::Label*, 6> labels{&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    designRows(labels, boxes(), 40);
    for (std::size_t i = 0; i < 6; ++i)
        labels[i]->setCaption(QStringLiteral("Attribute %1 Header:").arg(i + 1));
    designButtons(cmdSave, cmdClose, QStringLiteral("Click to update attribute definitions."));
    Load.connect(this, &frmAddParamsHdr::Form_Load);
    cmdSave.Click.connect(this, &frmAddParamsHdr::cmdSave_Click);
    cmdClose.Click.connect([this] { resume([this] { unload(); }); });
}

void frmAddParamsHdr::Form_Load()
{
    // The administration screen's header picture is the main window's as well.
    loadStrip(*this, Picture1, Picture2, picFade);
}

// The six headers as a save would store them, in key order. Apostrophes become backticks, but
// blanks and letter case stay as typed, unlike attribute values.
SettingValues frmAddParamsHdr::values()
{
    SettingValues values;
    for (int n = 1; n <= 6; ++n)
        values.emplace_back(headerKey(n), backticks(boxes()[static_cast<std::size_t>(n - 1)]->text()));
    return values;
}

void frmAddParamsHdr::cmdSave_Click()
{
    // Only the headers the user changed are stored, so only they are refused.
    const SettingValues changed = ChangedSettings(shown, values());
    for (std::size_t i = 0; i < 6; ++i) {
        const QString key = headerKey(static_cast<int>(i) + 1);
        // The list holds just the changed keys, so its positions do not match the boxes; each box
        // has to look for its own key.
        const bool isChanged =
            std::any_of(changed.begin(), changed.end(), [&](const auto& setting) { return setting.first == key; });
        if (isChanged && HoldsRefusedControlCharacter(boxes()[i]->text(), false)) {
            RefuseControlCharacter(QStringLiteral("Attribute %1 Header").arg(i + 1));
            resume([&] { boxes()[i]->setFocus(); });
            return;
        }
    }
    const bool saved = StoreSettings(SettingsTable::Keys, changed, QStringLiteral("PL391"),
                                     QStringLiteral("Update Failed"), QStringLiteral("Could not update database."),
                                     FailureReport::SentenceOnly);
    // A failed save keeps the dialog open with the typed headers, so the user can try again.
    if (!saved)
        return;
    // The setting silences the success message alone; the save and the closing go on as usual.
    if (!AppSettings().blnBypassConfirm)
        forms::MsgBox(QStringLiteral("Attribute headers successfully updated."), forms::vbInformation,
                      QStringLiteral("Success"));
    resume([this] { unload(); });
}

// Must run before the boxes are filled or locked, because it loads the form and sets each box's
// lock anew. The captions are returned as shown, with their colon or "(Undefined)", not as stored.
std::array<QString, 6> ApplyAttributeHeaders()
{
    frmAddParams& f = forms::get<frmAddParams>();
    resume([&] { f.load(); });
    RunDatabaseOperation(
        QStringLiteral("PL390"), QStringLiteral("Retrieval Error"), QString(),
        [&](DbSession& s) {
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            for (int n = 1; n <= 6; ++n) {
                forms::Label& label = *f.headers()[static_cast<std::size_t>(n - 1)];
                forms::TextBox& box = *f.values()[static_cast<std::size_t>(n - 1)];
                dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT [Val] from Keys where Key = ?"), {headerKey(n)});
                // A box without a header is greyed out: it is disabled too, so that a screen reader
                // reports it as the screen shows it.
                if (rs.eof()) {
                    // No row for the key: the caption is blank as well, so the attribute seems
                    // absent, while a row with a blank header is shown as undefined.
                    label.setCaption(QString());
                    box.setLocked(true);
                    box.setBackColor(kGrey);
                    // A Null value fails this test and goes on to the last branch, where the box
                    // is open for typing and the caption is a bare colon.
                    box.setEnabled(false);
                } else if (const vb::Variant val = rs[QStringLiteral("Val")]; !val.isNull() && vb::Trim(val.toText()).isEmpty()) {
                    label.setCaption(QStringLiteral("(Undefined)"));
                    label.setForeColor(forms::RGB(192, 192, 192));
                    box.setLocked(true);
                    box.setBackColor(kGrey);
                    box.setTabStop(false);
                    box.setEnabled(false);
                } else {
                    // A stored "Region" is shown as "Region:". The lock, colour and enabled state
                    // are all set here too, which undoes what an earlier call may have left if the
                    // key had no header then.
                    label.setCaption(vb::Trim(rs[QStringLiteral("Val")].textOrEmpty() + QStringLiteral(":")));
                    box.setLocked(false);
                    box.setBackColor(forms::vbWhite);
                    box.setEnabled(true);
                }
            }
        },
        FailureReport::LogOnly);
    // Read back from the labels, so there is an answer even when the retrieval stopped early: the
    // headers not reached give the captions they already had.
    std::array<QString, 6> captions;
    for (std::size_t i = 0; i < 6; ++i)
        captions[i] = f.headers()[i]->caption();
    return captions;
}

void LoadAttributeHeaders()
{
    frmAddParamsHdr& f = forms::get<frmAddParamsHdr>();
    resume([&] { f.load(); });
    RunDatabaseOperation(
        QStringLiteral("PL390"), QStringLiteral("Retrieval Error"), QString(),
        [&](DbSession& s) {
            // Emptied first, so that loading again does not add a second pair for the same key.
            f.shown.clear();
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            for (int n = 1; n <= 6; ++n) {
                dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT [Val] from Keys where Key = ?"), {headerKey(n)});
                // A missing row and a blank header look the same in the box; what tells them apart
                // is that a missing row gets no entry in shown.
                const QString stored = rs.eof() ? QString() : rs[QStringLiteral("Val")].textOrEmpty();
                f.boxes()[static_cast<std::size_t>(n - 1)]->setText(vb::Trim(stored));
                // As stored, so that a header kept as it is shown (trimmed), or a missing one, is stored by a save.
                if (!rs.eof())
                    f.shown.emplace_back(headerKey(n), stored);
            }
        },
        FailureReport::LogOnly);
}

void ShowAttributeValues(const QStringList& values)
{
    ApplyAttributeHeaders();
    frmAddParams& f = forms::get<frmAddParams>();
    for (std::size_t i = 0; i < 6; ++i) {
        // QStringList::value gives an empty string past the end, so a list shorter than six leaves
        // the remaining boxes blank.
        resume([&] { f.values()[i]->setText(values.value(static_cast<qsizetype>(i))); });
        // The locking has to follow ApplyAttributeHeaders, which unlocks each box that has a
        // header.
        resume([&] { f.values()[i]->setLocked(true); });
    }
    // With the save button hidden, these values cannot be handed to the entry form. That matters
    // because filled is not set on this path, so the comparison in cmdSave_Click would have no
    // proper base.
    resume([&] { f.cmdSave.setVisible(false); });
    resume([&] { f.show(forms::vbModal); });
}

void ShowShownCompanyAttributes()
{
    ShowAttributeValues(ShownAttributes());
}

void EditEntryAttributes()
{
    ApplyAttributeHeaders();
    frmAddParams& f = forms::get<frmAddParams>();
    const auto holders = entryHolders(forms::get<frmAddEntry>());
    for (std::size_t i = 0; i < 6; ++i) {
        // The box gets exactly the text kept in filled, so an untouched box compares equal at the
        // save; a label holding one space gives an empty string in both. Greyed boxes are filled
        // too, which lets an attribute without a header keep its value.
        f.filled[i] = vb::Trim(holders[i]->caption());
        resume([&] { f.values()[i]->setText(f.filled[i]); });
    }
    resume([&] { f.show(forms::vbModal); });
}

void ShowAttributeHeaderEditor()
{
    // The boxes are filled first, since a modal show does not return until the dialog is closed.
    LoadAttributeHeaders();
    resume([] { forms::get<frmAddParamsHdr>().show(forms::vbModal); });
}
