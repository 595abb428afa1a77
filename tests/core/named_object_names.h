#pragma once
// The names the core gives its mutexes, events and semaphores, seen from
// outside: a name is seen by creating an object of the same kind under it,
// since the platform then opens the live object and reports
// kErrorAlreadyExists.

#include <string>

#include "platform/os/handle.h"
#include "platform/os/sync.h"

namespace named_object_names {

enum class Kind { kMutex, kEvent, kSemaphore };

inline const char* Prefix(Kind kind) {
    switch (kind) {
        case Kind::kMutex: return "ZantMutex";
        case Kind::kEvent: return "ZantEv";
        case Kind::kSemaphore: return "ZantSema";
    }
    return "";
}

inline bool NameExists(Kind kind, const std::string& name) {
    namespace os = platform::os;
    os::SetLastError(os::kErrorSuccess);
    os::Handle probe = nullptr;
    switch (kind) {
        case Kind::kMutex: probe = os::CreateMutex(false, name.c_str()); break;
        case Kind::kEvent: probe = os::CreateEvent(true, false, name.c_str()); break;
        case Kind::kSemaphore: probe = os::CreateSemaphore(0, 1, name.c_str()); break;
    }
    const bool exists = os::GetLastError() == os::kErrorAlreadyExists;
    os::CloseHandle(probe);
    return exists;
}

inline std::string ExpectedName(Kind kind, int number, const std::string& tag) {
    std::string name = Prefix(kind) + std::to_string(number) + "_" + tag;
    if (name.size() > 255) name.resize(255);
    return name;
}

// The number carried by the live object of the kind and tag; -1 if none.
// The process may have made any count of objects before (every round of a
// repeated run makes tens of thousands of job events), and the numbers only
// grow: the search goes on from the highest number found so far for the
// kind, over more objects than a round makes between two searches, and then
// looks below it.
inline int FindNumber(Kind kind, const std::string& tag) {
    constexpr int kMadeBetweenSearches = 1 << 22;
    static int highestFound[3] = {};
    int& from = highestFound[static_cast<int>(kind)];
    for (int number = from; number < from + kMadeBetweenSearches; ++number) {
        if (NameExists(kind, ExpectedName(kind, number, tag))) return from = number;
    }
    for (int number = from - 1; number >= 0; --number) {
        if (NameExists(kind, ExpectedName(kind, number, tag))) return number;
    }
    return -1;
}

}  // namespace named_object_names
