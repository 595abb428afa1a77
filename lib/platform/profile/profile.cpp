#include "platform/profile/profile.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/checked_allocator.h"
#include "platform/os/file.h"
#include "platform/os/handle.h"

namespace platform::profile {
namespace {

using os::CheckedString;
using os::CheckedVector;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view WithoutMark(std::string_view text) {
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());
    return text;
}

// Lines end at LF; a CR before it belongs to the ending.
CheckedVector<std::string_view> SplitLines(std::string_view text) {
    CheckedVector<std::string_view> lines;
    lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(x) == Lower(y);
           });
}

// The name of a "[name]" line; nothing for other lines.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// One line of a file as the lookups see it: a "[name]" header, a
// "key=value" pair (name and value trimmed, the value unquoted) or anything
// else.
struct ProfileLine {
    enum class Kind : uint8_t { kSection, kPair, kOther };
    Kind kind;
    std::string_view name;
    std::string_view value;
};

// A file as last read: its bytes, split once, and the stamp that tells
// whether the file still holds them.
struct CachedProfile {
    CheckedString path;  // as the caller wrote it
    os::FileStamp stamp;
    CheckedString text;
    CheckedVector<ProfileLine> lines;
    uint64_t lastUse;
};

CheckedVector<ProfileLine> ParseLines(std::string_view text) {
    const CheckedVector<std::string_view> lines = SplitLines(WithoutMark(text));
    CheckedVector<ProfileLine> parsed;
    parsed.reserve(lines.size());
    for (std::string_view line : lines) {
        if (const auto name = SectionOf(line)) {
            parsed.push_back(ProfileLine{ProfileLine::Kind::kSection, *name, {}});
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            parsed.push_back(ProfileLine{ProfileLine::Kind::kOther, {}, {}});
            continue;
        }
        parsed.push_back(ProfileLine{ProfileLine::Kind::kPair, Trim(line.substr(0, equals)),
                                     Unquote(Trim(line.substr(equals + 1)))});
    }
    return parsed;
}

enum class ReadOutcome { kRead, kMissing, kFailed };

// Every call sees the file as it is on disk, as the Windows calls do, but the
// bytes are read and split again only when the file's stamp says it may have
// changed: the configuration's readers look up one key per call, and reading
// the whole file for each cost far more than the lookups. A few files are
// kept, the least recently used given up first.
class ProfileCache {
public:
    // The file's lines, or null with the outcome. Call with the lock held; the
    // lines stay valid until the next call.
    const CachedProfile* acquire(const char* path, ReadOutcome* outcome) {
        *outcome = ReadOutcome::kFailed;
        if (path == nullptr || path[0] == '\0') return nullptr;
        CachedProfile* entry = find(path);
        os::FileStamp stamp{};
        if (!os::GetFileStamp(path, &stamp)) {
            const uint32_t error = os::GetLastError();
            drop(entry);
            *outcome = error == os::kErrorFileNotFound || error == os::kErrorPathNotFound ? ReadOutcome::kMissing
                                                                                         : ReadOutcome::kFailed;
            return nullptr;
        }
        // A folder cannot be opened as a file: it fails as the read would.
        if (stamp.isDirectory) {
            drop(entry);
            return nullptr;
        }
        // The stamp taken when the bytes were read must rule out a later
        // change that left it as it was. Lines kept on the strength of a
        // recent change time are read once more when it has settled, so that
        // even a file replaced within one clock tick by one of the same inode
        // number and size is not taken for the old one for long.
        if (entry != nullptr && entry->stamp.laterChangesShow && os::SameFileState(stamp, entry->stamp) &&
            (entry->stamp.settled || !stamp.settled)) {
            entry->lastUse = ++mUses;
            *outcome = ReadOutcome::kRead;
            return entry;
        }
        if (entry == nullptr) entry = slot(path);
        *outcome = read(path, entry);
        if (*outcome != ReadOutcome::kRead) {
            drop(entry);
            return nullptr;
        }
        entry->lastUse = ++mUses;
        *outcome = ReadOutcome::kRead;
        return entry;
    }

    // A file written through this layer is read again at its next lookup.
    void forget(const char* path) { drop(find(path)); }

    std::mutex& lock() { return mLock; }

private:
    static constexpr size_t kKeptFiles = 4;

    CachedProfile* find(const char* path) {
        if (path == nullptr) return nullptr;
        for (CachedProfile& entry : mEntries) {
            if (entry.lastUse != 0 && entry.path == path) return &entry;
        }
        return nullptr;
    }

    CachedProfile* slot(const char* path) {
        CachedProfile* oldest = &mEntries[0];
        for (CachedProfile& entry : mEntries) {
            if (entry.lastUse < oldest->lastUse) oldest = &entry;
        }
        oldest->path = path;
        oldest->lastUse = 0;
        return oldest;
    }

    // Gives the memory back too: a large file's bytes are not kept.
    static void drop(CachedProfile* entry) {
        if (entry == nullptr) return;
        entry->lastUse = 0;
        entry->path = CheckedString();
        entry->text = CheckedString();
        entry->lines = CheckedVector<ProfileLine>();
    }

    // The stamp is taken before the bytes are read, so a change while they
    // are read leaves the next stamp different and the file is read again.
    static ReadOutcome read(const char* path, CachedProfile* entry) {
        entry->text.clear();
        entry->lines.clear();
        os::File* file = os::OpenFile(path, os::FileAccess::kRead, os::FileDisposition::kOpenExisting);
        if (file == nullptr) {
            // Gone since its stamp was read.
            const uint32_t error = os::GetLastError();
            return error == os::kErrorFileNotFound || error == os::kErrorPathNotFound ? ReadOutcome::kMissing
                                                                                       : ReadOutcome::kFailed;
        }
        // Whatever its size: only the memory at hand bounds it.
        bool ok = os::GetFileStamp(file, &entry->stamp) && entry->stamp.size <= SIZE_MAX / 2;
        try {
            if (ok) {
                entry->text.resize(static_cast<size_t>(entry->stamp.size));
                size_t got = 0;
                ok = os::ReadFile(file, entry->text.data(), entry->text.size(), &got);
                entry->text.resize(ok ? got : 0);
            }
            if (ok) entry->lines = ParseLines(entry->text);
        } catch (const std::bad_alloc&) {
            os::CloseFile(file);
            entry->text = CheckedString();
            entry->lines = CheckedVector<ProfileLine>();
            os::SetLastError(os::kErrorNotEnoughMemory);
            return ReadOutcome::kFailed;
        }
        os::CloseFile(file);
        if (!ok) return ReadOutcome::kFailed;
        return ReadOutcome::kRead;
    }

    std::mutex mLock;
    CachedProfile mEntries[kKeptFiles];
    uint64_t mUses = 0;
};

ProfileCache g_cache;

std::optional<CheckedString> FindValue(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr) return std::nullopt;
    std::lock_guard<std::mutex> guard(g_cache.lock());
    ReadOutcome outcome;
    const CachedProfile* profile = g_cache.acquire(path, &outcome);
    if (profile == nullptr) return std::nullopt;
    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = Trim(key);
    bool inSection = false;
    for (const ProfileLine& line : profile->lines) {
        if (line.kind == ProfileLine::Kind::kSection) {
            // Only the first section of the name counts.
            if (inSection) return std::nullopt;
            inSection = SameName(line.name, wantedSection);
            continue;
        }
        if (inSection && line.kind == ProfileLine::Kind::kPair && SameName(line.name, wantedKey)) {
            return CheckedString(line.value);
        }
    }
    return std::nullopt;
}

uint32_t CopyOut(std::string_view text, char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    // The copy ends at an embedded NUL, as the text the caller reads does.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    const size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<uint32_t>(count);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int32_t ParseInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t value = 0;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        for (i += 2; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
            value = value * 16u + static_cast<uint32_t>(HexDigit(text[i]));
        }
    } else {
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            value = value * 10u + static_cast<uint32_t>(text[i] - '0');
        }
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

// The lines of a section text, separated by CR LF or LF.
CheckedVector<CheckedString> SectionLines(const char* text) {
    CheckedVector<CheckedString> lines;
    if (text == nullptr) return lines;
    for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
    return lines;
}

// A lookup that runs out of memory finds nothing: the caller's default
// stands, and the last error says why.
std::optional<CheckedString> FindValueOrNothing(const char* section, const char* key, const char* path) {
    try {
        return FindValue(section, key, path);
    } catch (const std::bad_alloc&) {
        os::SetLastError(os::kErrorNotEnoughMemory);
        return std::nullopt;
    }
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* path) {
    if (const auto value = FindValueOrNothing(section, key, path)) return CopyOut(*value, buffer, size);
    // The default loses its trailing blanks, as the Windows call's does.
    std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
    while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
    return CopyOut(fallback, buffer, size);
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
    const auto value = FindValueOrNothing(section, key, path);
    return value ? ParseInt(*value) : defaultValue;
}

namespace {

bool WriteSection(const char* section, const char* text, const char* path) {
    std::lock_guard<std::mutex> guard(g_cache.lock());
    ReadOutcome outcome;
    const CachedProfile* profile = g_cache.acquire(path, &outcome);
    if (outcome == ReadOutcome::kFailed) return false;
    std::string_view body = profile != nullptr ? std::string_view(profile->text) : std::string_view();
    const bool marked = body.substr(0, kUtf8Mark.size()) == kUtf8Mark;
    if (marked) body.remove_prefix(kUtf8Mark.size());

    const CheckedVector<std::string_view> lines = SplitLines(body);
    const CheckedVector<CheckedString> replacement = SectionLines(text);
    const std::string_view wanted = Trim(section);
    // The first section of the name: its header line and the line after its
    // last line.
    size_t header = lines.size();
    size_t end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i]);
        if (!name) continue;
        if (header != lines.size()) {
            end = i;
            break;
        }
        if (SameName(*name, wanted)) header = i;
    }

    CheckedString out;
    if (marked) out += kUtf8Mark;
    auto append = [&out](std::string_view line) {
        out += line;
        out += "\r\n";
    };
    const size_t keptBefore = header == lines.size() ? lines.size() : header + 1;
    for (size_t i = 0; i < keptBefore; ++i) append(lines[i]);
    if (header == lines.size()) append("[" + CheckedString(wanted) + "]");
    for (const CheckedString& line : replacement) append(line);
    if (header != lines.size()) {
        for (size_t i = end; i < lines.size(); ++i) append(lines[i]);
    }
    g_cache.forget(path);
    return os::WriteFileReplacing(path, out.data(), out.size());
}

}  // namespace

bool WritePrivateProfileSection(const char* section, const char* text, const char* path) {
    if (section == nullptr || Trim(section).empty()) {
        os::SetLastError(os::kErrorInvalidParameter);
        return false;
    }
    try {
        return WriteSection(section, text, path);
    } catch (const std::bad_alloc&) {
        // What the file held stays as it was.
        {
            std::lock_guard<std::mutex> guard(g_cache.lock());
            g_cache.forget(path);
        }
        os::SetLastError(os::kErrorNotEnoughMemory);
        return false;
    }
}

}  // namespace platform::profile
