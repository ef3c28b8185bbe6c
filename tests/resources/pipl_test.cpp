// The PiPL bytes, field by field, and the resource script that the build
// writes for the Windows resource compiler.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "resources/pipl_bytes.h"
#include "resources/pipl_rc_text.h"
#include "version/lunsen_version.h"

namespace {

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
std::vector<uint8_t> LittleEndian32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
std::string Text(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return std::string(b.begin() + at, b.begin() + at + n);
}

struct Property {
    std::string vendor, key;
    uint32_t id, length;
    std::vector<uint8_t> data;  // with padding
};

std::vector<Property> Parse(const std::vector<uint8_t>& b, size_t& end) {
    std::vector<Property> props;
    size_t at = 10;
    for (uint32_t i = 0; i < Read32(b, 6); ++i) {
        Property p{Text(b, at, 4), Text(b, at + 4, 4), Read32(b, at + 8), Read32(b, at + 12), {}};
        const size_t padded = (p.length + 3) & ~size_t{3};
        p.data.assign(b.begin() + at + 16, b.begin() + at + 16 + padded);
        props.push_back(p);
        at += 16 + padded;
    }
    end = at;
    return props;
}

TEST(Pipl, HeaderAndPropertiesInOrder) {
    const auto bytes = lunsen::BuildPiplBytes();
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 1);
    EXPECT_EQ(Read32(bytes, 2), 0u);
    EXPECT_EQ(Read32(bytes, 6), 12u);
    size_t end = 0;
    const auto props = Parse(bytes, end);
    EXPECT_EQ(end, bytes.size());
    const char* keys[] = {"dnik", "eman", "gtac", "4668", "RVPe", "RVSe",
                          "REVe", "FNIe", "OLGe", "2LGe", "ANMe", "LFea"};
    ASSERT_EQ(props.size(), 12u);
    for (size_t i = 0; i < props.size(); ++i) {
        EXPECT_EQ(props[i].vendor, "MIB8");
        EXPECT_EQ(props[i].key, keys[i]);
        EXPECT_EQ(props[i].id, 0u);
    }
}

TEST(Pipl, PropertyData) {
    const auto bytes = lunsen::BuildPiplBytes();
    size_t end = 0;
    const auto p = Parse(bytes, end);
    using V = std::vector<uint8_t>;
    struct Case {
        size_t index;
        uint32_t length;
        V data;
    } cases[] = {
        {0, 4, {'T', 'K', 'F', 'e'}},
        {1, 8, {6, 'l', 'u', 'n', 's', 'e', 'n', 0}},
        {2, 8, {5, 'K', 'O', 'R', 'V', 'A', 0, 0}},
        {3, 16, {'E', 'n', 't', 'r', 'y', 'P', 'o', 'i', 'n', 't', 'F', 'u', 'n', 'c', 0, 0}},
        {4, 4, {2, 0, 0, 0}},
        // Effect API 13.25: the least for which After Effects 2022 and later
        // render the effect's frames in parallel.
        {5, 4, {13, 0, 25, 0}},
        {6, 4, LittleEndian32(lunsen::kPluginVersion)},
        {7, 2, {0, 0, 0, 0}},
        {8, 4, {0x30, 0x00, 0x00, 0x06}},
        // 0x08801419: threaded rendering and flattened sequence data besides
        // the flags of older hosts.
        {9, 4, {0x19, 0x14, 0x80, 0x08}},
        {10, 16, {12, 'K', 'O', 'R', 'V', 'A', ' ', 'L', 'U', 'N', 'S', 'E', 'N', 0, 0, 0}},
        {11, 4, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(p[c.index].key);
        EXPECT_EQ(p[c.index].length, c.length);
        EXPECT_EQ(p[c.index].data, c.data);
    }
}

// The word holds the build's version, each part in its bits; 1.0.9, stage 3
// (release), build 5 packs to 0x00084E05.
TEST(Pipl, VersionWordPacksTheBuildsVersion) {
    namespace v = lunsen::version;
    EXPECT_EQ(lunsen::PackVersion(1, 0, 9, 3, 5), 0x00084E05u);
    EXPECT_EQ(lunsen::PackVersion(8191, 15, 15, 3, 511), 0xFFFFFFFFu);
    EXPECT_EQ(lunsen::kPluginVersion, lunsen::PackVersion(v::kMajor, v::kMinor, v::kBugfix, v::kStage, v::kBuild));
    const uint32_t word = lunsen::kPluginVersion;
    EXPECT_EQ(word >> 19, v::kMajor);
    EXPECT_EQ(word >> 15 & 0xF, v::kMinor);
    EXPECT_EQ(word >> 11 & 0xF, v::kBugfix);
    EXPECT_EQ(word >> 9 & 0x3, v::kStage);
    EXPECT_EQ(word & 0x1FF, v::kBuild);
}

TEST(Pipl, FlagsAgreeWithGlobalSetup) {
    EXPECT_EQ(lunsen::kGlobalOutFlags, 0x06000030);
    EXPECT_EQ(lunsen::kGlobalOutFlags2, 0x08801419);
}

// The bytes a resource script's words give, as the resource compiler
// stores them: each 16-bit word little-endian, in the order written.
std::vector<uint8_t> ScriptBytes(const std::string& script) {
    std::vector<uint8_t> bytes;
    const size_t begin = script.find("\nBEGIN\n"), end = script.find("\nEND\n");
    if (begin == std::string::npos || end == std::string::npos) return bytes;
    std::istringstream words(script.substr(begin + 7, end - begin - 7));
    std::string word;
    while (words >> word) {
        if (word.back() == ',') word.pop_back();
        const unsigned long value = std::stoul(word, nullptr, 16);
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return bytes;
}

// The script the build wrote for the Windows resource compiler (the native
// build writes it too) is the generator's text, and its words are the PiPL.
TEST(Pipl, BuiltResourceScriptHoldsTheBytes) {
    std::ifstream file(std::string(LUNSEN_BINARY_DIR) + "/generated/resources/pipl.rc", std::ios::binary);
    ASSERT_TRUE(file) << "the build did not write generated/resources/pipl.rc";
    std::stringstream text;
    text << file.rdbuf();
    const std::vector<uint8_t> bytes = lunsen::BuildPiplBytes();
    EXPECT_EQ(text.str(), lunsen::PiplResourceScript(bytes));
    EXPECT_EQ(ScriptBytes(text.str()), bytes);
    std::string header = "\n";
    header += std::to_string(lunsen::kPiplResourceId);
    header += " PIPL\n";
    EXPECT_NE(text.str().find(header), std::string::npos);
}

}  // namespace
