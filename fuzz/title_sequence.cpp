// The title's hidden input sequence over arbitrary input histories: the
// first two bytes give this frame's position in the ring, the rest fill the
// 300 entries (4 bytes each, missing ones 0). Both the key sequence and the
// pad sequence (with the default pad assignments) are tested.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/rt560e/screens/title/title.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t ring[kInputHistoryLength] = {};
    int32_t position = 0;
    if (size >= 2) {
        position = (data[0] | (data[1] << 8)) % (kInputHistoryLength + 2) - 1;  // -1 and 300 included
        data += 2;
        size -= 2;
    }
    std::memcpy(ring, data, size < sizeof ring ? size : sizeof ring);
    int32_t steps[kTitleSequenceSteps];
    gTitleKeySequence(steps);
    gTitleMatchSequence(stcInputHistory{ring, position}, steps);
    gTitlePadSequence(steps);
    gTitleMatchSequence(stcInputHistory{ring, position}, steps);
    return 0;
}
