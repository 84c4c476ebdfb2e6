/*
 * Holds the printouts' header choice in one object for the whole program, moves it between
 * gSecurity and the reporting options window, and fills that window's legend of tags. A load that
 * gets through replaces the object and sets headerRead, without which the window is not filled
 * from it. A save compares the new choice with the object, stores the difference and then replaces
 * the object, so the object is also the baseline of the next save. That is why opening the window
 * starts with a load.
 */
#include "output/report_header.h"

#include "common/resume.h"
#include "data/frame.h"
#include "data/settings_store.h"
#include "output/frmReports.h"
#include "platform/vb/variant.h"

namespace {

// A failed first load leaves this false and the window as it was; a failed later one leaves it
// true, with the values of the earlier load still standing.
bool headerRead = false;  // ReportHeader() holds what gSecurity gave, not only the defaults

}  // namespace

void ShowReportHeaderChoice(frmReports& reports)
{
    if (!headerRead)
        return;
    const ReportHeaderSettings& header = ReportHeader();
    if (header.ownHeader) {
        reports.Option2.setValue(true);
        reports.Command1.setEnabled(true);
        reports.Command2.setEnabled(true);
    } else {
        reports.Option1.setValue(true);
        reports.Command1.setEnabled(false);
        reports.Command2.setEnabled(false);
    }
    // Set for both choices, so that a path shown earlier does not outlast a change to the standard
    // header.
    reports.Text1.setText(header.imagePath);
}

ReportHeaderSettings& ReportHeader()
{
    // Built at the first call and alive until the program ends, so a reference kept by a caller
    // sees later loads and saves.
    static ReportHeaderSettings settings;
    return settings;
}

void ResetReportHeader()
{
    ReportHeader() = ReportHeaderSettings{};
    // Goes back together with the values: left true, the window would show the defaults as if they
    // had been read.
    headerRead = false;
}

ReportOptionsNeighbours& ReportOptionsHooks()
{
    static ReportOptionsNeighbours hooks;
    return hooks;
}

void LoadReportHeaderSettings()
{
    RunDatabaseOperation(
        QStringLiteral("PL335"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [](DbSession& s) {
            dao::Database& db = s.open(DataFile(QStringLiteral("gSecplg.mdb")));
            dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from gSecurity"));
            const vb::Variant header = rs[QStringLiteral("repHeader")];
            // Null counts as the standard header and is tested first, so toText() is not called on
            // it. Val takes the leading number: "1" gives the own header, "0" or a word does not.
            const bool own = !header.isNull() && vb::Val(vb::UCase(header.toText())) == 1;
            // The single blank that headerValues() stores for the standard header is trimmed back
            // to an empty path here.
            const QString path = vb::UCase(vb::Trim(rs[QStringLiteral("RepImage")].textOrEmpty()));
            rs.close();
            db.close();
            // Both values are replaced together after reading and closing, so an error raised
            // before this point leaves the previous choice whole.
            ReportHeader() = ReportHeaderSettings{own, path};
            headerRead = true;
            // The window is built when it opens, not by the start-up's load.
            if (frmReports* reports = forms::holder<frmReports>().peek())
                ShowReportHeaderChoice(*reports);
        });
}

const QStringList& ReportFieldLegend()
{
    // The eight backslashes of the first entry are four in the shown text, matching its four
    // slashes.
    static const QStringList legend = {
        "////USER\\\\\\\\ = User Name", "_F01! = Company Name", "_F02! = Address (1)", "_F03! = Address (2)",
        "_F04! = City", "_F05! = State", "_F06! = Zip Code", "_F07! = Country", "_F08! = Telephone Number",
        "_F09! = Alternate Telephone Number", "_F10! = Fax Number", "_F11! = Pager Number", "_F12! = Cellular Number",
        "_F13! = Web Site", "_F14! = E-Mail", "_F15! = Notes", "_F16! = Category", "_F17! = Associated Contacts",
        "_F18! = Update Date", "_F19! = Updated By", "_F20! = Current Date", "_F21! = Current Time",
        "_F22! = Company Code", "_F23! = Company Rating", "_F24! = Employee Name",
        "_F25! = Employee Account Name / Number", "_F26! = Employee Title", "_F27! = Employee Class",
        "_F28! = Employee E-Mail Address", "_F29! = Employee Work Telephone Number",
        "_F30! = Employee Cellular / Pager Number", "_F31! = Application Version", "_F32! = Copyright",
        "_F33! = Active Path", "_F34! = Contact Full Name", "_F35! = Contact Title / Position",
        "_F36! = Contact Home Telephone", "_F37! = Contact Work Number / Extension", "_F38! = Contact Cellular Number",
        "_F39! = Contact Pager Number / PIN", "_F40! = Contact E-Mail Address",
        "_F41! = Contact Notes / Additional Information", "_F42! = Company Logo", "_F43! = Contact Image",
        "_F44! = Your Company Name", "_F45! = Your Company Address (1)", "_F46! = Your Company Address (2)",
        "_F47! = Your Company City", "_F48! = Your Company State / Province", "_F49! = Your Company Zip Code",
        "_F50! = Your Company Telephone Number", "_F51! = Your Company Fax Number", "_F52! = Your Web Site Address",
        "_F53! = Administrator's Name", "_F54! = Administrator's Telephone Number", "_F55! = Support Number",
        "_F56! = Support E-Mail Address", "_F57! = Report Title", "_F58! = Record Count", "_F59! = Attribute (1)",
        "_F60! = Attribute (2)", "_F61! = Attribute (3)", "_F62! = Attribute (4)", "_F63! = Attribute (5)",
        "_F64! = Attribute (6)",
    };
    return legend;
}

void ListReportFieldCodes()
{
    forms::ListBox& list = forms::get<frmReports>().List1;
    // Without this a second opening of the window would list the legend twice.
    list.clear();
    for (const QString& line : ReportFieldLegend())
        list.addItem(line);
}

void OpenReportingOptions(const forms::Picture& header)
{
    resume([] { LoadReportHeaderSettings(); });
    resume([] { ListReportFieldCodes(); });
    resume([&] { forms::get<frmReports>().Picture1.setPicture(header); });
    // Comes last because a modal show holds the call until the window closes; the legend and the
    // picture have to be in place by then.
    resume([] { forms::get<frmReports>().show(forms::vbModal); });
}

namespace {

// Both sides of the save's comparison go through this mapping. With the standard header the path
// is dropped: false with "A.JPG" gives "0" and " ", so two standard choices with different paths
// count as equal.
SettingValues headerValues(const ReportHeaderSettings& header)
{
    return {{QStringLiteral("repHeader"), header.ownHeader ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("RepImage"), header.ownHeader ? header.imagePath : QStringLiteral(" ")}};
}

}  // namespace

bool SaveReportHeaderSettings(const ReportHeaderSettings& choice)
{
    // The header in memory is the one the reporting options loaded and show: only what the user
    // changed of it is stored, so another administrator's change to the rest stays.
    const bool saved = StoreSettings(SettingsTable::Security, ChangedSettings(headerValues(ReportHeader()), headerValues(choice)),
                                     QStringLiteral("PL337"), QStringLiteral("Update Error"),
                                     QStringLiteral("Could not update database."));
    // After a failed store the old baseline stays, so the next save finds the same difference
    // again.
    if (saved)
        ReportHeader() = choice;
    return saved;
}
