// The links every window hands the host library's browser: one rule for a company's mail link and a
// person's.
#include "common/link_addresses.h"

#include <gtest/gtest.h>

namespace {

// Runs MailtoAddress over a table of texts and compares each answer with the expected link, or
// expects no answer where the link column is null. Blanks around an address are trimmed, while
// separators, quotes, brackets, control characters and blanks within it lead to refusal.
TEST(MailtoAddress, OnePlainAddressIsEncodedAndAnythingElseRefused)
{
    struct Case {
        const char* address;
        const char* link;  // nullptr: refused
    };
    // Other signs in the part before the @ are percent-encoded as their hex code: ' becomes %27
    // and + becomes %2B, while ~ stays. Letter case is kept.
    const Case cases[] = {
        {"sales@acme.example", "mailto:sales@acme.example"},
        {"  a@b.example  ", "mailto:a@b.example"},
        {"O'NEIL+PARTS@ACME.EXAMPLE", "mailto:O%27NEIL%2BPARTS@ACME.EXAMPLE"},
        {"a%b#c!d@acme.example", "mailto:a%25b%23c%21d@acme.example"},
        {"j{u}|n^e`~@acme.example", "mailto:j%7Bu%7D%7Cn%5Ee%60~@acme.example"},
        {"a@b@c", nullptr},
        {"a@@b", nullptr},
        {"a&b@c", nullptr},
        {"A@ACME.EXAMPLE&SUBJECT=X", nullptr},
        {"a@b.example?cc=c@d.example", nullptr},
        {"a@b.example,c@d.example", nullptr},
        {"a@b.example;c@d.example", nullptr},
        {"\"a b\"@c.example", nullptr},
        {"a\"b@c.example", nullptr},
        {"<a@b.example>", nullptr},
        {"a(b)@c.example", nullptr},
        {"a[1]@c.example", nullptr},
        {"a\\b@c.example", nullptr},
        {"a@b.example\r\nBcc: c@d.example", nullptr},
        {"a@b.example\tx", nullptr},
        {"a b@c.example", nullptr},
        {"a\xE2\x80\x8B" "b@c.example", nullptr},  // a zero-width space
        {"@b.example", nullptr},
        {"a@", nullptr},
        {"NOBODY", nullptr},
        {"   ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const QString address = QString::fromUtf8(c.address);
        SCOPED_TRACE(address.toStdString());
        const std::optional<QString> link = MailtoAddress(address);
        // Comparing the optional itself makes a refused address fail the check without being
        // dereferenced; the other branch reads the link only when there is one to show.
        if (c.link)
            EXPECT_EQ(link, QString::fromLatin1(c.link));
        else
            EXPECT_FALSE(link) << link->toStdString();
    }
}

}  // namespace
