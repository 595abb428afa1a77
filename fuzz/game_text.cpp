// Game-string files from outside bytes: bound to the text list, then every
// id the file names and a few it does not are looked up, and each text
// handed out is read to its terminator, from a buffer of exactly the file's
// size, so a text that leaves the file is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/byte_order.h"
#include "game/rt560e/records/database/basedatabase.h"

namespace {

volatile size_t g_Sink = 0;

void Look(clsStringList* list, uint32_t id) {
    const char* text = list->mGetEntry(id);
    if (text != nullptr) g_Sink = g_Sink + std::strlen(text);
    g_Sink = g_Sink + list->mGetAttribute(id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* buffer = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (buffer == nullptr) return 0;
    if (size != 0) std::memcpy(buffer, data, size);
    clsStringList list;
    list.mBind(buffer, size);
    for (uint32_t i = 0; i < list.mCount; ++i) {
        Look(&list, Zant::Core::ReadU32(list.mEntries + i * kGameTextEntrySize));
    }
    for (uint32_t id : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) Look(&list, id);
    list.mRelease();
    std::free(buffer);
    return 0;
}
