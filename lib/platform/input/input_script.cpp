#include "platform/input/input_script.h"

#include <SDL.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/gpu/frame_gate.h"
#include "platform/input/backend.h"
#include "platform/input/injection.h"
#include "platform/os/containers.h"

namespace platform::input {
namespace {

constexpr const char* kScriptSwitch = "ZANT_INPUT_SCRIPT";
constexpr const char* kCaptureSwitch = "ZANT_CAPTURE_DIR";
constexpr const char* kDrawAllSwitch = "ZANT_DRAW_ALL_FRAMES";
// The frames drawn before each capture: a picture may read the frame
// before it (an effect over last frame's target), which reads its own.
constexpr int32_t kCaptureLeadFrames = 2;
// A wait not met in this many passes (ten minutes of the game's time, far
// beyond any load) will not be: the script stops, so that a run that went
// astray ends at once instead of spinning until a time limit.
constexpr int64_t kGiveUpPasses = 36000;
constexpr int32_t kDefaultHold = 4;
constexpr int64_t kFrameMicroseconds = 16667;
constexpr int64_t kWaitMicroseconds = 1000000000;
// The largest script read: far above any run's, small enough to hold.
constexpr long kMaxScriptBytes = 1 << 20;

// A key (DirectInput number) or a pad button (SDL game-controller number).
struct Control {
    bool pad = false;
    uint8_t key = 0;
    int32_t button = -1;
};

enum class LineKind { kPress, kDown, kUp, kMark, kCapture, kWait };

struct Line {
    LineKind kind;
    int32_t frame;   // after the last wait
    int32_t hold;    // kPress
    Control control;
    String text;     // kMark's and kCapture's label, kWait's event
    int32_t number;  // the file's line, for the log
};

struct Release {
    Control control;
    int64_t pass;
};

// The notings of a text the script waits for, by their place in the order
// of all notings (oldest first); at most kMaxNotings are kept.
struct Notings {
    Deque<uint64_t> at;
};
constexpr size_t kMaxNotings = 4096;

struct Script {
    Vector<Line> lines;
    uint32_t seed = 1;
    bool usesPad = false;
    bool unpaced = false;
    Set<String> captureFiles;
};

std::mutex g_Lock;
bool g_EnvironmentRead = false;
bool g_Active = false;
Script g_Script;
Map<String, Notings> g_Waits;  // under g_Lock: the texts the script waits for
uint64_t g_NotingCount = 0;    // notings of watched texts so far
uint64_t g_LastMet = 0;        // the noting that met the last wait (0: none yet)
size_t g_Next = 0;
Vector<Release> g_Releases;
int64_t g_Pass = -1;
int64_t g_SegmentStart = 0;
int64_t g_WaitingSince = -1;  // the pass the script came to a wait not met yet, or -1
int64_t g_CountedBefore = 0;  // the frames counted in the segments before the last wait
int32_t g_WaitsMet = 0;
bool g_Started = false;
bool g_DoneShown = false;
int32_t g_Pad = -1;
String g_CaptureFolder;     // empty: captures are only written to the log
bool g_DrawCapturesOnly = false;
bool g_GateShut = false;    // this script shut the frame gate

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string_view NextWord(std::string_view& s) {
    s = Trim(s);
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    const std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

bool ParseNumber(std::string_view word, int64_t low, int64_t high, int64_t* value) {
    int64_t v = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (error != std::errc() || end != word.data() + word.size() || v < low || v > high) return false;
    *value = v;
    return true;
}

bool ParseControl(std::string_view name, Control* control) {
    const String text(name);
    if (name.substr(0, 4) == "pad.") {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(text.c_str() + 4);
        if (button == SDL_CONTROLLER_BUTTON_INVALID) return false;
        control->pad = true;
        control->button = button;
        return true;
    }
    const SDL_Scancode scancode = SDL_GetScancodeFromName(text.c_str());
    const uint8_t key = scancode == SDL_SCANCODE_UNKNOWN ? 0 : DirectInputKeyFromScancode(scancode);
    if (key == 0) return false;
    control->key = key;
    return true;
}

// A label names its picture's file in the capture folder: nothing in it
// may lead out of the folder or need quoting in a shell.
bool CaptureLabelAllowed(std::string_view label) {
    for (const char c : label) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                             c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

// The label's file: its spaces are underscores.
String CaptureFileName(std::string_view label) {
    String name(label);
    for (char& c : name) {
        if (c == ' ' || c == '\t') c = '_';
    }
    return name + ".ppm";
}

// One line into the script; false with the reason.
bool ParseLine(std::string_view line, int32_t number, Script& script, int32_t& lastFrame, String& error) {
    const size_t comment = line.find('#');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    line = Trim(line);
    if (line.empty()) return true;
    std::string_view rest = line;
    const std::string_view first = NextWord(rest);
    if (first == "seed") {
        int64_t seed = 0;
        if (!ParseNumber(Trim(rest), 0, UINT32_MAX, &seed)) {
            error = "the seed is not a number from 0 to 4294967295";
            return false;
        }
        script.seed = static_cast<uint32_t>(seed);
        return true;
    }
    if (first == "unpaced") {
        if (!Trim(rest).empty()) {
            error = "words after unpaced";
            return false;
        }
        script.unpaced = true;
        return true;
    }
    if (first == "wait") {
        const std::string_view text = Trim(rest);
        if (text.empty()) {
            error = "a wait names no event";
            return false;
        }
        script.lines.push_back(Line{LineKind::kWait, 0, 0, Control{}, String(text), number});
        lastFrame = 0;
        return true;
    }
    int64_t frame = 0;
    if (!ParseNumber(first, 0, INT32_MAX, &frame)) {
        error = "a line starts with a frame number, seed or wait";
        return false;
    }
    if (frame < lastFrame) {
        error = "the frame goes back from " + ToString(lastFrame) + " without a wait between";
        return false;
    }
    lastFrame = static_cast<int32_t>(frame);
    const std::string_view verb = NextWord(rest);
    Line parsed{LineKind::kPress, static_cast<int32_t>(frame), kDefaultHold, Control{}, String(), number};
    if (verb == "mark") {
        const std::string_view label = Trim(rest);
        if (label.empty()) {
            error = "a mark has no label";
            return false;
        }
        parsed.kind = LineKind::kMark;
        parsed.text = String(label);
        script.lines.push_back(std::move(parsed));
        return true;
    }
    if (verb == "capture") {
        const std::string_view label = Trim(rest);
        if (label.empty()) {
            error = "a capture has no label";
            return false;
        }
        if (!CaptureLabelAllowed(label)) {
            error = "a capture's label holds only letters, digits, spaces, '-' and '_'";
            return false;
        }
        if (!script.captureFiles.insert(CaptureFileName(label)).second) {
            error = "the capture \"" + String(label) + "\" names the file of an earlier one";
            return false;
        }
        parsed.kind = LineKind::kCapture;
        parsed.text = String(label);
        script.lines.push_back(std::move(parsed));
        return true;
    }
    if (verb == "press") {
        parsed.kind = LineKind::kPress;
    } else if (verb == "down") {
        parsed.kind = LineKind::kDown;
    } else if (verb == "up") {
        parsed.kind = LineKind::kUp;
    } else {
        error = "unknown event \"" + String(verb) + "\" (press, down, up, mark, capture)";
        return false;
    }
    const std::string_view name = NextWord(rest);
    if (name.empty() || !ParseControl(name, &parsed.control)) {
        error = "\"" + String(name) + "\" is neither a key name nor pad.<button>";
        return false;
    }
    const std::string_view hold = NextWord(rest);
    if (!hold.empty()) {
        int64_t frames = 0;
        if (parsed.kind != LineKind::kPress || !ParseNumber(hold, 1, INT32_MAX, &frames)) {
            error = "only a press takes a hold, of 1 frame or more";
            return false;
        }
        parsed.hold = static_cast<int32_t>(frames);
    }
    if (!Trim(rest).empty()) {
        error = "words after the event";
        return false;
    }
    script.usesPad |= parsed.control.pad;
    script.lines.push_back(std::move(parsed));
    return true;
}

bool Parse(std::string_view text, Script& script, String& error, int32_t& errorLine) {
    int32_t number = 0;
    int32_t lastFrame = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!ParseLine(line, number, script, lastFrame, error)) {
            errorLine = number;
            return false;
        }
    }
    return true;
}

// Under g_Lock: the script in force from now on.
void Install(Script&& script) {
    if (g_Pad >= 0) DetachVirtualPad(g_Pad);
    g_Pad = -1;
    g_Script = std::move(script);
    g_Waits.clear();
    g_NotingCount = 0;
    g_LastMet = 0;
    for (const Line& line : g_Script.lines) {
        if (line.kind == LineKind::kWait) g_Waits[line.text];
    }
    g_Next = 0;
    g_Releases.clear();
    g_Pass = -1;
    g_SegmentStart = 0;
    g_WaitingSince = -1;
    g_CountedBefore = 0;
    g_WaitsMet = 0;
    g_Started = false;
    g_DoneShown = false;
    g_Active = true;
    if (g_GateShut) platform::gpu::SetFramesDrawn(true);
    g_GateShut = false;
    const char* folder = std::getenv(kCaptureSwitch);
    g_CaptureFolder = folder ? String(folder) : String();
    while (g_CaptureFolder.size() > 1 && g_CaptureFolder.back() == '/') g_CaptureFolder.pop_back();
    const char* drawAll = std::getenv(kDrawAllSwitch);
    g_DrawCapturesOnly = !g_CaptureFolder.empty() && !(drawAll && *drawAll != '\0' && *drawAll != '0');
}

bool ReadFile(const char* path, String& text, String& error) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (text.size() > static_cast<size_t>(kMaxScriptBytes)) {
            std::fclose(file);
            error = "larger than 1 MiB";
            return false;
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) error = "read error";
    return !failed;
}

// Under g_Lock.
void ReadEnvironment() {
    if (g_EnvironmentRead) return;
    g_EnvironmentRead = true;
    const char* path = std::getenv(kScriptSwitch);
    if (path == nullptr || *path == '\0') return;
    String text;
    String error;
    if (!ReadFile(path, text, error)) {
        std::fprintf(stderr, "input script: %s: %s; no script runs\n", path, error.c_str());
        return;
    }
    Script script;
    int32_t line = 0;
    if (!Parse(text, script, error, line)) {
        std::fprintf(stderr, "input script: %s:%d: %s; no script runs\n", path, line, error.c_str());
        return;
    }
    Install(std::move(script));
}

// Under g_Lock: the frames counted since the last wait. The count stops
// where the script comes to a wait not met yet: however many passes a load
// takes, the script's clocks read the same all through it.
int64_t CountedFrames() {
    const int64_t last = g_WaitingSince >= 0 ? g_WaitingSince : g_Pass;
    return last < g_SegmentStart ? 0 : last - g_SegmentStart;
}

// Under g_Lock, on the pass of a capture line: its picture is asked of
// this pass's present, and the line goes to the log.
void Capture(const Line& line) {
    if (!g_CaptureFolder.empty()) {
        const String path = g_CaptureFolder + "/" + CaptureFileName(line.text);
        if (!platform::gpu::CapturePresent(path.c_str())) {
            std::fprintf(stderr, "input script: the capture %s cannot be kept at %s\n", line.text.c_str(),
                         path.c_str());
        }
    }
    std::fprintf(stderr, "input script: capture %s (pass %lld)\n", line.text.c_str(), static_cast<long long>(g_Pass));
}

// Under g_Lock: the script ends at a wait that is not met; the keys held
// are let go on the passes their presses give.
void Stop(const Line& wait) {
    std::fprintf(stderr, "input script: stopped: the wait for \"%s\" (line %d) was not met in %lld passes (pass %lld)\n",
                 wait.text.c_str(), wait.number, static_cast<long long>(kGiveUpPasses), static_cast<long long>(g_Pass));
    g_Next = g_Script.lines.size();
    g_DoneShown = true;
}

// Under g_Lock: a capture comes within the lead frames after this pass,
// before the next wait (whose pass cannot be known).
bool CaptureComing() {
    const int64_t frame = g_Pass - g_SegmentStart;
    for (size_t i = g_Next; i < g_Script.lines.size(); ++i) {
        const Line& line = g_Script.lines[i];
        if (line.kind == LineKind::kWait || line.frame - frame > kCaptureLeadFrames) return false;
        if (line.kind == LineKind::kCapture) return true;
    }
    return false;
}

void Send(platform::window::WindowHandle window, const Control& control, bool down) {
    if (control.pad) {
        SetVirtualPadButton(g_Pad, control.button, down);
    } else {
        InjectKey(window, control.key, down);
    }
}

}  // namespace

bool InputScriptActive() {
    std::lock_guard<std::mutex> guard(g_Lock);
    ReadEnvironment();
    return g_Active;
}

uint32_t InputScriptSeed() {
    std::lock_guard<std::mutex> guard(g_Lock);
    ReadEnvironment();
    return g_Active ? g_Script.seed : 1;
}

void StepInputScript(platform::window::WindowHandle window) {
    std::unique_lock<std::mutex> guard(g_Lock);
    ReadEnvironment();
    if (!g_Active) return;
    ++g_Pass;
    if (!g_Started) {
        g_Started = true;
        g_SegmentStart = g_Pass;
        InjectFocus(window, true);
        if (g_Script.usesPad) {
            g_Pad = AttachVirtualPad(VirtualPad{0x045E, 0x028E, "Input script pad", true, 0, 0, 0});
            if (g_Pad < 0) std::fprintf(stderr, "input script: the virtual pad could not be plugged in\n");
        }
    }
    for (size_t i = 0; i < g_Releases.size();) {
        if (g_Releases[i].pass <= g_Pass) {
            Send(window, g_Releases[i].control, false);
            g_Releases.erase(g_Releases.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    bool captured = false;
    while (g_Next < g_Script.lines.size()) {
        const Line& line = g_Script.lines[g_Next];
        if (line.kind == LineKind::kWait) {
            // Notings from before the last wait's event are spent: the
            // game's events follow one another as the script's waits do.
            Deque<uint64_t>& at = g_Waits[line.text].at;
            while (!at.empty() && at.front() <= g_LastMet) at.pop_front();
            if (at.empty()) {
                if (g_WaitingSince < 0) g_WaitingSince = g_Pass;
                if (g_Pass - g_WaitingSince >= kGiveUpPasses) Stop(line);
                break;
            }
            g_LastMet = at.front();
            at.pop_front();
            ++g_WaitsMet;
            std::fprintf(stderr, "input script: wait %s met (pass %lld)\n", line.text.c_str(), static_cast<long long>(g_Pass));
            g_CountedBefore += CountedFrames();
            g_SegmentStart = g_Pass;
            g_WaitingSince = -1;
            ++g_Next;
            continue;
        }
        if (line.frame > g_Pass - g_SegmentStart) break;
        switch (line.kind) {
            case LineKind::kPress:
                Send(window, line.control, true);
                g_Releases.push_back(Release{line.control, g_Pass + line.hold});
                break;
            case LineKind::kDown: Send(window, line.control, true); break;
            case LineKind::kUp: Send(window, line.control, false); break;
            case LineKind::kMark:
                std::fprintf(stderr, "input script: mark %s (pass %lld)\n", line.text.c_str(),
                             static_cast<long long>(g_Pass));
                break;
            case LineKind::kCapture:
                Capture(line);
                captured = true;
                break;
            case LineKind::kWait: break;
        }
        ++g_Next;
    }
    if (g_DrawCapturesOnly) {
        platform::gpu::SetFramesDrawn(captured || CaptureComing());
        g_GateShut = true;
    }
    if (g_Next == g_Script.lines.size() && g_Releases.empty() && !g_DoneShown) {
        g_DoneShown = true;
        std::fprintf(stderr, "input script: done (pass %lld)\n", static_cast<long long>(g_Pass));
    }
}

void NoteInputScriptEvent(const char* text) {
    if (text == nullptr) return;
    std::lock_guard<std::mutex> guard(g_Lock);
    ReadEnvironment();
    if (!g_Active) return;
    const auto found = g_Waits.find(String(text));
    if (found == g_Waits.end()) return;
    Deque<uint64_t>& at = found->second.at;
    if (at.size() >= kMaxNotings) at.pop_front();
    at.push_back(++g_NotingCount);
}

bool InputScriptUnpaced() {
    std::lock_guard<std::mutex> guard(g_Lock);
    ReadEnvironment();
    return g_Active && g_Script.unpaced && !g_DoneShown;
}

int64_t InputScriptFrameClock() {
    std::lock_guard<std::mutex> guard(g_Lock);
    return (g_CountedBefore + CountedFrames()) * kFrameMicroseconds;
}

int64_t InputScriptClock() {
    std::lock_guard<std::mutex> guard(g_Lock);
    return g_WaitsMet * kWaitMicroseconds + CountedFrames() * kFrameMicroseconds;
}

bool LoadInputScript(const std::string& text, std::string* error) {
    std::lock_guard<std::mutex> guard(g_Lock);
    g_EnvironmentRead = true;
    Script script;
    String reason;
    int32_t line = 0;
    const bool parsed = Parse(text, script, reason, line);
    if (!parsed && error != nullptr) *error = "line " + std::to_string(line) + ": " + std::string(reason);
    Install(parsed ? std::move(script) : Script{});
    g_Active = parsed && !text.empty();
    if (!g_Active) g_DrawCapturesOnly = false;
    return parsed;
}

}  // namespace platform::input
