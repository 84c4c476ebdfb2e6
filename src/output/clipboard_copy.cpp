/*
 * Turns a table of ClipField entries into check boxes in columns and later into clipboard text, so
 * the copy dialogs share one layout and one line format. A dialog places its boxes when it is
 * built, asks about titles at the copy and passes the answer on to ClipboardLines. The attribute
 * captions come from the database through a retry loop and are handed out through one shared hook
 * object.
 */
#include "output/clipboard_copy.h"

#include "common/host_log.h"
#include "common/resume.h"
#include "common/retry_state.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString ClipboardLines(const std::vector<ClipField>& fields, bool titled)
{
    QString text;
    for (const ClipField& field : fields) {
        // Each field has its own resume, so the return skips just this field and a value that
        // throws costs one line, not the whole copy.
        resume([&] {
            if (field.box->value() != forms::vbChecked)
                return;
            // Read before text is touched, so a failing value leaves no title without its value.
            const QString value = field.value();
            text += (titled ? QString::fromLatin1(field.title) : QString()) + value + kCrLf;
        });
    }
    return text;
}

bool AskForFieldTitles()
{
    return forms::MsgBox(QStringLiteral("Do you want field titles to accompany the data?"),
                         forms::vbYesNo | forms::vbInformation | forms::vbDefaultButton1,
                         QStringLiteral("Copy to Clipboard")) == forms::vbYes;
}

void PlaceClipFields(const std::vector<ClipField>& fields, double left, double top, double columnWidth, int perColumn)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        forms::CheckBox& box = *fields[i].box;
        // Boxes run down a column before the next one starts: with perColumn 5, index 7 gives
        // column 1 and row 2, which is top + 600. perColumn must not be 0.
        const int column = static_cast<int>(i) / perColumn;
        const int row = static_cast<int>(i) % perColumn;
        box.move(left + column * columnWidth, top + row * 300, columnWidth - 120, 255);
        box.setBackColor(forms::RGB(224, 224, 224));
        box.setFontName(QStringLiteral("Arial"));
        box.setFontSize(8.25);
        box.setCaption(QString::fromLatin1(fields[i].caption));
        box.setValue(fields[i].ticked ? forms::vbChecked : forms::vbUnchecked);
    }
}

ClipboardNeighbours& ClipboardHooks()
{
    static ClipboardNeighbours hooks;
    return hooks;
}

std::array<QString, 6> ReadAttributeHeaderCaptions()
{
    static std::array<QString, 6> captions;
    for (int attempts = 0;;) {
        try {
            // Filled aside and copied to captions only after all six lookups, so a failure halfway
            // keeps the previous set whole.
            std::array<QString, 6> read;
            dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
            for (std::size_t n = 0; n < read.size(); ++n) {
                dao::Recordset rs = db.openRecordset(QStringLiteral("Select Val from Keys where Key = ?"),
                                                     {QStringLiteral("ATTR%1H").arg(n + 1)});
                if (rs.eof())
                    continue;
                const QString header = vb::Trim(rs[QStringLiteral("Val")].textOrEmpty());
                read[n] = header.isEmpty() ? QStringLiteral("(Undefined)") : header + QLatin1Char(':');
            }
            captions = read;
            return captions;
        } catch (const std::exception&) {
            // only the log line reports it
        }
        // Counted after the attempt, so one read takes place even when the retry count is 0.
        if (++attempts >= Retry().intRetryCount)
            break;
    }
    WriteHostLog(QStringLiteral("ERROR: PL390 : Retrieval Error"));
    return captions;
}
