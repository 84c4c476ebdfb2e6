// The manual e-mail parameters: the ten switches shown, saved as their Keys rows, or left alone.
#include "mail_fixture.h"

#include "admin/frmDefaults.h"
#include "common/settings.h"
#include "integration/frmMailConfig.h"

#include <QFile>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Opens the mail switches window from the defaults form and compares what each visit leaves
// behind: the Keys rows in the contact file, the settings in memory, the boxes shown and the log.
// A test passes its clicks to openConfig, which queues them for the window and then opens it, so
// the checks after that call see the finished visit. stored() reads the rows back in the order of
// this list, and the positional comparison of all ten values depends on that order.
const QStringList kKeys = {"DISABLML",     "DISABLEMLSUPP", "DISABLEMLACCT", "DISABLEMLFREE", "ALLOWREGML",
                           "ALLOWROML",    "MLDEFACCOUNT",  "MLDEFFREE",     "MLDEFHTML",     "MLDEFATTACH"};

class MailConfigTest : public MailTest {
protected:
    QStringList stored()
    {
        QStringList values;
        for (const QString& key : kKeys) {
            const QStringList rows = testsupport::TempSite::rows(
                site.contactFile(), QStringLiteral("SELECT Val FROM Keys WHERE Key = ?"), {key});
            // value(0) gives an empty string when the query finds no row, so a missing key shows
            // up as "DISABLML=" in the comparison instead of stopping the test.
            values << key + "=" + rows.value(0);
        }
        return values;
    }
    void openConfig(std::function<void(frmMailConfig&)> user)
    {
        // The handler has to be queued before the click, because the click is what opens the
        // window the handler works on.
        modals.onNext<frmMailConfig>(std::move(user));
        forms::get<frmDefaults>().Command10.click();
    }
};

TEST_F(MailConfigTest, ShowsTheSwitchesAndSavesAllTenRows)
{
    // A reference, so the checks after the save read the values the window has written, not a copy
    // taken before it.
    Settings& st = AppSettings();
    st.blnDisableMail = false;
    st.blnDisableMailAcct = true;
    st.blnAllowRegMail = true;
    st.blnMailDefAccount = true;
    st.blnMailDefFree = true;  // both set: the account wins, and the save writes MLDEFFREE back as 0
    st.blnMailDefAttach = true;
    // the rows as the settings in memory were loaded from them
    for (const QString& key : kKeys)
        testsupport::TempSite::exec(site.contactFile(), QStringLiteral("UPDATE Keys SET Val = ? WHERE Key = ?"),
                                    {QStringLiteral("0"), key});
    for (const char* key : {"DISABLEMLACCT", "ALLOWREGML", "MLDEFACCOUNT", "MLDEFFREE", "MLDEFATTACH"})
        testsupport::TempSite::exec(site.contactFile(), QStringLiteral("UPDATE Keys SET Val = '1' WHERE Key = ?"),
                                    {QString::fromLatin1(key)});
    openConfig([&](frmMailConfig& w) {
        EXPECT_EQ(w.Check3.value(), forms::vbChecked);
        EXPECT_EQ(w.Check7.value(), forms::vbChecked);
        EXPECT_EQ(w.Check1.value(), forms::vbUnchecked);
        EXPECT_TRUE(w.Option1.value());
        EXPECT_EQ(w.Check6.value(), forms::vbChecked);
        // A box that is disabled still shows its checked state.
        EXPECT_FALSE(w.Check6.enabled());
        forms::testing::click(w.Check1);
        EXPECT_TRUE(w.Check2.enabled());  // no box governs another
        forms::testing::click(w.Check5);
        forms::testing::click(w.cmdSave);
    });

    // Three rows differ from the start: the clicks on Check1 and Check5 turn DISABLML and
    // MLDEFHTML from 0 to 1, and the account default turns MLDEFFREE from 1 to 0. The other seven
    // are written back as they were.
    EXPECT_THAT(stored(), ElementsAre("DISABLML=1", "DISABLEMLSUPP=0", "DISABLEMLACCT=1", "DISABLEMLFREE=0",
                                      "ALLOWREGML=1", "ALLOWROML=0", "MLDEFACCOUNT=1", "MLDEFFREE=0", "MLDEFHTML=1",
                                      "MLDEFATTACH=1"));
    EXPECT_TRUE(st.blnDisableMail);
    EXPECT_FALSE(st.blnMailDefFree);
    EXPECT_TRUE(st.blnMailDefHtml);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(0).title, "Success");
    EXPECT_EQ(boxes.asked(0).text, "Notification parameters have been updated successfully.");
    EXPECT_THAT(host.logLines(), ElementsAre("Updated manual notification parameters. (Pellorin)"));
    EXPECT_EQ(modals.leftOpen(), 0);
    EXPECT_TRUE(main().cmdMail.enabled());  // the main window follows at the next settings load
}

TEST_F(MailConfigTest, CancellingWritesNothingAndBypassedConfirmationsStillLog)
{
    const QStringList before = stored();
    openConfig([&](frmMailConfig& w) {
        forms::testing::click(w.Option2);
        forms::testing::click(w.Check4);
        w.cmdClose.click();
    });
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(AppSettings().blnMailDefFree);

    AppSettings().blnBypassConfirm = true;
    openConfig([&](frmMailConfig& w) {
        // The reopened window shows Option3, so the Option2 clicked before the cancel has not
        // leaked into the settings.
        EXPECT_TRUE(w.Option3.value());
        forms::testing::click(w.Option2);
        forms::testing::click(w.cmdSave);
    });
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_THAT(stored(), ::testing::Contains("MLDEFFREE=1"));
    EXPECT_TRUE(AppSettings().blnMailDefFree);
    // One line for two visits: the cancelled one logs nothing.
    EXPECT_THAT(host.logLines(), ElementsAre("Updated manual notification parameters. (Pellorin)"));
}

TEST_F(MailConfigTest, AFailedSaveKeepsTheWindowAndTheSwitches)
{
    // With the contact file moved away the save has nothing to write to. If the rename failed, the
    // save could succeed and the test would prove nothing.
    ASSERT_TRUE(QFile::rename(site.contactFile(), site.contactFile() + QStringLiteral(".away")));
    bool open = false;
    openConfig([&](frmMailConfig& w) {
        forms::testing::click(w.Check1);
        forms::testing::click(w.cmdSave);
        // Read inside the handler, before the close below, since afterwards the window is gone
        // whether or not the save kept it open.
        open = w.isLoaded();
        w.cmdClose.click();
    });
    EXPECT_TRUE(open);
    // Check1 was clicked, yet the setting in memory stays false: it may change only once the rows
    // are written.
    EXPECT_FALSE(AppSettings().blnDisableMail);
    // The number of boxes is left open, but there must be one, or the index of the last would be
    // -1.
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.asked(boxes.count() - 1).title, "PL393 : Update Failed");
    EXPECT_THAT(host.logLines(), ::testing::Contains("ERROR: PL393 : Update Failed (Pellorin)"));
}

}  // namespace
