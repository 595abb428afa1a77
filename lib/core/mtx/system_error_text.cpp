// Kept apart from the math so that using the math does not bring in the
// engine text and its heap.
#include "core/mtx/mathutl.h"

#include "core/string.h"
#include "platform/os/error.h"
#include "platform/os/handle.h"

namespace Zant::Core {

void GetSystemErrorText(CString& out, uint32_t messageId) {
    uint32_t error = messageId != 0 ? messageId : platform::os::GetLastError();
    out = platform::os::FormatSystemMessage(error);
}

}  // namespace Zant::Core
