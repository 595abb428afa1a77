/*
 * Checks that the count kept inside an object stays right while pointers to it are copied, moved,
 * detached and shared between threads, and that the last holder deletes it. Destructor runs and
 * class-specific deletes are counted in globals, so each test first resets the ones it reads.
 */
#include "core/intrusive_ptr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Zant::Core::intrusive_ptr;
using Zant::Core::RefCountForIntrusivePtr;

namespace {

int g_Destroyed = 0;
int g_ReturnedToPool = 0;

// A pooled object: its class-specific delete stands for the pool's give-back.
class Pooled : public RefCountForIntrusivePtr<Pooled> {
public:
    ~Pooled() override { ++g_Destroyed; }
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* pointer) {
        ++g_ReturnedToPool;
        ::operator delete(pointer);
    }
};

class Derived : public Pooled {};

TEST(IntrusivePtr, LastHolderDestroysThroughTheVirtualDeletingDestructor) {
    g_Destroyed = g_ReturnedToPool = 0;
    Pooled* raw = new Derived;
    {
        intrusive_ptr<Pooled> first(raw);
        EXPECT_EQ(raw->refCount(), 1);
        intrusive_ptr<Pooled> second = first;
        intrusive_ptr<Pooled> moved = std::move(second);
        EXPECT_FALSE(second);
        // The moved-from pointer no longer counts, which leaves first and moved.
        EXPECT_EQ(raw->refCount(), 2);
        first.reset();
        EXPECT_EQ(g_Destroyed, 0);
    }
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_EQ(g_ReturnedToPool, 1);
}

TEST(IntrusivePtr, SelfAssignmentAndDetachKeepTheCountRight) {
    g_Destroyed = 0;
    intrusive_ptr<Pooled> holder(new Pooled);
    // Dropping the old reference before taking the new one would destroy the object here, as this
    // is its only holder.
    holder = holder;
    EXPECT_EQ(holder->refCount(), 1);
    Pooled* raw = holder.detach();
    EXPECT_EQ(raw->refCount(), 1);
    EXPECT_EQ(g_Destroyed, 0);
    // Passing false takes over the reference that detach left behind; counting it again would keep
    // the object alive after the next line.
    intrusive_ptr<Pooled> adopted(raw, false);
    adopted = nullptr;
    EXPECT_EQ(g_Destroyed, 1);
}

TEST(IntrusivePtr, CountsStayExactAcrossThreads) {
    g_Destroyed = 0;
    intrusive_ptr<Pooled> shared(new Pooled);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 10000; ++i) intrusive_ptr<Pooled> copy = shared;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(shared->refCount(), 1);
    shared.reset();
    EXPECT_EQ(g_Destroyed, 1);
}

}  // namespace
