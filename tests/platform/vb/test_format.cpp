#include "platform/vb/variant.h"

#include <gtest/gtest.h>

using vb::Variant;

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

TEST(VbFormat, FormatsThePicturesInUse)
{
    const Variant morning(at(2024, 1, 5, 9, 7, 3));
    const Variant evening(at(2024, 11, 25, 23, 45, 59));
    struct Case {
        Variant v;
        const char* picture;
        const char* expected;
    } cases[] = {
        {morning, "MM/dd/yyyy", "01/05/2024"},
        {morning, "mm/dd/yyyy", "01/05/2024"},
        {evening, "dd/mm/yyyy", "25/11/2024"},
        {morning, "yyyy", "2024"},
        {morning, "hh:mm:ss am/pm", "09:07:03 am"},
        {evening, "hh:mm:ss am/pm", "11:45:59 pm"},
        {Variant(at(2024, 1, 5, 0, 30)), "hh:mm AM/PM", "12:30 AM"},
        {Variant(at(2024, 1, 5, 12, 5)), "hh:mm AM/PM", "12:05 PM"},
        {morning, "mmmm d, yyyy", "January 5, 2024"},
        {evening, "mmmm d, yyyy", "November 25, 2024"},
        {morning, "M/d/yyyy", "1/5/2024"},
        // the host's preferred date formats are written in capitals
        {morning, "MM/DD/YYYY", "01/05/2024"},
        {evening, "DD/MM/YYYY", "25/11/2024"},
        {evening, "YYYY/MM/DD", "2024/11/25"},
        {evening, "yyyy-mm-dd", "2024-11-25"},
        {evening, "hh:mm", "23:45"},
        {morning, "mm:ss", "07:03"},
        {morning, "h:m", "9:7"},
        {morning, "ddd dddd mmm", "Fri Friday Jan"},
        {Variant("01/05/2024"), "yyyy-mm-dd", "2024-01-05"},
        {Variant(5), "0,000", "0,005"},
        {Variant(1234567), "0,000", "1,234,567"},
        {Variant(1234), "0,000", "1,234"},
        {Variant(5), "0#", "05"},
        {Variant(12), "0#", "12"},
        {Variant(123), "0#", "123"},
        {Variant(7), "0", "7"},
        {Variant(0), "0", "0"},
        {Variant(2.5), "0", "3"},
        {Variant(-7.0), "00", "-07"},
        {Variant(3), "00", "03"},
        {Variant(int16_t{42}), "00", "42"},
        {Variant("7"), "00", "07"},
        {Variant("n/a"), "00", "n/a"},
        {Variant::null(), "00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " / case " + std::to_string(&c - cases));
        EXPECT_EQ(vb::Format(c.v, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected));
    }
}

TEST(VbFormat, TakesDatesAndNumbersDirectly)
{
    EXPECT_EQ(vb::Format(at(2024, 2, 29, 15, 0, 0), "MM/dd/yyyy hh:mm:ss AM/PM"), "02/29/2024 03:00:00 PM");
    EXPECT_EQ(vb::Format(45296.75, "MM/dd/yyyy hh:mm"), "01/05/2024 18:00");
    EXPECT_EQ(vb::Format(1234.0, "0,000"), "1,234");
}
