// The notes box: when the save button comes on, the refused "|", the stamp keys and the font size.
#include "browser/frmMain.h"

#include "browser/browser.h"

#include "common/access_level.h"
#include "common/host_context.h"
#include "common/notes_font.h"
#include "common/registry_settings.h"
#include "common/resume.h"
#include "common/settings.h"
#include "common/shown_company.h"
#include "platform/vb/variant.h"

#include <QDateTime>

// The stamp lambdas keep a reference to the host context and read it at each click, so later
// changes to it appear in the next stamp; the context must outlive the window. The time is also
// taken at the click, for example "02:05:09 pm" after the date.
void frmMain::connectNotesBox()
{
    Text1.Change.connect(this, &frmMain::Text1_Change);
    Text1.KeyPress.connect(this, &frmMain::Text1_KeyPress);
    const HostContext& host = Host();
    auto now = [&host] {
        return vb::Format(QDateTime::currentDateTime(), host.strDateFormat + QStringLiteral(" hh:mm:ss am/pm"));
    };
    Command6.Click.connect([this, now, &host] { StampNotes(host.strUserFullName + QStringLiteral(", ") + now()); });
    Command15.Click.connect([this, &host] { StampNotes(host.strUserFullName); });
    Command16.Click.connect([this, now] { StampNotes(now()); });
    Command18.Click.connect([this, &host] { StampNotes(host.strUserAccount); });
    Command24.Click.connect([this, &host] { StampNotes(host.strUserEmail); });
    Command23.Click.connect([this, &host] { StampNotes(host.strUserTitle); });
    Picture8.Click.connect(this, &frmMain::Picture8_Click);
    Picture9.Click.connect(this, &frmMain::Picture9_Click);
    Picture11.Click.connect(this, &frmMain::Picture11_Click);
}

void frmMain::Text1_Change()
{
    ShowNotesSaveState();
}

// Compares the shown values with those last loaded, so typing a note back to its loaded text
// clears its change. For example, a rating going from "3" to "4" counts for level 1 only if
// bytModRate is 1. The length test comes first, so an empty rating is never indexed.
NotesAndRatingChanges UnsavedNotesAndRating()
{
    const std::optional<int> level = AccessLevelOf(Host().strAccessLevel);
    const bool mayNote = level == 2 || (level == 1 && AppSettings().bytAddNotes == 1);
    const bool mayRate = level == 2 || (level == 1 && AppSettings().bytModRate == 1);
    const ShownCompany& shown = Shown();
    const QString& rating = shown.strRating;
    // a stored rating that is none of 0 .. 5 stays as stored
    const bool ratingDigit = rating.size() == 1 && rating.at(0) >= QLatin1Char('0') && rating.at(0) <= QLatin1Char('5');
    return {mayNote && ShownNotes() != shown.loadedNotes, mayRate && ratingDigit && rating != shown.loadedRating, mayNote,
            mayRate};
}

void ShowNotesSaveState()
{
    frmMain& m = forms::get<frmMain>();
    const NotesAndRatingChanges changes = UnsavedNotesAndRating();
    const bool shown = !vb::Trim(m.Label22.caption()).isEmpty();
    // A blank code means no company is shown, which keeps the button off whatever the comparison
    // says.
    resume([&] { m.Command17.setEnabled(shown && (changes.notes || changes.rating)); });
}

void frmMain::Text1_KeyPress(int& KeyAscii)
{
    // Zero drops the character before it reaches the box.
    if (KeyAscii == '|')
        KeyAscii = 0;
}

void frmMain::StampNotes(const QString& value)
{
    // The click moved the focus to the stamp button; it returns to the notes so typing can go on.
    resume([&] { Text1.setFocus(); });
    // As typed: the same filter, and nothing reaches a read-only box.
    QString stamp = QStringLiteral("--") + value;
    // Setting text from code raises no key press, so the filter is repeated here: "A|B" is stamped
    // as "--AB".
    stamp.remove(QLatin1Char('|'));
    resume([&] {
        if (!Text1.locked())
            Text1.setSelText(stamp);
    });
}

namespace {

void storeFontSize(const QString& size)
{
    // SaveConsoleSetting takes no arguments, so the shared registry variables must be filled
    // before the call.
    RegistryVariables& reg = RegVars();
    reg.strRegKey = QStringLiteral("MorvConsole");
    reg.strRegValueName = QStringLiteral("PL_FntSz");
    reg.strRegValue = size;
    resume([] { SaveConsoleSetting(); });
}

// A user without a stored size has the box's design size as the base of the bounds.
double notesFontBase()
{
    const int size = AppSettings().intNoteFontSize;
    return size > 0 ? double(size) : 8.25;
}

}  // namespace

void frmMain::Picture11_Click()
{
    // A base of 9 allows up to 18, and 8.25 up to 16.5; from 16, the step to 17 is cut to 16.5.
    const double largest = 2 * notesFontBase();
    resume([&] {
        const double size = Text1.fontSize() + 1;
        Text1.setFontSize(ReadableNotesFont(size > largest ? largest : size));
    });
    // Reads the size back from the box, so the stored value is the one in use.
    storeFontSize(QString::number(Text1.fontSize()));
}

void frmMain::Picture8_Click()
{
    // The lower bound is half the base: 8.25 gives 4.125, so a step from 5 to 4 is raised to
    // 4.125.
    const double smallest = notesFontBase() / 2.0;
    resume([&] {
        const double size = Text1.fontSize() - 1;
        Text1.setFontSize(ReadableNotesFont(smallest > size ? smallest : size));
    });
    storeFontSize(QString::number(Text1.fontSize()));
}

void frmMain::Picture9_Click()
{
    const QString size = AppSettings().strNoteFont;
    resume([&] { Text1.setFontSize(vb::Val(size)); });
    storeFontSize(size);
}
