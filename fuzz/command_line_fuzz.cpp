// The host command line's language option on arbitrary lines. The parse must
// stay inside the line (the line is handed over in a buffer of exactly its
// size, so AddressSanitizer sees any read past its end), give the same code
// every time, and agree with a state machine written straight from the rule:
// a "-" that starts a word followed by L or l, blanks skipped, then the value
// up to the next blank shifted into 32 bits, with quoted sections ignored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "settings/string_table.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
unsigned char Upper(char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

enum class State { Normal, Quoted, OptionLetter, Blanks, Value };

uint32_t ReferenceLanguageCode(std::string_view line) {
    uint32_t code = 0;
    State state = State::Normal;
    bool word_start = false;  // the first character of the line starts no word
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        switch (state) {
        case State::Normal:
            if (c == '"') {
                state = State::Quoted;
            } else if (c == '-' && word_start && i + 1 < line.size() && Upper(line[i + 1]) == 'L') {
                state = State::OptionLetter;
                code = 0;
            }
            word_start = IsBlank(c);
            break;
        case State::Quoted:
            if (c == '"') {
                state = State::Normal;
                word_start = false;  // the character after the closing quote starts no word
            }
            break;
        case State::OptionLetter:  // the L itself
            state = State::Blanks;
            break;
        case State::Blanks:
            if (IsBlank(c)) break;
            state = State::Value;
            code = (code << 8) | Upper(c);
            break;
        case State::Value:
            if (IsBlank(c)) {
                state = State::Normal;
                word_start = true;
            } else {
                code = (code << 8) | Upper(c);
            }
            break;
        }
    }
    return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // A buffer of exactly the line's size: one byte more read is a heap overflow.
    auto buffer = std::make_unique<char[]>(size > 0 ? size : 1);
    for (size_t i = 0; i < size; ++i) buffer[i] = static_cast<char>(data[i]);
    const std::string_view line(buffer.get(), size);

    const uint32_t code = lunsen::ParseLanguageOption(line);
    if (lunsen::ParseLanguageOption(line) != code) std::abort();  // stable
    if (ReferenceLanguageCode(line) != code) std::abort();
    return 0;
}
