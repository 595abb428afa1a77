/*
 * Turns calls into SDL input in two ways. Keyboard, focus and mouse calls fill in an SDL_Event and
 * push it onto SDL's queue, keeping no state between calls. Pad calls go through virtual joysticks
 * instead: attaching registers one with SDL and returns a handle, setters change the joystick
 * behind that handle, and SDL makes its own events from the changes. The table of attached pads is
 * shared under one mutex, and a handle works from a successful attach until its detach.
 */
#include "platform/input/injection.h"

#include <SDL.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/input/backend.h"
#include "platform/os/containers.h"

namespace platform::input {
namespace {

// The sdlId stays with the pad for as long as it is attached, while deviceIndex is only its place
// in SDL's list at attach time.
struct Attached {
    int deviceIndex;
    SDL_JoystickID sdlId;
    SDL_Joystick* joystick;
};

// The buttons and axes of a virtual game controller, by SDL's numbers.
constexpr const char* kControllerLayout =
    "a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,leftshoulder:b9,"
    "rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,"
    "lefttrigger:a4,righttrigger:a5,";

// Guards g_pads and g_nextHandle. The pad functions hold it across their SDL calls too, so a
// joystick cannot be closed while another thread sets it.
std::mutex g_lock;
platform::Map<int32_t, Attached> g_pads;
// Counts up and is not wound back on detach, so a stale handle finds no pad instead of a newer
// one.
int32_t g_nextHandle = 1;

// Gives 0, SDL's number for no window, when there is no native window; the event is still pushed
// then.
Uint32 WindowId(platform::window::WindowHandle window) {
    auto* sdl = static_cast<SDL_Window*>(platform::window::GetNativeWindow(window));
    return sdl ? SDL_GetWindowID(sdl) : 0;
}

// SDL_PushEvent gives 1 when queued, 0 when an event filter drops it and a negative number on
// error; the last two both become false.
bool Push(SDL_Event& event) { return SDL_PushEvent(&event) == 1; }

// Call with g_lock held, and use the pointer only while holding it: DetachVirtualPad closes the
// joystick.
SDL_Joystick* JoystickOf(int32_t pad) {
    const auto found = g_pads.find(pad);
    return found == g_pads.end() ? nullptr : found->second.joystick;
}

}  // namespace

bool InjectKey(platform::window::WindowHandle window, uint8_t directInputKey, bool down) {
    const int scancode = ScancodeFromDirectInputKey(directInputKey);
    if (scancode == 0) return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    // The modifiers are fixed: Num Lock reads as on, and a Shift or Ctrl injected earlier does not
    // show here.
    event.key.keysym.mod = KMOD_NUM;
    return Push(event);
}

bool InjectFocus(platform::window::WindowHandle window, bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId(window);
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return Push(event);
}

bool InjectMouseMotion(platform::window::WindowHandle window, int32_t dx, int32_t dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId(window);
    // Only the relative motion is filled in; the absolute x and y stay 0.
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return Push(event);
}

bool InjectMouseButton(platform::window::WindowHandle window, int button, bool down) {
    // SDL numbers the middle button 2 and the right one 3, so the index cannot be used directly:
    // button 1 becomes 3.
    static const Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (button < 0 || button > 2) return false;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId(window);
    event.button.button = kButtons[button];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    return Push(event);
}

bool InjectMouseWheel(platform::window::WindowHandle window, int32_t notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = WindowId(window);
    event.wheel.y = notches;
    event.wheel.preciseY = static_cast<float>(notches);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return Push(event);
}

int32_t AttachVirtualPad(const VirtualPad& pad) {
    std::lock_guard<std::mutex> guard(g_lock);
    // SDL counts these starts. A pad keeps one count while attached, given back on the failure
    // path below or in DetachVirtualPad.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return -1;
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = static_cast<Uint16>(pad.gameController ? SDL_JOYSTICK_TYPE_GAMECONTROLLER
                                                              : SDL_JOYSTICK_TYPE_UNKNOWN);
    description.naxes = static_cast<Uint16>(pad.gameController ? int{SDL_CONTROLLER_AXIS_MAX} : pad.axes);
    // Direction pad right is SDL's button 14, so the count is 15, matching b0 to b14 in
    // kControllerLayout.
    description.nbuttons =
        static_cast<Uint16>(pad.gameController ? int{SDL_CONTROLLER_BUTTON_DPAD_RIGHT} + 1 : pad.buttons);
    description.nhats = pad.gameController ? 0 : pad.hats;
    description.vendor_id = pad.vendor;
    description.product_id = pad.product;
    description.name = pad.name;
    const int deviceIndex = SDL_JoystickAttachVirtualEx(&description);
    if (deviceIndex >= 0 && pad.gameController) {
        // SDL may take the layout of a pad it knows by the name (one with
        // "Xbox" in it, say); the virtual pad's own layout is made binding.
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
        // A mapping reads GUID, name, then bindings. It is added before the joystick is opened,
        // and a null name becomes an empty field.
        const String mapping = String(guid) + "," + (pad.name ? pad.name : "") + "," + kControllerLayout;
        SDL_GameControllerAddMapping(mapping.c_str());
    }
    SDL_Joystick* joystick = deviceIndex >= 0 ? SDL_JoystickOpen(deviceIndex) : nullptr;
    if (!joystick) {
        // The device may be attached and yet fail to open; it is removed so that no pad without a
        // handle stays behind.
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        return -1;
    }
    if (pad.gameController) {
        // Triggers rest fully out, as real ones do.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    const int32_t handle = g_nextHandle++;
    g_pads[handle] = Attached{deviceIndex, SDL_JoystickInstanceID(joystick), joystick};
    return handle;
}

bool SetVirtualPadAxis(int32_t pad, int axis, int16_t value) {
    std::lock_guard<std::mutex> guard(g_lock);
    SDL_Joystick* joystick = JoystickOf(pad);
    return joystick && SDL_JoystickSetVirtualAxis(joystick, axis, value) == 0;
}

bool SetVirtualPadButton(int32_t pad, int button, bool down) {
    std::lock_guard<std::mutex> guard(g_lock);
    SDL_Joystick* joystick = JoystickOf(pad);
    // For a game controller the SDL button number works unchanged, since the layout binds each
    // button to the joystick button of the same number.
    return joystick && SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool SetVirtualPadHat(int32_t pad, int hat, uint8_t value) {
    std::lock_guard<std::mutex> guard(g_lock);
    SDL_Joystick* joystick = JoystickOf(pad);
    return joystick && SDL_JoystickSetVirtualHat(joystick, hat, value) == 0;
}

bool DetachVirtualPad(int32_t pad) {
    std::lock_guard<std::mutex> guard(g_lock);
    const auto found = g_pads.find(pad);
    if (found == g_pads.end()) return false;
    // Copied out first, because erasing the entry ends the life of what found points to.
    const SDL_JoystickID sdlId = found->second.sdlId;
    SDL_JoystickClose(found->second.joystick);
    g_pads.erase(found);
    // The device index moves as other pads come and go; find it by id.
    bool detached = false;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == sdlId) {
            detached = SDL_JoystickDetachVirtual(index) == 0;
            break;
        }
    }
    // Comes after the search, which needs the joystick subsystem running; this may be the last
    // count.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    // False here can also mean that SDL no longer listed the pad; the handle is gone either way.
    return detached;
}

}  // namespace platform::input
