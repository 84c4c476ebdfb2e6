/*
 * Loads the rating names into the shared table strRatingText, from which the rating picker takes
 * its captions.
 */
#include "companies/rating_texts.h"

#include "common/rating_names.h"
#include "data/frame.h"
#include "platform/vb/variant.h"

#include <exception>

void LoadRatingTexts()
{
    RatingTexts& names = strRatingText();
    for (int i = 0; i <= 5; ++i)
        names[static_cast<size_t>(i)] = QStringLiteral("Undefined.");
    try {
        dao::Database db = OpenDatabaseFile(DataFile(QStringLiteral("rivedor.mdb")));
        dao::Recordset rs = db.openRecordset(QStringLiteral("Select * from Ratings"));
        for (; !rs.eof(); rs.moveNext()) {
            // Each row has its own try, so one that cannot be read or converted is skipped and the
            // rest still load.
            try {
                // The text 3 becomes 03 and gives 3; an empty or Null value gives 0, so that row
                // names rating 0.
                const double index = vb::Val(QStringLiteral("0") + rs[QStringLiteral("RValue")].textOrEmpty());
                if (index < 0 || index > 6)
                    continue;
                names[static_cast<size_t>(vb::CInt(index))] = vb::Trim(rs[QStringLiteral("Rtext")].textOrEmpty());
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
}
