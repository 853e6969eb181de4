#include "tasks/OwnedScheduler.h"
#include "TaskTestSupport.h"

#include <optional>

namespace kwo::test {
namespace {

// The holder stands in for a component's scheduler member: its tasks must end
// (callbacks run once) when the owner goes, and a copy of the owner must not
// reach the original's tasks.
class OwnedSchedulerTest : public TaskTest {
protected:
    CorpPtr StartCounting(OwnedScheduler& cors, const std::string& name)
    {
        CorpPtr corp = cors->StartCoroutine(Counting(mTrace, name, 100));
        corp->AddFinishedCoRCallback(TraceCallback(mTrace, name));
        return corp;
    }
};

TEST_F(OwnedSchedulerTest, GoingStopsItsTasksOnceAndLeavesTheStaticList)
{
    std::optional<OwnedScheduler> owner(std::in_place);
    (*owner)->AddToStaticList();
    const CorsPtr cors = owner->Ptr();
    CorpPtr corp = StartCounting(*owner, "A");
    ASSERT_TRUE(corp->IsActive());
    owner.reset();
    EXPECT_FALSE(corp->IsActive());
    EXPECT_EQ(mTrace->Joined(), "A1 cb:A");
    EXPECT_FALSE(cors->IsInStaticList());
}

TEST_F(OwnedSchedulerTest, AnEarlierDisposeLeavesNothingForTheLastOne)
{
    std::optional<OwnedScheduler> owner(std::in_place);
    CorpPtr corp = StartCounting(*owner, "A");
    (*owner)->Dispose();
    owner.reset();
    EXPECT_EQ(mTrace->Joined(), "A1 cb:A");
}

TEST_F(OwnedSchedulerTest, ACopyHasItsOwnSchedulerAndGoingLeavesTheOriginalRunning)
{
    OwnedScheduler original;
    CorpPtr corp = StartCounting(original, "A");
    {
        const OwnedScheduler copy(original);
        EXPECT_NE(copy.Ptr(), original.Ptr());
        EXPECT_EQ(copy->CorpCount(), 0u);
    }
    EXPECT_TRUE(corp->IsActive());
    original->Update(UpdateType::NORMAL);
    EXPECT_EQ(mTrace->Joined(), "A1 A2");
}

} // namespace
} // namespace kwo::test
