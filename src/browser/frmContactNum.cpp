/*
 * Lets the user browse company codes, see a short record of each and go to one in the main window.
 * Selecting a list entry reads its row, fills the detail labels and copies the code into Text1;
 * going to a company always starts from Text1, whether the code came from the list or the
 * keyboard. Both paths take a code out of the list when its row has gone from the Listing table.
 * No method here adds entries, so List1 must be filled before the first activation for it to
 * select one. bytShowing limits that first selection to once per showing.
 */
#include "browser/frmContactNum.h"

#include "browser/artwork.h"
#include "browser/frmDataZoom.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/resume.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>

namespace {
constexpr forms::Color kNavy = forms::RGB(0, 0, 128);
}

frmContactNum::frmContactNum()
{
    FORMS_NAME_CONTROLS(Picture3, Picture1, picFade, Label1, List1, Label2, Text1, Picture2, Label3, Label4, Label7, Label8,
                        Label5, Label6, Label9, Label11, Label10, Label12, Command2, Command5);
    setCaption(QStringLiteral("Company Codes"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 9630, 6225);

    band::Logo(Picture3);
    band::TitlePicture(Picture1, 7350, 310, 1275, 285, QStringLiteral("CODES"), 85, 19);
    band::Fade(picFade, -100, 960, 9830);

    const std::array<std::pair<forms::Label*, const char*>, 7> captions{{
        {&Label1, "Company Code Listing:"}, {&Label2, "Go to Company Code:"}, {&Label3, "Company Name:"},
        {&Label7, "Category:"}, {&Label5, "Status:"}, {&Label9, "City:"}, {&Label10, "State / Province:"},
    }};
    for (const auto& [label, text] : captions) {
        label->setBackStyle(forms::vbTransparent);
        label->setForeColor(kNavy);
        label->setFontName(QStringLiteral("Arial"));
        label->setFontBold(true);
        label->setCaption(QString::fromLatin1(text));
        label->setAutoSize(true);
    }
    Label1.move(120, 1140);
    List1.move(120, 1380, 3255, 4155);
    List1.setSorted(true);
    List1.setToolTipText(QStringLiteral("Company code listing."));
    Label2.move(3600, 4740);
    Text1.move(3600, 4980, 3135, 315);
    Text1.setMaxLength(30);
    Text1.setToolTipText(QStringLiteral("Enter company code to view."));

    Picture2.move(3600, 1380, 5895, 3255);
    Picture2.setBorderStyle(forms::vbBSFixedSingle);
    // Each caption is paired with the label that shows its value; the loop below places both and
    // makes a click on the caption zoom the value.
    const std::array<std::pair<forms::Label*, forms::Label*>, 5> fields{{
        {&Label3, &Label4}, {&Label7, &Label8}, {&Label5, &Label6}, {&Label9, &Label11}, {&Label10, &Label12}}};
    double top = 120;
    for (const auto& [caption, value] : fields) {
        caption->setContainer(Picture2);
        caption->move(120, top);
        value->setContainer(Picture2);
        value->setBackStyle(forms::vbTransparent);
        value->setFontName(QStringLiteral("Arial"));
        value->setFontBold(true);
        value->setWordWrap(true);
        // The company name gets room for several wrapped lines, the other values one. The rows
        // therefore start at 120, 1095, 1590, 2085 and 2580, and the last ends at 2835, inside
        // Picture2's height of 3255.
        const double height = caption == &Label3 ? 735 : 255;
        value->move(1800, top, 3975, height);
        top += height + 240;
        // A structured binding cannot be captured by a lambda before C++20, hence the plain
        // pointer. It is captured by value and points to a member of the form, so it outlives the
        // loop.
        forms::Label* shown = value;
        caption->Click.connect([this, shown] { Zoom(*shown); });
    }

    Command2.move(8100, 4860, 580, 480);
    artwork::GlyphButton(Command2, QStringLiteral("GO"), 33, 26);
    Command2.setDefault(true);
    Command2.setToolTipText(QStringLiteral("Click here to go to selected company code."));
    Command5.move(8760, 4860, 580, 480);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 26);
    Command5.setCancel(true);
    Command5.setToolTipText(QStringLiteral("Click here to close the Company Codes screen."));

    Load.connect(this, &frmContactNum::Form_Load);
    Activate.connect(this, &frmContactNum::Form_Activate);
    List1.Click.connect(this, &frmContactNum::List1_Click);
    // A double-click goes to the code in Text1, which List1_Click has filled from the selected
    // entry.
    List1.DblClick.connect(this, &frmContactNum::Command2_Click);
    // Enter goes to the code once: taken here, it does not press the default button as well.
    Text1.KeyDown.connect([this](int& KeyCode, int) {
        if (KeyCode == forms::vbKeyReturn) {
            KeyCode = 0;
            Command2_Click();
        }
    });
    Command2.Click.connect(this, &frmContactNum::Command2_Click);
    Command5.Click.connect(this, &frmContactNum::Command5_Click);
}

void frmContactNum::Form_Load()
{
    const forms::Picture fade = forms::get<frmMain>().picFade.picture();
    resume([&] { picFade.setPicture(fade); });
    // A twip is 1/1440 inch, so 12 twips per pixel means a display at 120 dots per inch.
    if (forms::twipsPerPixelX() == 12)
        resume([&] { Picture2.setPicture(fade); });
    // At the constructor's width of 9630 this gives 7350, the left edge Picture1 was given there.
    band::LargeFontsTitle(Picture1, *this, width() - 2280, 370);
}

void frmContactNum::Form_Activate()
{
    // A form is activated again when a dialog over it closes; without this test the user's
    // selection would jump back to the main window's company.
    if (bytShowing == 1)
        return;
    resume([&] {
        const QString shown = vb::Trim(forms::get<frmMain>().Label22.caption());
        if (!shown.isEmpty()) {
            // Only the wanted code is put in upper case, so the entries are expected to be so
            // already: " ab12 " finds "AB12". If nothing matches, no entry is selected.
            const QString wanted = vb::UCase(shown);
            for (int i = 0; i < List1.listCount(); ++i) {
                if (List1.list(i) == wanted) {
                    // Selecting raises the list's Click, so List1_Click reads the company and
                    // fills the labels and Text1.
                    List1.setListIndex(i);
                    break;
                }
            }
        } else if (List1.listCount() > 0) {
            List1.setListIndex(0);
        }
    });
    bytShowing = 1;
    // Done after the selection above, which may have replaced the text; the whole code is marked
    // so that typing overwrites it.
    resume([&] {
        Text1.setSelStart(0);
        Text1.setSelLength(static_cast<int>(Text1.text().size()));
    });
}

void frmContactNum::List1_Click()
{
    // Set while the loop below selects a replacement entry. The Click which that raises must do
    // nothing, because the loop reads the entry itself and would otherwise be nested in a second
    // one.
    if (takingOutGone_)
        return;
    // The entry taking a gone code's place is read in turn, so on while that one is gone too.
    for (;;) {
        const QString code = List1.text();
        bool gone = false;
        const bool read = RunDatabaseOperation(
            QStringLiteral("PL348"), QStringLiteral("Retrieval Error"),
            QStringLiteral("Could not retrieve information from database."), [&](DbSession& s) {
                dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
                dao::Recordset rs = db.openRecordset(
                    QStringLiteral("SELECT Category, Vendor_Number, Company_Name, City, State from Listing "
                                   "where Vendor_Number = ?"),
                    {code});
                gone = rs.eof();
                // Leaves before any label is touched, so the details still show the previous
                // company until an existing one is read.
                if (gone)
                    return;
                const QString category = vb::Trim(rs[QStringLiteral("Category")].textOrEmpty());
                // Status is derived from the category: exactly "INACTIVE" gives INACTIVE, anything
                // else, blank included, gives ACTIVE.
                Label6.setCaption(category == QLatin1String("INACTIVE") ? QStringLiteral("INACTIVE")
                                                                        : QStringLiteral("ACTIVE"));
                Label4.setCaption(vb::Trim(rs[QStringLiteral("Company_Name")].textOrEmpty()));
                Label8.setCaption(category);
                Label11.setCaption(vb::Trim(rs[QStringLiteral("City")].textOrEmpty()));
                Label12.setCaption(vb::Trim(rs[QStringLiteral("State")].textOrEmpty()));
                Text1.setText(vb::Trim(rs[QStringLiteral("Vendor_Number")].textOrEmpty()));
            });
        // A failed read says nothing about the row, so the entry stays in the list; without a
        // selected entry there is none to take out.
        if (!read || !gone || List1.listIndex() < 0)
            return;
        const int at = List1.listIndex();
        List1.removeItem(at);
        if (List1.listCount() == 0)
            return;
        takingOutGone_ = true;
        // Cleared at the end of each pass by the guard, so later clicks by the user are handled
        // again.
        const auto done = qScopeGuard([&] { takingOutGone_ = false; });
        // The next entry moves up into the freed place. With A, B, C and B gone, index 1 is now C;
        // if C is gone as well, the index is capped to 0 and A is read.
        List1.setListIndex(std::min(at, List1.listCount() - 1));
    }
}

void frmContactNum::Command2_Click()
{
    if (vb::Trim(Text1.text()).isEmpty()) {
        resume([&] { Text1.setFocus(); });
        return;
    }
    const QString code = vb::Trim(vb::UCase(Text1.text()));
    // Shared by the two ways a code can be missing: not in the list, or listed but without a row.
    // The text stays, marked for overtyping.
    auto refuse = [&] {
        forms::MsgBox(QStringLiteral("Company Code does not exist!"), forms::vbCritical, QStringLiteral("Invalid Entry"));
        resume([&] { Text1.setFocus(); });
        resume([&] {
            Text1.setSelStart(0);
            Text1.setSelLength(static_cast<int>(Text1.text().size()));
        });
    };
    // The list is searched before the database is asked, and the position is kept so that the
    // entry can be removed if its row turns out to be gone.
    int listedAt = -1;
    for (int i = 0; i < List1.listCount() && listedAt < 0; ++i)
        if (List1.list(i) == code)
            listedAt = i;
    if (listedAt < 0) {
        refuse();
        return;
    }
    const QString opCode = QStringLiteral("PL347"), title = QStringLiteral("Retrieval Error"),
                  sentence = QStringLiteral("Could not retrieve information from database.");
    // Filled inside the database operation but used after it, when the main window does its own
    // loading.
    QString category;
    QString name;
    bool gone = false;
    bool went = RunDatabaseOperation(opCode, title, sentence, [&](DbSession& s) {
        dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT Category, Company_Name from Listing where Vendor_Number = ?"), {code});
        gone = rs.eof();
        if (gone)
            return;
        category = rs[QStringLiteral("Category")].textOrEmpty();
        name = vb::Trim(rs[QStringLiteral("Company_Name")].textOrEmpty());
    });
    if (went && gone) {
        // another user deleted it since the list was read: it leaves the list, as a code never listed
        List1.removeItem(listedAt);
        refuse();
        return;
    }
    // Selecting loads the list and the company, each with its own report: done once, after the read.
    went = went && RunFollowingStep(opCode, title, sentence, [&] {
        frmMain& main = forms::get<frmMain>();
        // An inactive company is looked for under its own category, every other one under all of
        // them. The category is set before the name, and the leading space belongs to the entry's
        // text.
        main.Combo1.setText(category == QLatin1String("INACTIVE") ? QStringLiteral("INACTIVE")
                                                                  : QStringLiteral(" ALL CATEGORIES"));
        main.Combo2.setText(name);
    });
    // After a failure the form stays open with the code still entered.
    if (went)
        Command5_Click();
}

void frmContactNum::Command5_Click()
{
    // The next showing has to make its first selection again. Command2_Click closes through here
    // for the same reason.
    bytShowing = 0;
    unload();
}

void frmContactNum::Zoom(const forms::Label& value)
{
    resume([&] {
        frmDataZoom& zoom = forms::get<frmDataZoom>();
        // The text must be in place before the form is shown, because frmDataZoom counts its
        // length on activation.
        zoom.Text1.setText(value.caption());
        zoom.show(forms::vbModal);
    });
}
