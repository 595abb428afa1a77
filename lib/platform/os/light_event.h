#pragma once
// Inside the OS layer: numbered events (CreateNumberedEvent) that live in an
// arena of their own instead of the handle table. Making, signalling and
// closing one takes a few atomic steps; its name is kept as its parts and
// formed only when a creation under a name looks for it. Not for engine code.

#include <cstdint>

#include "platform/os/handle.h"
#include "platform/os/sync.h"

namespace platform::os {

// Whether the handle names a numbered event (whether or not it is open).
bool IsLightHandle(Handle handle);

// Whether a prefix is short enough for the arena (7 characters).
bool FitsLightEventPrefix(const char* prefix);
// Null (last error kErrorNotEnoughMemory) when the arena cannot grow.
Handle CreateLightEvent(bool manualReset, bool initiallySignalled, const char* prefix, uint32_t number,
                        const char* tag, EventWord* word);
// False (last error kErrorInvalidHandle) for a handle that is not open.
bool SetLightEvent(Handle event, bool signalled);
uint32_t WaitLightEvent(Handle event, uint32_t timeoutMs);
bool CloseLightEvent(Handle event);

// The open numbered event whose name is `name`, opened once more (it stays
// until that handle is closed too); null when there is none.
Handle OpenLightEventByName(const char* name);

// Prints "<prefix><number>_<tag>" into `name`, cut to 255 characters.
void FormatNumberedName(char (&name)[256], const char* prefix, uint32_t number, const char* tag);

// The handle table's side: whether an event made under a name of its own
// lives now (then a numbered event must be made under its printed name, so
// that the two can meet), and the count of those events.
bool StringNamedEventsLive();
void CountStringNamedEvent(int change);

// For the kernel-object creations: takes one of the failures that
// DebugFailObjectCreations asked for; true when this creation must fail.
bool TakeFailingCreation();

// A numbered event that cannot be a light one: under its printed name while
// an event made under a name of its own is alive or when the prefix does not
// fit the arena, or the failure a test asked for. True when it dealt with
// the creation (*made is the handle, null on the failure).
bool CreateOutsideTheArena(bool manualReset, bool initiallySignalled, const char* prefix, uint32_t number,
                           const char* tag, Handle* made);

}  // namespace platform::os
