#include "platform/profile/profile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file.h"
#include "platform/os/handle.h"

namespace platform::profile {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

enum class ReadOutcome { kRead, kMissing, kFailed };

ReadOutcome ReadProfile(const char* path, std::string& text) {
    text.clear();
    if (path == nullptr || path[0] == '\0') return ReadOutcome::kFailed;
    os::File* file = os::OpenFile(path, os::FileAccess::kRead, os::FileDisposition::kOpenExisting);
    if (file == nullptr) {
        const uint32_t error = os::GetLastError();
        return error == os::kErrorFileNotFound || error == os::kErrorPathNotFound ? ReadOutcome::kMissing
                                                                                   : ReadOutcome::kFailed;
    }
    uint64_t size = 0;
    bool ok = os::GetFileSize(file, &size) && size <= kMaxProfileSize;
    if (ok) {
        text.resize(static_cast<size_t>(size));
        size_t got = 0;
        ok = os::ReadFile(file, text.data(), text.size(), &got);
        text.resize(ok ? got : 0);
    }
    os::CloseFile(file);
    if (!ok) {
        text.clear();
        return ReadOutcome::kFailed;
    }
    return ReadOutcome::kRead;
}

std::string_view WithoutMark(std::string_view text) {
    if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) text.remove_prefix(kUtf8Mark.size());
    return text;
}

// Lines end at LF; a CR before it belongs to the ending.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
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

std::optional<std::string> FindValue(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr) return std::nullopt;
    std::string text;
    if (ReadProfile(path, text) != ReadOutcome::kRead) return std::nullopt;
    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = Trim(key);
    bool inSection = false;
    for (std::string_view line : SplitLines(WithoutMark(text))) {
        if (const auto name = SectionOf(line)) {
            // Only the first section of the name counts.
            if (inSection) return std::nullopt;
            inSection = SameName(*name, wantedSection);
            continue;
        }
        if (!inSection) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (SameName(Trim(line.substr(0, equals)), wantedKey)) {
            return std::string(Unquote(Trim(line.substr(equals + 1))));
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
std::vector<std::string> SectionLines(const char* text) {
    std::vector<std::string> lines;
    if (text == nullptr) return lines;
    for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
    return lines;
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const char* path) {
    if (const auto value = FindValue(section, key, path)) return CopyOut(*value, buffer, size);
    // The default loses its trailing blanks, as the Windows call's does.
    std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
    while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
    return CopyOut(fallback, buffer, size);
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path) {
    const auto value = FindValue(section, key, path);
    return value ? ParseInt(*value) : defaultValue;
}

bool WritePrivateProfileSection(const char* section, const char* text, const char* path) {
    if (section == nullptr || Trim(section).empty()) {
        os::SetLastError(os::kErrorInvalidParameter);
        return false;
    }
    std::string old;
    if (ReadProfile(path, old) == ReadOutcome::kFailed) return false;
    std::string_view body = old;
    const bool marked = body.substr(0, kUtf8Mark.size()) == kUtf8Mark;
    if (marked) body.remove_prefix(kUtf8Mark.size());

    const std::vector<std::string_view> lines = SplitLines(body);
    const std::vector<std::string> replacement = SectionLines(text);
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

    std::string out;
    if (marked) out += kUtf8Mark;
    auto append = [&out](std::string_view line) {
        out += line;
        out += "\r\n";
    };
    const size_t keptBefore = header == lines.size() ? lines.size() : header + 1;
    for (size_t i = 0; i < keptBefore; ++i) append(lines[i]);
    if (header == lines.size()) append("[" + std::string(wanted) + "]");
    for (const std::string& line : replacement) append(line);
    if (header != lines.size()) {
        for (size_t i = end; i < lines.size(); ++i) append(lines[i]);
    }
    return os::WriteFileReplacing(path, out.data(), out.size());
}

}  // namespace platform::profile
