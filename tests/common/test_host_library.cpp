// The reminder's and the alert's due date, as the host library is handed it.
#include "common/host_library.h"

#include "platform/vb/error.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

TEST(ReminderDueDate, TodayPlusTheWholeLeadDaysAndNoDateForATextThatIsNoNumber)
{
    struct Case {
        const char* now;
        const char* leadDays;
        const char* due;  // nullptr: the conversion fails
    };
    const Case cases[] = {
        {"2026-03-14T09:30:00", "0", "03/14/2026"},
        {"2026-03-14T09:30:00", "7", "03/21/2026"},
        {"2026-03-14T23:59:59", "1", "03/15/2026"},
        {"2026-12-31T12:00:00", "1", "01/01/2027"},
        {"2028-02-28T12:00:00", "1", "02/29/2028"},
        {"2026-03-14T09:30:00", " 3 ", "03/17/2026"},
        {"2026-03-14T09:30:00", "2.9", "03/16/2026"},   // the fraction is dropped
        {"2026-03-14T23:00:00", "0.5", "03/14/2026"},   // not half a day later
        {"2026-03-14T09:30:00", "-1.5", "03/12/2026"},  // dropped towards the past
        {"2026-03-14T09:30:00", "", nullptr},
        {"2026-03-14T09:30:00", "soon", nullptr},
        {"2026-03-14T09:30:00", "3 days", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " + '" + c.leadDays + "'");
        const QDateTime now = QDateTime::fromString(QString::fromLatin1(c.now), Qt::ISODate);
        const QString leadDays = QString::fromLatin1(c.leadDays);
        if (c.due)
            EXPECT_EQ(ReminderDueDate(now, leadDays), QString::fromLatin1(c.due));
        else
            EXPECT_THROW(ReminderDueDate(now, leadDays), vb::RuntimeError);
    }
}

}  // namespace
