// The siblings' data folders, as the company cascades find them.
#include "common/host_context.h"
#include "common/sibling_folders.h"
#include "common/site_secrets.h"
#include "platform/automation/testing.h"
#include "support/site_fixture.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using automation::testing::FakeObject;
using automation::testing::FakeRegistration;
using testing::ElementsAre;

namespace {

// Checks how LoadSiblingDataFolders fills the paths in Siblings() by asking the clsMain object of
// each installed sibling for DLOC. Two fake objects stand for siblings, and they count as
// installed only while a FakeRegistration for them is in scope. Host().strSiteOverridePath decides
// whether SetOverride is called before DLOC, with the override code that SetUp writes to a secrets
// file of the test's own. Siblings and the override path are shared state, so both are cleared
// before and after each test.
class SiblingFoldersTest : public testing::Test {
protected:
    QTemporaryDir dir;
    testsupport::EnvGuard secrets{"PELLORIN_SECRETS", dir.filePath(QStringLiteral("site.secrets"))};
    std::shared_ptr<FakeObject> equipment = std::make_shared<FakeObject>();
    std::shared_ptr<FakeObject> maintenance = std::make_shared<FakeObject>();

    void SetUp() override
    {
        ASSERT_TRUE(site_secrets::write(QStringLiteral("abcdef"), QStringLiteral("ABC1234")));
        ResetSiblingFolders();
        Host().strSiteOverridePath.clear();
    }
    void TearDown() override
    {
        ResetSiblingFolders();
        Host().strSiteOverridePath.clear();
        // Makes the next use read the secrets again, so that this test's password and code do not
        // stay in memory.
        site_secrets::reload();
    }
};

TEST_F(SiblingFoldersTest, EachAnswerIsKeptTrimmedAndASiblingThatStopsAnsweringKeepsItsLastFolder)
{
    {
        FakeRegistration e(QStringLiteral("Tobrisk.clsMain"), equipment);
        FakeRegistration m(QStringLiteral("Orlavex.clsMain"), maintenance);
        equipment->setResult(QStringLiteral("DLOC"), QStringLiteral("  /sites/equip  "));
        maintenance->setResult(QStringLiteral("DLOC"), QStringLiteral("ERROR"));
        LoadSiblingDataFolders();
        EXPECT_EQ(Siblings().strTobriskPath, "/sites/equip");
        EXPECT_EQ(Siblings().strKesmundPath, "");  // never installed
        EXPECT_EQ(Siblings().strOrlavexPath, "ERROR");  // kept as answered
        EXPECT_EQ(Siblings().strFenwaryPath, "");

        // A call that fails leaves the folder from the last answer; the Null further down is an
        // answer, and so replaces it.
        maintenance->failOn(QStringLiteral("DLOC"));
        LoadSiblingDataFolders();
        EXPECT_EQ(Siblings().strOrlavexPath, "ERROR");
        maintenance->clearFailure(QStringLiteral("DLOC"));
        maintenance->setResult(QStringLiteral("DLOC"), vb::Variant::null());
        LoadSiblingDataFolders();
        EXPECT_EQ(Siblings().strOrlavexPath, "");  // a Null answer is the empty text
    }
    LoadSiblingDataFolders();  // the equipment add-in has gone
    EXPECT_EQ(Siblings().strTobriskPath, "/sites/equip");
}

TEST_F(SiblingFoldersTest, UnderASiteOverrideEveryNewObjectIsToldItFirst)
{
    FakeRegistration e(QStringLiteral("Tobrisk.clsMain"), equipment);
    struct Case {
        const char* overridePath;
        bool told;
    } cases[] = {{"", false}, {"   ", false}, {" /sites/north ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overridePath);
        // The same fake serves all rounds, so the calls of the round before must go first.
        equipment->clearCalls();
        Host().strSiteOverridePath = QString::fromLatin1(c.overridePath);
        LoadSiblingDataFolders();
        if (!c.told) {
            EXPECT_THAT(equipment->members(), ElementsAre("DLOC"));
            continue;
        }
        EXPECT_THAT(equipment->members(), ElementsAre("SetOverride", "DLOC"));
        // Blanks only count towards whether there is an override: "   " is none, but "
        // /sites/north " is handed over untrimmed.
        EXPECT_THAT(equipment->calls().first().args,
                    ElementsAre(automation::Value(QStringLiteral(" /sites/north ")), automation::Value(QStringLiteral("ABC1234"))));
    }
}

}  // namespace
