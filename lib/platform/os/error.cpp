/*
 * Finds the fixed English text of an error number by searching a small constant table.
 */
#include "platform/os/error.h"

#include "platform/os/handle.h"

namespace platform::os {

namespace {

struct ErrorMessage {
    uint32_t error;
    const char* text;
};

constexpr ErrorMessage kMessages[] = {
    {kErrorSuccess, "The operation succeeded."},
    {kErrorInvalidHandle, "The handle is not valid."},
    {kErrorNotEnoughMemory, "There is not enough memory to complete the operation."},
    {kErrorAlreadyExists, "The object already exists."},
    {kErrorNotOwner, "The caller does not own the mutex."},
    {kErrorTooManyPosts, "The semaphore cannot be posted past its maximum count."},
};

}  // namespace

// The texts are string literals, so the result stays valid and must not be freed.
const char* FormatSystemMessage(uint32_t error) {
    for (const ErrorMessage& message : kMessages) {
        if (message.error == error) return message.text;
    }
    // Reached, for example, by kErrorFileNotFound, which file.cpp sets but the table lacks.
    return nullptr;
}

}  // namespace platform::os
