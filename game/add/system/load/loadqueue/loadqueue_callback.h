#pragma once
// The general load item: polls a callable until it answers true. The load
// programs build most of their steps from it.

#include <functional>
#include <utility>

#include "game/add/system/load/loadqueue/loadqueue.h"

class clsLoadQueue_Callback : public clsLoadQueue {
public:
    explicit clsLoadQueue_Callback(std::function<bool()> callback) : mCallback(std::move(callback)) {}
    // An empty callable raises std::bad_function_call, as calling it would.
    bool mIsDone() override { return mCallback(); }

    std::function<bool()> mCallback;
};
