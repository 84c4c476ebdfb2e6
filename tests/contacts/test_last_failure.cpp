// An operation of one attempt waits out another user's lock before it fails: what the window does
// before the failure box (the panel or the selectors shown again) happens once, when the attempts have
// run out, not while the operation still waits.
#include "contacts_fixture.h"

#include "common/retry_state.h"
#include "common/site_secrets.h"
#include "data/frame.h"

#include <gmock/gmock.h>
#include <chrono>
#include <functional>
#include <optional>

using ::testing::Each;

namespace {

class LastFailureTest : public ContactsTest {};

// Records whether a control is visible during each wait and when each box comes up.
class VisibleAtBox : public forms::BoxService {
public:
    explicit VisibleAtBox(const forms::Control& watched) : watched_(watched) {}
    int msgBox(const forms::ShownBox& box) override
    {
        seen.push_back({box.title, watched_.visible()});
        return forms::vbYes;
    }
    QString inputBox(const forms::ShownBox&) override { return QString(); }
    std::vector<std::pair<QString, bool>> seen;

private:
    const forms::Control& watched_;
};

TEST_F(LastFailureTest, WithOneAttemptTheStepBeforeTheBoxRunsOnceAfterTheWaits)
{
    struct Case {
        const char* what;
        std::function<forms::Control&()> watched;
        std::function<void()> act;
        const char* box;  // the failure box, the last one
    };
    const std::vector<Case> cases{
        {"Next in the main window", [&]() -> forms::Control& { return main().Picture2; },
         [&] { forms::testing::click(main().Command8); }, "PL319 : Retrieval Failure"},
        {"deleting a person", [&]() -> forms::Control& { return main().Combo2; },
         [&] { forms::testing::click(main().Picture7); }, "PL333 : Update Error"},
    };
    startBrowsing();
    Retry().intRetryCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showPerson(QStringLiteral("ACME"), QStringLiteral("BOB"));
        forms::Control& watched = c.watched();
        std::vector<bool> visibleWhileWaiting;
        SetLockPause([&](std::chrono::milliseconds) { visibleWhileWaiting.push_back(watched.visible()); });
        const auto recorder = std::make_shared<VisibleAtBox>(watched);
        const auto previous = forms::setBoxService(recorder);
        // another user has sole use of the file: no attempt opens it
        std::optional<dao::Database> other =
            dao::Engine::openDatabase(site.contactFile(), true, false, site_secrets::connectString());

        c.act();

        other.reset();
        forms::setBoxService(previous);
        SetLockPause(nullptr);
        EXPECT_EQ(visibleWhileWaiting.size(), 9u);
        EXPECT_THAT(visibleWhileWaiting, Each(false));
        ASSERT_FALSE(recorder->seen.empty());
        EXPECT_EQ(recorder->seen.back().first, c.box);
        EXPECT_TRUE(recorder->seen.back().second);
        EXPECT_TRUE(watched.visible());
    }
}

}  // namespace
