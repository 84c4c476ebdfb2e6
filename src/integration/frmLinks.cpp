/*
 * Opens the shown company's records in one of four sibling add-ins, from a small modal window or
 * straight from the right-click menu. The click handlers only pass an index to OpenLink, which
 * takes the add-in's identity and error wording from kSiblings and its argument list from
 * viewArguments, so that index ties the three together. The handlers read nothing from the
 * window's own controls, which lets ViewInSiblingAddIn run them without showing it. When the
 * window is shown, ShowLinks copies the logo first and Form_Load adds the fade strip.
 */
#include "integration/frmLinks.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/host_context.h"
#include "common/host_log.h"
#include "common/resume.h"
#include "common/retry_state.h"
#include "common/sibling_folders.h"
#include "platform/forms/services.h"

#include <array>
#include <exception>
#include <tuple>

namespace {

// The texts are string literals, which live as long as the program. OpenLink converts them with
// fromLatin1 at each use, so they must stay within Latin-1.
struct Sibling {
    const char* progId;
    const char* name;      // as messages name it
    const char* code;      // of the failure's log line and box
    const char* sentence;  // the failure box's first line
};

// The position is the index that the click handlers pass and viewArguments switches on: 0 is
// equipment, 3 is purchase orders. Moving a row without changing both would open another add-in or
// hand it the wrong arguments.
const std::array<Sibling, 4> kSiblings{{
    {"Tobrisk.clsMain", "Tobrisk", "PL340", "Cannot view associated equipment."},
    {"Kesmund.clsMain", "Kesmund", "PL341", "Cannot view associated inventory."},
    {"Orlavex.clsMain", "Orlavex", "PL342", "Cannot view associated work orders."},
    {"Fenwary.clsMain", "Fenwary", "PL343", "Cannot view associated purchase orders."},
}};

// What each sibling's eView takes. The code keeps the blank the main window shows after it.
automation::Args viewArguments(int index, const QString& code, const QString& name)
{
    const HostContext& host = Host();
    // The lists are positional and differ in length: index 0 takes two values, index 1 takes six
    // with the data path second, and indexes 2 and 3 share the five of the default case.
    switch (index) {
    case 0:
        return {code, name};
    case 1:
        return {code, Retry().strDataPath, name, host.strUserFullName, host.strAccessLevel, host.strDateFormat};
    default:
        return {code, name, host.strUserFullName, host.strAccessLevel, host.strDateFormat};
    }
}

// Reads the company, creates the add-in, calls eView and reads the result as a byte. An exception
// in any of these steps ends in the catch block with one log line and one box, so callers need no
// error handling of their own.
void OpenLink(int index)
{
    // The index must be 0 to 3, as the four click handlers pass it.
    const Sibling& s = kSiblings[static_cast<size_t>(index)];
    const QString name = QString::fromLatin1(s.name);
    // Declared outside the try block so that both the failure path and the normal end can release
    // it.
    automation::ObjectPtr sibling;
    uint8_t shown = 0;
    try {
        // the siblings are handed the code as the panel shows it, its blank included
        const QString code = ShownText(ShownField::Code);
        const QString company = ShownName();
        sibling = CreateSiblingObject(QString::fromLatin1(s.progId));
        // A result beyond a byte, or no number at all, fails like the call itself.
        shown = sibling->call(QStringLiteral("eView"), viewArguments(index, code, company)).toByte();
    } catch (const std::exception&) {
        // Released before the box, which would otherwise keep the add-in alive until the user
        // answers. Under resume, a failing release cannot keep the report from being made.
        resume([&] { sibling.reset(); });
        const QString code = QString::fromLatin1(s.code);
        WriteHostLog(QStringLiteral("ERROR: ") + code + QStringLiteral(" : Link Failed"));
        forms::MsgBox(QString::fromLatin1(s.sentence) +
                          QStringLiteral("\r\n\r\nIf you continue to get this error, ensure you are using the correct "
                                         "version of the ") +
                          name + QStringLiteral(" add-in."),
                      forms::vbCritical, code + QStringLiteral(" : Link Failed"));
        return;
    }
    // Reached only when the call itself succeeded. 0 is taken as a company the add-in does not
    // have; 1 to 255 pass without a message.
    if (shown == 0)
        forms::MsgBox(QStringLiteral("Entity no longer exists within the ") + name + QStringLiteral(" database."),
                      forms::vbCritical, QStringLiteral("Invalid Reference"));
    resume([&] { sibling.reset(); });
}

}  // namespace

frmLinks::frmLinks()
{
    FORMS_NAME_CONTROLS(Picture3, Picture1, picFade, Command1, Command2, Command3, Command4, Command5);
    setCaption(QStringLiteral("Links"));
    setBorderStyle(forms::vbFixedDialog);
    // No control box: the close button and Esc are the ways out. A dialog has no taskbar entry.
    widget()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::vbWhite);
    move(0, 0, 4620, 4560);

    band::Logo(Picture3);
    band::TitlePicture(Picture1, 3720, 240, 735, 495, QStringLiteral("LINKS"), 49, 33);
    band::Fade(picFade, -60, 930, 4740);

    const std::array<std::tuple<forms::CommandButton*, const char*, const char*>, 4> links{{
        {&Command1, "View Associated &Equipment", "View associated equipment."},
        {&Command2, "View Associated &Inventory", "View associated inventory."},
        {&Command3, "View Associated &Work Orders", "View associated work orders."},
        {&Command4, "View Associated &Purchase Orders", "View associated purchase orders."},
    }};
    // The tops run 1260, 1800, 2340 and 2880, so the last link ends at 3300, clear of the close
    // button at 3480.
    double top = 1260;
    for (const auto& [button, caption, tip] : links) {
        button->setCaption(QString::fromLatin1(caption));
        button->setToolTipText(QString::fromLatin1(tip));
        button->move(360, top, 3780, 420);
        top += 540;
    }
    Command5.move(3560, 3480, 580, 480);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 26);
    Command5.setToolTipText(QStringLiteral("Click to close the links screen."));
    Command5.setCancel(true);

    Load.connect(this, &frmLinks::Form_Load);
    Command1.Click.connect(this, &frmLinks::Command1_Click);
    Command2.Click.connect(this, &frmLinks::Command2_Click);
    Command3.Click.connect(this, &frmLinks::Command3_Click);
    Command4.Click.connect(this, &frmLinks::Command4_Click);
    Command5.Click.connect(this, &frmLinks::Command5_Click);
}

void frmLinks::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture1, *this, width() - 940, 350);
}

void frmLinks::Command1_Click() { OpenLink(0); }
void frmLinks::Command2_Click() { OpenLink(1); }
void frmLinks::Command3_Click() { OpenLink(2); }
void frmLinks::Command4_Click() { OpenLink(3); }

void frmLinks::Command5_Click() { unload(); }

// Two separate resume steps, so a logo that cannot be copied does not keep the window from
// opening. The logo comes first because a modal show returns only once the window is closed.
void ShowLinks()
{
    resume([] { band::CopyLogo<frmMain>(forms::get<frmLinks>().Picture3); });
    resume([] { forms::get<frmLinks>().show(forms::vbModal); });
}

// The menu counts from 1 and the handlers' indexes from 0, so 4 runs Command4_Click and with it
// index 3. Any other number does nothing.
void ViewInSiblingAddIn(int addIn)
{
    frmLinks& links = forms::get<frmLinks>();
    switch (addIn) {
    case 1: links.Command1_Click(); break;
    case 2: links.Command2_Click(); break;
    case 3: links.Command3_Click(); break;
    case 4: links.Command4_Click(); break;
    default: break;
    }
}
