// The contact form's tools: the picture, the zoom of a field, the notes font, the stamps, the call
// timer, the clipboard and the close button. None of them touches the database.
#include "contacts/frmAddContact.h"

#include "browser/browser.h"
#include "browser/frmDataZoom.h"
#include "browser/frmMain.h"
#include "browser/frmTimer.h"
#include "common/host_context.h"
#include "common/registry_settings.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/notes_font.h"
#include "common/windows_helpers.h"
#include "contacts/contact_state.h"
#include "output/frmConClip.h"
#include "platform/vb/variant.h"

namespace {

const QString kImagePatterns = QStringLiteral("*.BMP;*.JPG;*.PSD;*.TGA;*.GIF;*.TIF;*.PCX;*.MIC;*.SWF;*.PDF");

// The bounds of the notes font follow the user's stored size; a user without one has the box's
// design size as the base, so the buttons never reach a size of nothing.
double notesFontBase()
{
    const int16_t size = AppSettings().intNoteFontSize;
    return size > 0 ? double(size) : 8.25;
}

}  // namespace

void frmAddContact::Command1_Click()
{
    ContactFormState& state = ContactState();
    resume([&] { CD1.setInitDir(state.strContactImagePath); });
    resume([&] { CD1.setFileName(kImagePatterns); });
    resume([&] { CD1.setFilter(QStringLiteral("IMAGE FILES")); });
    resume([&] { CD1.setDialogTitle(QStringLiteral("Select Image File:")); });
    resume([&] { CD1.showOpen(); });
    const QString picked = vb::Trim(CD1.fileName());
    // OK without a choice gives the patterns back; a cancel gives nothing at all
    if (picked.isEmpty() || vb::UCase(picked) == kImagePatterns)
        return;
    resume([&] { grafic.setText(vb::UCase(picked)); });
    resume([&] { Text4.setFocus(); });
    state.strContactImagePath = picked;
    try {
        imgPic.setPicture(forms::LoadPicture(picked));
    } catch (const std::exception&) {
        resume([&] { imgPic.setPicture(Image2.picture()); });
    }
}

// The picture goes with its path, so a save after it stores "NONE".
void frmAddContact::Command2_Click()
{
    resume([&] { imgPic.setPicture(Image1.picture()); });
    resume([&] { grafic.setText(QString()); });
    ContactState().strContactImagePath.clear();
}

void frmAddContact::imgPic_Click()
{
    ShowImageZoom(imgPic.picture(), 2000, 0);
}

void frmAddContact::ZoomText(const QString& text)
{
    resume([&] {
        frmDataZoom& zoom = forms::get<frmDataZoom>();
        zoom.Text1.setText(text);
        zoom.show(forms::vbModal);
    });
}

void frmAddContact::Picture11_Click()
{
    resume([&] {
        const double limit = 2 * notesFontBase();
        const double size = Text8.fontSize() + 1;
        Text8.setFontSize(ReadableNotesFont(size > limit ? limit : size));
    });
    StoreNotesFontSize(vb::Variant(Text8.fontSize()).toText());
}

void frmAddContact::Picture8_Click()
{
    resume([&] {
        const double limit = notesFontBase() / 2;
        const double size = Text8.fontSize() - 1;
        Text8.setFontSize(ReadableNotesFont(size < limit ? limit : size));
    });
    StoreNotesFontSize(vb::Variant(Text8.fontSize()).toText());
}

void frmAddContact::Picture9_Click()
{
    const QString& size = AppSettings().strNoteFont;
    resume([&] {
        const vb::Variant value(size);
        if (value.isNumeric() && value.toDouble() > 0)
            Text8.setFontSize(value.toDouble());
    });
    StoreNotesFontSize(size);
}

void frmAddContact::StoreNotesFontSize(const QString& size)
{
    RegistryVariables& reg = RegVars();
    reg.strRegKey = QStringLiteral("MorvConsole");
    reg.strRegValueName = QStringLiteral("PL_FntSz");
    reg.strRegValue = size;
    SaveConsoleSetting();
    resume([&] { forms::get<frmMain>().Text1.setFontSize(Text8.fontSize()); });
}

// A stamp goes in at the caret as typing would, through the box's own filter.
void frmAddContact::Stamp(const QString& text)
{
    if (Text8.locked() || !Text8.enabled())
        return;
    resume([&] { Text8.setFocus(); });
    QString typed;
    for (const QChar c : text) {
        int KeyAscii = c.unicode();
        Text8_KeyPress(KeyAscii);
        if (KeyAscii != 0)
            typed += QChar(KeyAscii);
    }
    resume([&] { Text8.setSelText(typed); });
}

void frmAddContact::Command8_Click()
{
    const Settings& st = AppSettings();
    resume([&] {
        frmTimer& timer = forms::get<frmTimer>();
        resume([&] { timer.Picture1.setBackColor(st.lngCallBG); });
        resume([&] { timer.Label1.setForeColor(st.lngCallFG); });
        if (Host().strAccessLevel == QLatin1String("0"))
            resume([&] { timer.Command1.setEnabled(false); });
        resume([&] { SetWindowTopMost(timer.widget(), -1); });
        timer.show(forms::vbModal);
    });
}

void frmAddContact::Command20_Click()
{
    resume([&] {
        frmConClip& clip = forms::get<frmConClip>();
        clip.Picture1.setPicture(Picture1.picture());
        clip.contactBoxes = {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6, &Text7, &Text8};
        clip.show(forms::vbModal);
    });
}

void frmAddContact::Command5_Click()
{
    unload();
}
