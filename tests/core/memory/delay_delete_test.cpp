#include "core/memory/delay_delete.h"

#include <gtest/gtest.h>

#include <vector>

using Zant::Core::Memory::CDelayDeleteMgr;

namespace {

// Records its id in a shared log when destroyed.
struct Tracked {
    Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
    ~Tracked() { log->push_back(id); }
    std::vector<int>* log;
    int id;
};
using TrackedEntry = CDelayDeleteMgr::CDelayDelete<Tracked>;

// Counted through the intrusive-pointer hooks; destroyed with its last
// reference.
struct Shared {
    int references = 1;
    bool* destroyed;
    explicit Shared(bool* flag) : destroyed(flag) {}
};
void intrusive_ptr_add_ref(Shared* shared) { ++shared->references; }
void intrusive_ptr_release(Shared* shared) {
    if (--shared->references == 0) {
        *shared->destroyed = true;
        delete shared;
    }
}

class DelayDelete : public testing::Test {
protected:
    Tracked* make(int id) { return new Tracked(&released, id); }
    // Updates until the object with this id is released; the number of
    // updates it took.
    int updatesUntilReleased(int id) {
        for (int updates = 1; updates <= 10; ++updates) {
            manager.update();
            if (!released.empty() && released.back() == id) return updates;
        }
        return -1;
    }

    std::vector<int> released;
    CDelayDeleteMgr manager;
};

TEST_F(DelayDelete, EntryIsReleasedDuringTheUpdateAfterItsFramesRunOut) {
    for (int frames : {0, 1, 3}) {
        SCOPED_TRACE(frames);
        manager.push<TrackedEntry>(make(frames), frames);
        EXPECT_EQ(updatesUntilReleased(frames), frames + 1);
        EXPECT_EQ(manager.count(), 0u);
    }
}

TEST_F(DelayDelete, EntriesThatStayKeepTheirPushOrder) {
    const int frames[] = {3, 1, 3, 2, 0, 3};
    for (int id = 0; id < 6; ++id) manager.push<TrackedEntry>(make(id), frames[id]);
    manager.update();
    EXPECT_EQ(released, (std::vector<int>{4}));
    manager.update();
    EXPECT_EQ(released, (std::vector<int>{4, 1}));
    manager.flush();
    EXPECT_EQ(released, (std::vector<int>{4, 1, 3, 0, 2, 5}));
}

TEST_F(DelayDelete, FlushReleasesEverythingAtOnce) {
    for (int id = 0; id < 300; ++id) manager.push<TrackedEntry>(make(id), 3);  // beyond the first 128 slots
    EXPECT_EQ(manager.count(), 300u);
    manager.flush();
    EXPECT_EQ(released.size(), 300u);
    EXPECT_EQ(manager.count(), 0u);
}

TEST_F(DelayDelete, DestroyingTheManagerReleasesWhatIsLeft) {
    auto* own = new CDelayDeleteMgr();
    own->push<TrackedEntry>(make(7), 3);
    delete own;
    EXPECT_EQ(released, (std::vector<int>{7}));
}

TEST_F(DelayDelete, IntrusiveEntryKeepsItsObjectAliveForItsFrames) {
    bool destroyed = false;
    auto* shared = new Shared(&destroyed);
    manager.push<CDelayDeleteMgr::CDelayDeleteIntrusive<Shared>>(shared, 1);
    intrusive_ptr_release(shared);  // the owner's reference
    EXPECT_FALSE(destroyed);
    manager.update();
    EXPECT_FALSE(destroyed);
    manager.update();
    EXPECT_TRUE(destroyed);
}

// An object whose destructor hands something else to delayed deletion.
struct Chained {
    Chained(CDelayDeleteMgr* manager, Tracked* next) : manager(manager), next(next) {}
    ~Chained() { manager->push<TrackedEntry>(next, 0); }
    CDelayDeleteMgr* manager;
    Tracked* next;
};

TEST_F(DelayDelete, EntryPushedDuringAnUpdateWaitsForTheNextOne) {
    manager.push<CDelayDeleteMgr::CDelayDelete<Chained>>(new Chained(&manager, make(1)), 0);
    manager.update();
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(manager.count(), 1u);
    manager.update();
    EXPECT_EQ(released, (std::vector<int>{1}));
}

// Entries of kinds whose memory has run out: allocating one gives nothing.
// Otherwise they do what the manager's own kinds do: the first owns its
// object, the second holds one reference.
class OwningWithoutMemory final : public CDelayDeleteMgr::CDelayDeleteBase {
public:
    OwningWithoutMemory(Tracked* object, int32_t) : mObject(object) {}
    ~OwningWithoutMemory() override { delete mObject; }
    bool tick() override { return false; }
    static void* operator new(size_t) noexcept { return nullptr; }
    static void operator delete(void*) noexcept {}

private:
    Tracked* mObject;
};

class IntrusiveWithoutMemory final : public CDelayDeleteMgr::CDelayDeleteBase {
public:
    IntrusiveWithoutMemory(Shared* object, int32_t) : mObject(object) { intrusive_ptr_add_ref(mObject); }
    ~IntrusiveWithoutMemory() override { intrusive_ptr_release(mObject); }
    bool tick() override { return false; }
    static void* operator new(size_t) noexcept { return nullptr; }
    static void operator delete(void*) noexcept {}

private:
    Shared* mObject;
};

TEST_F(DelayDelete, WithoutMemoryForTheEntryTheObjectIsLetGoAtOnce) {
    manager.push<OwningWithoutMemory>(make(5), 3);
    EXPECT_EQ(released, (std::vector<int>{5})) << "the object was lost";
    EXPECT_EQ(manager.count(), 0u);

    // An intrusive object stays with the references its owners hold.
    bool destroyed = false;
    auto* shared = new Shared(&destroyed);
    manager.push<IntrusiveWithoutMemory>(shared, 3);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(shared->references, 1);
    intrusive_ptr_release(shared);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager.count(), 0u);
}

}  // namespace
