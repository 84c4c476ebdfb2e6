/*
 * Looks up one company and shows it in a window of its own. The table in rows() ties each caption
 * to its value label and, for the first sixteen rows, to a database column; the constructor, the
 * query and the filling of the window all walk it by index. ShowCompanyView first reads everything
 * into a Company and touches the window only when that read was complete. The window is modeless,
 * so the caller gets its answer while it is still open, and closing it ends the process.
 */
#include "host/frmCompView.h"

#include "browser/artwork.h"
#include "browser/browser.h"
#include "browser/frmDataZoom.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/rating_names.h"
#include "common/resume.h"
#include "common/windows_helpers.h"
#include "companies/rating_texts.h"
#include "data/frame.h"
#include "host/cls_main.h"
#include "platform/vb/variant.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr forms::Color kDarkBlue = forms::RGB(0, 0, 128);

// One line of the view. The labels are pointers to members, so a single static table serves
// whichever frmCompView they are applied to with ->* or .*.
struct Row {
    forms::Label frmCompView::*caption;
    const char* captionText;
    forms::Label frmCompView::*value;
    const char* column;  // nullptr: not a Listing column
    const char* tip;     // nullptr: none
};

// The view's captions and values, left column first.
const std::array<Row, 18>& rows()
{
    // The order carries meaning. Rows 0 to 7 form the left column, 8 to 15 the right one, and 16
    // and 17 are placed by hand. The first sixteen need a column name, since the reader uses it
    // without a null check, and row 0 must stay Vendor_Number because its value is the key for the
    // associated companies.
    static const std::array<Row, 18> table{{
        {&frmCompView::Label37, "Company Code:", &frmCompView::label19, "Vendor_Number", nullptr},
        {&frmCompView::Label1, "Company:", &frmCompView::Label18, "Company_Name", "Company name."},
        {&frmCompView::Label3, "Address (1):", &frmCompView::Label21, "Address1", "Address (1)"},
        {&frmCompView::Label4, "Address (2):", &frmCompView::Label22, "Address2", "Address (2)"},
        {&frmCompView::Label5, "City:", &frmCompView::Label23, "City", "City"},
        {&frmCompView::Label6, "State / Province:", &frmCompView::Label24, "State", "State / Province."},
        {&frmCompView::Label7, "Zip Code:", &frmCompView::Label25, "ZipCode", "Zip Code"},
        {&frmCompView::Label8, "Country:", &frmCompView::Label26, "Country", "Country."},
        {&frmCompView::Label9, "Telephone #:", &frmCompView::Label27, "Telephone", "Telephone number."},
        {&frmCompView::Label12, "Alternate Telephone #:", &frmCompView::Label28, "AltPhone",
         "Alternate telephone number."},
        {&frmCompView::Label11, "Cellular #:", &frmCompView::Label29, "Cell", "Cellular number."},
        {&frmCompView::Label10, "Fax #:", &frmCompView::Label30, "Fax", "Fax number."},
        {&frmCompView::Label13, "Pager #:", &frmCompView::Label31, "Pager", "Pager number."},
        {&frmCompView::Label14, "Web Site:", &frmCompView::Label32, "WebSite", "Web site address."},
        {&frmCompView::Label16, "Category:", &frmCompView::Label33, "Category", "Category."},
        {&frmCompView::Label15, "E-Mail:", &frmCompView::Label34, "EMail", "E-Mail address."},
        {&frmCompView::Label17, "Rating:", &frmCompView::Label20, nullptr, "Company rating."},
        {&frmCompView::Label35, "Associated Companies:", &frmCompView::Label36, nullptr, nullptr},
    }};
    return table;
}

// What one successful read found; the window is filled only from a complete one.
struct Company {
    std::array<QString, 16> values;  // the sixteen columns of the table's first rows
    std::array<QString, 6> attributes;
    // Kept as stored, untrimmed; only the exact texts "0" to "5" find a rating name later.
    QString rating;
    // Raw list with a leading space and a trailing ", "; ShowCompanyView cuts the tail when it
    // fills Label36.
    QString associations;
};

}  // namespace

frmCompView::frmCompView()
{
    FORMS_NAME_CONTROLS(Shape2, Picture1, Picture4, picFade, Label37, label19, Label1, Label18, Label3, Label21, Label4,
                        Label22, Label5, Label23, Label6, Label24, Label7, Label25, Label8, Label26, Label9, Label27,
                        Label12, Label28, Label11, Label29, Label10, Label30, Label13, Label31, Label14, Label32,
                        Label16, Label33, Label15, Label34, Picture3, Label17, Label20, Line1, Label35, Label36, LH1, LH2,
                        LH3, LH4, LH5, LH6, cmdAttributes, Command5);
    setCaption(QStringLiteral("Company Details"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpScreen);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 10230, 6705);

    band::Ground(Shape2, -60, -60, 10350, 1020, forms::vbWhite, forms::vbBlue, 3);
    band::Logo(Picture1);
    Picture1.setPicture(artwork::ProductLogo());
    Picture4.move(6900, 105, 3120, 720);
    Picture4.setBorderStyle(forms::vbBSNoBorder);
    Picture4.setAutoSize(true);
    Picture4.setPicture(artwork::Banner());
    Picture4.setToolTipText(QStringLiteral("Click to view the ABOUT screen."));
    band::Fade(picFade, -135, 960, 10500);

    // Two columns of a caption over its value; the rating on its strip ends the right column, the
    // associated companies run under a rule along the bottom.
    constexpr double kTop = 1140, kPitch = 440;
    const auto& table = rows();
    for (std::size_t i = 0; i < table.size(); ++i) {
        forms::Label& caption = this->*table[i].caption;
        forms::Label& value = this->*table[i].value;
        caption.setBackStyle(forms::vbTransparent);
        caption.setFontName(QStringLiteral("Arial"));
        caption.setFontSize(6.75);
        caption.setFontBold(true);
        caption.setForeColor(forms::vbBlack);
        caption.setCaption(QString::fromLatin1(table[i].captionText));
        caption.setAutoSize(true);
        value.setBackStyle(forms::vbTransparent);
        value.setFontName(QStringLiteral("Arial"));
        value.setFontSize(8.25);
        value.setFontBold(true);
        value.setForeColor(kDarkBlue);
        // The dash stays visible for a rating that has no name, since Label20 is then left alone.
        value.setCaption(QStringLiteral("-"));
        if (table[i].tip)
            value.setToolTipText(QString::fromLatin1(table[i].tip));
        // A caption sits 180 twips above its value and rows are 440 apart: row 7 has its caption
        // at 4220 and its value at 4400. The right column starts again at 1140 with row 8. Rows 16
        // and 17 match neither branch and get their places below.
        if (i < 8) {
            const double top = kTop + kPitch * static_cast<double>(i);
            caption.move(240, top);
            value.move(240, top + 180, 4680, 240);
        } else if (i < 16) {
            const double top = kTop + kPitch * static_cast<double>(i - 8);
            caption.move(5160, top);
            value.move(5160, top + 180, 4860, 240);
        }
    }
    // The strip takes the place of a ninth row: 1140 + 3520 - 30 puts it at 4630, and its 440
    // twips end at 5070, above the rule at 5160.
    Picture3.move(5100, kTop + kPitch * 8 - 30, 4920, 440);
    Picture3.setBorderStyle(forms::vbBSNoBorder);
    Label17.setContainer(Picture3);
    Label17.move(60, 30);
    Label20.setContainer(Picture3);
    Label20.move(60, 210, 4740, 225);  // inside its 440-twip band
    Line1.setPoints(240, 5160, 9990, 5160);
    Line1.setBorderColor(forms::RGB(128, 128, 128));
    Label35.move(240, 5220);
    Label36.move(240, 5400, 8400, 480);
    Label36.setWordWrap(true);

    // These labels only store the attribute values for cmdAttributes_Click. They are hidden and
    // also lie at 7000, below the window's height of 6705.
    const std::array<forms::Label*, 6> attributes{&LH1, &LH2, &LH3, &LH4, &LH5, &LH6};
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        attributes[i]->move(600.0 * static_cast<double>(i), 7000, 495, 255);
        attributes[i]->setVisible(false);
    }

    cmdAttributes.move(8880, 5760, 580, 480);
    artwork::GlyphButton(cmdAttributes, QStringLiteral("ATTR"), 33, 26);
    cmdAttributes.setToolTipText(QStringLiteral("Attributes."));
    Command5.move(9540, 5760, 580, 480);
    artwork::GlyphButton(Command5, QStringLiteral("X"), 33, 26);
    Command5.setToolTipText(QStringLiteral("Click here to close screen."));
    // Esc presses this button too, and so ends the process just as a click does.
    Command5.setCancel(true);

    Load.connect(this, &frmCompView::Form_Load);
    Terminate.connect(this, &frmCompView::Form_Terminate);
    Command5.Click.connect(this, &frmCompView::Command5_Click);
    cmdAttributes.Click.connect(this, &frmCompView::cmdAttributes_Click);
    for (const Row& row : table) {
        // The handler runs long after this loop, so it captures a copy of the pointer. It reads
        // the caption at the moment of the click and therefore zooms the company's text, not the
        // dash set above.
        forms::Label* value = &(this->*row.value);
        (this->*row.caption).Click.connect([value] {
            resume([&] {
                frmDataZoom& zoom = forms::get<frmDataZoom>();
                zoom.Text1.setText(value->caption());
                zoom.show(forms::vbModal);
            });
        });
    }
}

void frmCompView::Form_Load()
{
    resume([&] {
        // One picture serves both the strip under the header and the one behind the rating.
        const forms::Picture fade = forms::get<frmMain>().picFade.picture();
        Picture3.setPicture(fade);
        picFade.setPicture(fade);
    });
    if (forms::twipsPerPixelX() == 12)
        // The banner's fixed pixels end a few past the inner edge at 7700: it ends at that edge instead.
        resume([&] { Picture4.move(std::min(7700.0, scaleWidth() - Picture4.width()), 180); });
}

// Closing the window by its title bar takes the same way out as the button, so the process ends
// either way.
void frmCompView::Form_Terminate()
{
    Command5_Click();
}

// The host's view is the whole run of this process: closing it ends the process.
void frmCompView::Command5_Click()
{
    // The unload has its own resume so that a failure in it does not keep the process from ending.
    resume([&] { unload(); });
    EndProcessAtOnce();
}

// Passes the six values in the order LH1 to LH6; the receiver can tell them apart only by
// position.
void frmCompView::cmdAttributes_Click()
{
    QStringList values;
    for (const forms::Label* l : {&LH1, &LH2, &LH3, &LH4, &LH5, &LH6})
        values << l->caption();
    resume([&] { CompanyCommandHooks().showAttributeValues(values); });
}

uint8_t ShowCompanyView(const QString& code, const QString& name)
{
    // RunStartup makes these same two calls for the main window. This entry makes its own, so it
    // does not depend on that start-up having run.
    resume([] { LoadDataPath(); });
    resume([] { LoadRatingTexts(); });

    std::optional<Company> found;
    const bool read = RunDatabaseOperation(
        QStringLiteral("PL374"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [&](DbSession& s) {
            // Each run starts from nothing, so if the operation is repeated, a company from an
            // earlier run cannot survive into the result.
            found.reset();
            dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
            // A code that is not blank wins and the name is then ignored: " ab12 " searches
            // Vendor_Number for "AB12". The text goes in as a parameter, so an apostrophe in a
            // company name does not break the statement.
            const bool byCode = !vb::Trim(code).isEmpty();
            dao::Recordset rs = db.openRecordset(
                byCode ? QStringLiteral("SELECT * FROM Listing WHERE Vendor_Number = ?")
                       : QStringLiteral("SELECT * FROM Listing WHERE Company_Name = ?"),
                {vb::UCase(vb::Trim(byCode ? code : name))});
            if (rs.eof())
                return;  // no such company: nothing shown, nothing reported
            // Filled locally and copied to found as the last step. If a read below throws, found
            // stays empty and no half-filled company is shown.
            Company c;
            const auto& table = rows();
            for (std::size_t i = 0; i < c.values.size(); ++i)
                c.values[i] = vb::Trim(rs[QString::fromLatin1(table[i].column)].textOrEmpty());
            // The columns count from 1 and the array from 0: xField1 goes to attributes[0],
            // xField6 to attributes[5].
            for (std::size_t i = 0; i < c.attributes.size(); ++i)
                c.attributes[i] = vb::UCase(vb::Trim(rs[QStringLiteral("xField%1").arg(i + 1)].textOrEmpty()));
            c.rating = rs[QStringLiteral("Rating")].isNull() ? QString() : rs[QStringLiteral("Rating")].toText();
            rs.close();

            // The single space marks an empty list. Without related companies the line stays one
            // character long, too short for the later cut, and trims to nothing.
            QString line = QStringLiteral(" ");
            // The key is the code of the row just read, not the argument, so the list is also
            // right when the search went by name.
            dao::Recordset related = db.openRecordset(
                QStringLiteral("SELECT Listing.Company_Name FROM Listing, Relatives "
                               "WHERE Listing.Vendor_Number = Relatives.Child AND Relatives.Parent = ?"),
                {c.values[0]});
            for (; !related.eof(); related.moveNext())
                line += vb::Trim(related[QStringLiteral("Company_Name")].textOrEmpty()) + QStringLiteral(", ");
            c.associations = line;
            found = c;
        });
    // A failed read and a company that does not exist both answer 0, and the window has not been
    // touched in either case.
    if (!read || !found)
        return 0;

    frmCompView& view = forms::get<frmCompView>();
    const auto& table = rows();
    for (std::size_t i = 0; i < found->values.size(); ++i)
        resume([&] { (view.*table[i].value).setCaption(found->values[i]); });
    const std::array<forms::Label*, 6> attributes{&view.LH1, &view.LH2, &view.LH3, &view.LH4, &view.LH5, &view.LH6};
    for (std::size_t i = 0; i < attributes.size(); ++i)
        resume([&] { attributes[i]->setCaption(found->attributes[i]); });
    // A digit's position in this list equals its index in the rating names: "3" picks entry 3. An
    // empty rating, "6" or "03" gives -1 and changes nothing.
    static const QStringList digits{"0", "1", "2", "3", "4", "5"};
    if (const qsizetype index = digits.indexOf(found->rating); index >= 0)
        resume([&] { view.Label20.setCaption(strRatingText()[static_cast<std::size_t>(index)]); });
    resume([&] {
        QString line = found->associations;
        // " Acme, Birch, " loses its last two characters and becomes " Acme, Birch". The " " of an
        // empty list is left whole and shows as "(None.)".
        if (line.size() >= 2)
            line.chop(2);
        view.Label36.setCaption(vb::Trim(line).isEmpty() ? QStringLiteral("(None.)") : line);
    });
    resume([&] { view.show(forms::vbModeless); });
    resume([&] {
        SetWindowTopMost(view.widget(), -1);
        SetWindowTopMost(view.widget(), 0);
    });
    // The answer says that the company was found; a display step that failed on the way does not
    // change it.
    return 1;
}
