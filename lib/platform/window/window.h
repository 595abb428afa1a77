#pragma once
// The game window on SDL2, shaped like the part of the Windows user interface
// that the engine uses: window classes with a window procedure, a message loop
// fed by SDL events translated into Windows message records, posted private
// messages, cursors, the input method switch, and message boxes.
//
// Window creation, the message loop and every call on a window's placement
// run on the thread that created the window (the engine's window thread); a
// placement, input-method or display call made on another thread is carried
// out there while the caller waits, as a cross-thread call on Windows is.
// Windows belong to one thread at a time; they go (hidden, no longer valid
// handles) when that thread ends. PostMessage and the message-box functions
// may be called from any thread.

#include <cstdint>

namespace platform::window {

struct NativeWindow;
struct NativeCursor;
struct NativeIcon;
struct InputContext;
using WindowHandle = NativeWindow*;
using CursorHandle = NativeCursor*;
using IconHandle = NativeIcon*;
using InstanceHandle = void*;

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct Message {
    WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time;  // tick count when the message was queued
};

struct Rect {
    int32_t left, top, right, bottom;
};

// Message numbers (the Windows values, which the engine's hooks test).
inline constexpr uint32_t kWmNull = 0x0000;
inline constexpr uint32_t kWmCreate = 0x0001;
inline constexpr uint32_t kWmDestroy = 0x0002;
inline constexpr uint32_t kWmMove = 0x0003;
inline constexpr uint32_t kWmSize = 0x0005;
inline constexpr uint32_t kWmActivate = 0x0006;
inline constexpr uint32_t kWmSetFocus = 0x0007;
inline constexpr uint32_t kWmKillFocus = 0x0008;
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmQuit = 0x0012;
inline constexpr uint32_t kWmActivateApp = 0x001C;
inline constexpr uint32_t kWmSetCursor = 0x0020;
inline constexpr uint32_t kWmGetMinMaxInfo = 0x0024;
inline constexpr uint32_t kWmDisplayChange = 0x007E;
inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmKeyUp = 0x0101;
inline constexpr uint32_t kWmChar = 0x0102;
inline constexpr uint32_t kWmSysKeyDown = 0x0104;
inline constexpr uint32_t kWmSysKeyUp = 0x0105;
inline constexpr uint32_t kWmMouseMove = 0x0200;
inline constexpr uint32_t kWmLButtonDown = 0x0201;
inline constexpr uint32_t kWmLButtonUp = 0x0202;
inline constexpr uint32_t kWmRButtonDown = 0x0204;
inline constexpr uint32_t kWmRButtonUp = 0x0205;
inline constexpr uint32_t kWmMButtonDown = 0x0207;
inline constexpr uint32_t kWmMButtonUp = 0x0208;
inline constexpr uint32_t kWmMouseWheel = 0x020A;
inline constexpr uint32_t kWmSizing = 0x0214;
inline constexpr uint32_t kWmUser = 0x0400;

// WM_SIZE wParam values.
inline constexpr uintptr_t kSizeRestored = 0;
inline constexpr uintptr_t kSizeMinimized = 1;
inline constexpr uintptr_t kSizeMaximized = 2;
// WM_ACTIVATE wParam values.
inline constexpr uintptr_t kWaInactive = 0;
inline constexpr uintptr_t kWaActive = 1;
// WM_SETCURSOR hit-test code (low 16 bits of lParam).
inline constexpr int32_t kHtClient = 1;
// Virtual key sent while the input method takes a key.
inline constexpr uintptr_t kVkProcessKey = 0xE5;

// Window styles.
inline constexpr uint32_t kWsPopup = 0x80000000u;
inline constexpr uint32_t kWsChild = 0x40000000u;
inline constexpr uint32_t kWsCaption = 0x00C00000u;
inline constexpr uint32_t kWsSysMenu = 0x00080000u;
inline constexpr uint32_t kWsThickFrame = 0x00040000u;
inline constexpr uint32_t kWsMinimizeBox = 0x00020000u;
inline constexpr uint32_t kWsMaximizeBox = 0x00010000u;
inline constexpr uint32_t kWsOverlappedWindow = 0x00CF0000u;
inline constexpr uint32_t kWsExAppWindow = 0x00040000u;
// Class styles.
inline constexpr uint32_t kCsVRedraw = 0x0001;
inline constexpr uint32_t kCsHRedraw = 0x0002;
inline constexpr uint32_t kCsOwnDc = 0x0020;
// ShowWindow commands.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;
inline constexpr int kSwMaximize = 3;
inline constexpr int kSwRestore = 9;

struct WindowClass {
    uint32_t style;
    WindowProc procedure;
    InstanceHandle instance;
    IconHandle icon;
    IconHandle smallIcon;
    CursorHandle cursor;  // null: none
    const char* className;
};

// The module handle of the program (a fixed non-null value).
InstanceHandle GetModuleHandle();

bool RegisterClass(const WindowClass& windowClass);
// Removes a class that RegisterClass entered, so that its name can be
// registered again (by a later start-up in the same process). False when no
// class of that name is registered. Windows made from the class keep their
// procedure.
bool UnregisterClass(const char* className, InstanceHandle instance);
// Creates a window of a registered class. The size is the outer size from
// AdjustWindowRect; windows here have no frame of their own, so it equals the
// client size. Null on failure.
WindowHandle CreateWindow(uint32_t exStyle, const char* className, const char* caption, uint32_t style,
                          int x, int y, int width, int height, WindowHandle parent, InstanceHandle instance);
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

// The calling thread's message loop. GetMessage waits for the next message
// (posted or from the window system) and returns false once it takes the
// quit message posted by PostQuitMessage. PeekMessage never waits.
bool GetMessage(Message* message);
bool PeekMessage(Message* message, bool remove);
bool TranslateMessage(const Message* message);
intptr_t DispatchMessage(const Message* message);
// Queues a message for the window's thread; callable from any thread.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int exitCode);
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

bool ShowWindow(WindowHandle window, int command);
bool SetForegroundWindow(WindowHandle window);
// The program's window that has the keyboard focus; null while none has it
// (another program's window is in front).
WindowHandle GetForegroundWindow();
WindowHandle SetFocus(WindowHandle window);
bool GetWindowRect(WindowHandle window, Rect* rect);
bool GetClientRect(WindowHandle window, Rect* rect);
bool AdjustWindowRect(Rect* rect, uint32_t style, bool menu);
bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
bool SetWindowText(WindowHandle window, const char* text);
// The SDL window behind a handle, for the graphics layer.
void* GetNativeWindow(WindowHandle window);
// Runs work on the thread whose windows pump SDL's events and waits for it;
// on the calling thread when that is the one, when no window is open or when
// that thread has ended. SDL's subsystems are started and stopped there,
// never beside its event pump. Answers what work answered.
bool RunOnVideoThread(bool (*work)(void* context), void* context);

// The client area as the window system shows it, read straight from the X
// server over a connection of its own: no lock of this layer, no call to the
// window thread and no allocation of the program's heaps, so that the crash
// handler can take it whatever state the program was left in. False when
// the window is gone, not shown or not on X11.
struct WindowImage {
    void* connection;
    void* image;
    int32_t width;
    int32_t height;
};
bool CaptureClientArea(WindowHandle window, WindowImage* image);
// `count` pixels of row `row` (0 is the top) from column `column`, as blue,
// green, red bytes; the caller keeps within the image.
void ReadWindowImageRow(const WindowImage& image, int32_t row, int32_t column, int32_t count, uint8_t* bgr);
void ReleaseWindowImage(WindowImage* image);

// Cursors and icons. The program carries no resources: a resource number
// loads the system arrow and the default icon.
inline constexpr int kIdcArrow = 32512;
inline constexpr int kIdiWinLogo = 32517;
CursorHandle LoadCursor(InstanceHandle instance, int resource);
IconHandle LoadIcon(InstanceHandle instance, int resource);
// Shows the cursor (null hides it) over the calling thread's windows and
// returns the previous one.
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCursor();

// Switches the display to a full-screen mode of that size; 0 on success.
int32_t ChangeDisplaySettings(int width, int height, int bitsPerPixel, bool fullScreen);

// Input method of a window: SDL text input on or off, the conversion mode
// kept as a value.
InputContext* ImmGetContext(WindowHandle window);
bool ImmReleaseContext(WindowHandle window, InputContext* context);
bool ImmGetOpenStatus(InputContext* context);
bool ImmSetOpenStatus(InputContext* context, bool open);
bool ImmGetConversionStatus(InputContext* context, uint32_t* conversion, uint32_t* sentence);
bool ImmSetConversionStatus(InputContext* context, uint32_t conversion, uint32_t sentence);

// Message boxes. Flags and results are the Windows values.
inline constexpr uint32_t kMbOk = 0x0;
inline constexpr uint32_t kMbOkCancel = 0x1;
inline constexpr uint32_t kMbIconError = 0x10;
inline constexpr uint32_t kMbIconInformation = 0x40;
inline constexpr uint32_t kMbTopmost = 0x40000;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// A handler shows the box and returns the button pressed, or -1 when it
// could not show it. Setting null restores the default: an SDL box when a
// display is present. A box that could not be shown (no display, SDL's box
// or the handler refused) is never taken as a yes: its text goes to standard
// error; a question (kMbOkCancel) answers kIdCancel; any other box answers
// kIdOk and writes "caption: text" (its first line) into the title of the
// owner window, or of every window when it has none, where it stays; an
// error box (kMbIconError) so written holds the caller 4 seconds first, as
// the box would have until answered. With the environment variable
// ZANT_MESSAGEBOX=stderr every box goes to standard error and returns kIdOk
// at once, for the runs that close the game without a person.
using MessageBoxHandler = int (*)(WindowHandle owner, const char* textUtf8, const char* captionUtf8,
                                  uint32_t flags);
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
int MessageBox(WindowHandle owner, const char* textUtf8, const char* captionUtf8, uint32_t flags);

// A hook of the calling thread's window activations (the kind kWhCbt; one a
// thread). A message box shown on that thread calls it once, with
// kHcbtActivate and the box's window as wParam, before the box is shown:
// GetWindowRect reads the box's rectangle and SetWindowPos moves it (its
// size stays). The box starts 400 x 150 in the middle of the primary screen
// (at 0, 0 without a display); a box written to standard error has none. A
// handler reads where the box was put with GetMessageBoxRect; the SDL box is
// placed over its owner by SDL itself. The hook answers 0.
inline constexpr int kWhCbt = 5;
inline constexpr int kHcbtActivate = 5;
struct NativeHook;
using HookHandle = NativeHook*;
using HookProc = intptr_t (*)(int code, uintptr_t wParam, intptr_t lParam);
// Thread id 0 is the calling thread, the only one offered; null for any
// other kind or thread.
HookHandle SetWindowsHookEx(int kind, HookProc procedure, InstanceHandle instance, uint32_t threadId);
bool UnhookWindowsHookEx(HookHandle hook);
// The rectangle of this thread's last message box, as its hook left it;
// false before the first box.
bool GetMessageBoxRect(Rect* rect);

}  // namespace platform::window
