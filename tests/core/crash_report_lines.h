/*
 * Cuts a report into lines and takes a stack line apart, so that tests can check its fields one by
 * one. ParseStackLine tests the fixed columns first, then finds the rest by its separators, and
 * writes to the caller's structure only after the checks have passed, so a rejected line leaves it
 * as it was.
 */
#pragma once
// Reading the crash report back in the crash handler's tests.

#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace crash_test {

// One stack line: "NN : [0x<16 lower-case hex digits>] <name, right-aligned
// to 30> + <displacement>bytes | <file>(l.<line>)".
struct StackLine {
    int number = -1;
    uint64_t symbolAddress = 0;
    std::string name;
    long long displacement = 0;
    std::string file;
    int line = -1;
};

// Empty text gives false, so a missing number is rejected before std::stoi could throw on it. The
// unsigned char matters because the ctype functions are undefined for negative values.
inline bool AllOf(const std::string& text, int (*is)(int)) {
    if (text.empty()) return false;
    for (unsigned char ch : text) {
        if (!is(ch)) return false;
    }
    return true;
}

inline std::string TrimLeft(const std::string& text) {
    const size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// False when the text is not a stack line.
inline bool ParseStackLine(const std::string& text, StackLine* out) {
    // "NN : [0x" then 16 digits then "] "
    if (text.size() < 26 || text.compare(2, 6, " : [0x") != 0 || text.compare(24, 2, "] ") != 0) return false;
    const std::string number = TrimLeft(text.substr(0, 2));
    const std::string address = text.substr(8, 16);
    if (!AllOf(number, isdigit) || !AllOf(address, isxdigit)) return false;
    for (char ch : address) {
        if (isupper(static_cast<unsigned char>(ch))) return false;
    }
    const std::string rest = text.substr(26);
    const size_t bytes = rest.find("bytes | ");
    if (bytes == std::string::npos) return false;
    // Searched backwards from the displacement, so a " + " inside the function's name stays part
    // of the name.
    const size_t plus = rest.rfind(" + ", bytes);
    const size_t lineMark = rest.rfind("(l.");
    if (plus == std::string::npos || lineMark == std::string::npos || lineMark < bytes || rest.back() != ')') {
        return false;
    }
    const std::string displacement = TrimLeft(rest.substr(plus + 3, bytes - plus - 3));
    // The 4 is the three characters of "(l." and the closing bracket: "(l.42)" is six long and
    // leaves two.
    const std::string line = rest.substr(lineMark + 3, rest.size() - lineMark - 4);
    const bool negative = !displacement.empty() && displacement[0] == '-';
    if (!AllOf(negative ? displacement.substr(1) : displacement, isdigit) || !AllOf(line, isdigit)) return false;
    out->number = std::stoi(number);
    out->symbolAddress = std::stoull(address, nullptr, 16);
    out->name = TrimLeft(rest.substr(0, plus));
    out->displacement = std::stoll(displacement);
    out->file = rest.substr(bytes + 8, lineMark - bytes - 8);
    out->line = std::stoi(line);
    return true;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the very end adds no empty line, so the size is the number of report lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace crash_test
