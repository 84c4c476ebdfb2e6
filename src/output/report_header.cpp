#include "output/report_header.h"

#include "data/frame.h"
#include "output/frmReports.h"
#include "platform/vb/variant.h"

void LoadReportHeaderSettings()
{
    RunDatabaseOperation(
        QStringLiteral("PL335"), QStringLiteral("Retrieval Error"), QStringLiteral("Could not retrieve data from database."),
        [](DbSession& s) {
            dao::Database& db = s.open(DataFile(QStringLiteral("gSecplg.mdb")));
            dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * from gSecurity"));
            const vb::Variant header = rs[QStringLiteral("repHeader")];
            frmReports& reports = forms::get<frmReports>();
            if (!header.isNull() && vb::Val(vb::UCase(header.toText())) == 1) {
                reports.Option2.setValue(true);
                reports.Command1.setEnabled(true);
                reports.Command2.setEnabled(true);
            } else {
                reports.Option1.setValue(true);
                reports.Command1.setEnabled(false);
                reports.Command2.setEnabled(false);
            }
            reports.Text1.setText(vb::UCase(vb::Trim(rs[QStringLiteral("RepImage")].textOrEmpty())));
            rs.close();
            db.close();
        });
}
