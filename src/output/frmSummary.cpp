/*
 * Builds a fixed dialog of seven captioned counts and fills it from the contact database. The
 * constructor lays out the labels with "0" as their value, LoadSummaryCounts overwrites those
 * values with row counts, and ShowSummary runs the steps in order: count, then show modally. The
 * label members are the only link between counting and display, so each query must be paired with
 * the value label beside its caption.
 */
#include "output/frmSummary.h"

#include "browser/artwork.h"
#include "browser/frmMain.h"
#include "common/header_band.h"
#include "common/resume.h"
#include "data/frame.h"
#include "platform/forms/services.h"

#include <tuple>

frmSummary::frmSummary()
{
    FORMS_NAME_CONTROLS(Picture3, Picture2, picFade, Picture1, Label2, Label1, Label3, Label7, Label9, Label8,
                        Label10, Label4, Label5, Label6, Label11, Label13, Label12, Label14, Command15);
    setCaption(QStringLiteral("Summary Report"));
    setBorderStyle(forms::vbFixedDialog);
    setStartUpPosition(forms::vbStartUpOwner);
    setBackColor(forms::RGB(224, 224, 224));
    move(0, 0, 5880, 5400);
    band::GreyHeader(Picture3, Picture2, picFade, 6000, QStringLiteral("SUMMARY REPORT"), 193, 2760, 2895);
    Picture1.move(120, 1140, 5535, 3660);
    Picture1.setBorderStyle(forms::vbBSNoBorder);
    Picture1.setBackColor(forms::RGB(224, 224, 224));

    // Each row pairs a caption with its value label. The label numbers follow no pattern, so
    // LoadSummaryCounts has to name the same value label for the same subject, as with Label13 for
    // states and Label12 for countries.
    const std::initializer_list<std::tuple<forms::Label*, forms::Label*, const char*>> rows{
        {&Label2, &Label4, "Number of Companies:"},       {&Label1, &Label5, "Number of Contacts:"},
        {&Label3, &Label6, "Number of Associations:"},    {&Label7, &Label11, "Number of Categories:"},
        {&Label9, &Label13, "Number of States / Provinces:"}, {&Label8, &Label12, "Number of Countries:"},
        {&Label10, &Label14, "Number of Reports:"},
    };
    double top = 120;
    for (const auto& [caption, value, text] : rows) {
        for (forms::Label* label : {caption, value}) {
            label->setContainer(Picture1);
            label->setBackStyle(forms::vbTransparent);
            label->setFontName(QStringLiteral("Arial"));
            label->setFontBold(true);
        }
        caption->move(120, top, 3000, 255);
        caption->setForeColor(forms::vbBlack);
        caption->setCaption(QString::fromLatin1(text));
        value->move(3240, top, 2000, 255);
        value->setForeColor(forms::RGB(0, 0, 128));
        value->setCaption(QStringLiteral("0"));
        // Seven rows from 120 in steps of 420 put the last one at 2640, ending at 2895, clear of
        // the close button at 3060.
        top += 420;
    }
    Command15.setContainer(Picture1);
    Command15.move(4860, 3060, 580, 480);
    artwork::GlyphButton(Command15, QStringLiteral("X"), 33, 26);
    Command15.setToolTipText(QStringLiteral("Click to close the summary report screen."));
    Command15.setCancel(true);
    Load.connect(this, &frmSummary::Form_Load);
    Command15.Click.connect([this] { unload(); });
}

void frmSummary::Form_Load()
{
    band::CopyFade<frmMain>(picFade);
    band::LargeFontsTitle(Picture2, *this, width() - Picture2.width() - 190, 360);
}

void LoadSummaryCounts()
{
    frmSummary& summary = forms::get<frmSummary>();
    const std::initializer_list<std::pair<forms::Label*, const char*>> counts{
        {&summary.Label4, "Select vendor_number from Listing"}, {&summary.Label5, "Select VNUM from Dozudi_G"},
        {&summary.Label6, "Select Parent from Relatives"},      {&summary.Label11, "Select * from Categories"},
        {&summary.Label12, "Select * from gCountry"},           {&summary.Label13, "Select * from gState"},
        {&summary.Label14, "Select RepTitle from Reports"},
    };
    RunDatabaseOperation(QStringLiteral("PL375"), QStringLiteral("Retrieval Error"),
                         QStringLiteral("Could not retrieve data from database."), [&](DbSession& s) {
                             dao::Database& db = s.open(DataFile(QStringLiteral("rivedor.mdb")));
                             for (const auto& [label, sql] : counts) {
                                 dao::Recordset rs = db.openRecordset(QString::fromLatin1(sql));
                                 // An empty table is settled here because moveLast needs a row to
                                 // move to.
                                 if (rs.eof()) {
                                     label->setCaption(QStringLiteral("0"));
                                     continue;
                                 }
                                 // A DAO recordset may count just the rows visited so far, so the
                                 // move to the last row comes before recordCount is read.
                                 rs.moveLast();
                                 rs.moveFirst();
                                 label->setCaption(QString::number(rs.recordCount()));
                             }
                         });
}

void ShowSummary(const forms::Picture& header)
{
    // The counts must be in place before show, which as a modal call returns when the dialog is
    // closed.
    LoadSummaryCounts();
    frmSummary& summary = forms::get<frmSummary>();
    // A header picture that cannot be set is passed over, and the summary still opens.
    resume([&] { summary.Picture3.setPicture(header); });
    summary.show(forms::vbModal);
}
