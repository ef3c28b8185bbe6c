// The README's words about the controls against the effect's description
// (effect/controls.h): the frei0r parameter table, the GEGL operation's
// property list and the factory settings in the renderer's first example.
// A control whose name, range or default changes in the description fails
// here until the README says the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "effect/controls.h"

namespace {

using lunsen::effect::Control;
using lunsen::effect::ControlKind;
using lunsen::effect::kControls;

std::string ReadReadme() {
    // A file that can't be opened reads as an empty string, so the tests fail on missing rows or
    // phrases.
    std::ifstream in(std::string(LUNSEN_SOURCE_DIR) + "/README.md", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The README with every run of white space one space, so that a phrase may
// be wrapped anywhere.
std::string Flattened(const std::string& text) {
    // White space at the start is dropped, since a space is only added after some other character;
    // a run at the end leaves one space.
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

std::string Trimmed(const std::string& s) {
    // A blank string finds no first character, and substr would throw on that position, so it
    // gives an empty string.
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The cells of the table rows that follow the row starting with `header`.
std::vector<std::vector<std::string>> TableAfter(const std::string& text, const std::string& header) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (!inTable) {
            // The header only has to begin the line, so later columns may be renamed freely. If no
            // line matches, the result is empty.
            inTable = line.rfind(header, 0) == 0;
            continue;
        }
        // The first line that does not start with a bar ends the table; later tables are not read.
        if (line.empty() || line[0] != '|') break;
        if (line.rfind("|---", 0) == 0) continue;
        std::vector<std::string> cells;
        // The leading bar is cut off, or each row would begin with an empty cell and the column
        // numbers would shift by one. The closing bar adds no cell: "| 0 | a |" gives "0" and "a".
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(Trimmed(cell));
        rows.push_back(cells);
    }
    return rows;
}

// A value in frei0r's units as hosts print it: six decimals, trailing zeros
// dropped.
std::string UnitText(int32_t value, const Control& c) {
    char text[32];
    // In a range of 0..100, 25 prints as 0.250000 and becomes 0.25. The maximum goes from 1.000000
    // to "1." and then "1", which is why a bare point is removed too. The range must not be empty,
    // as its width is the divisor.
    std::snprintf(text, sizeof text, "%.6f",
                  static_cast<double>(value - c.valid.min) / static_cast<double>(c.valid.max - c.valid.min));
    std::string out = text;
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    return out;
}

// Whether the factory colour has all three channels at their maximum, which the README calls white
// instead of giving numbers.
bool AllMax(const Control& c) {
    return c.factory[0] == c.valid.max && c.factory[1] == c.valid.max && c.factory[2] == c.valid.max;
}

TEST(ReadmeControls, Frei0rTableNamesEachParameterWithItsRangeAndDefault) {
    const auto rows = TableAfter(ReadReadme(), "| # | parameter |");
    // Only controls with a frei0r name are parameters. Their order in kControls gives the number
    // in the table's first column, so moving a control renumbers the README.
    std::vector<const Control*> params;
    for (const Control& c : kControls)
        if (c.frei0rName) params.push_back(&c);
    ASSERT_EQ(rows.size(), params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const Control& c = *params[i];
        const std::vector<std::string>& cells = rows[i];
        // The default is read from the fifth cell; the fourth is not checked.
        ASSERT_GE(cells.size(), 5u) << "row " << i;
        SCOPED_TRACE(c.frei0rName);
        EXPECT_EQ(cells[0], std::to_string(i));
        EXPECT_EQ(cells[1], c.frei0rName);
        const std::string& dephault = cells[4];
        switch (c.kind) {
        case ControlKind::kSlider: {
            EXPECT_NE(cells[2].find(std::to_string(c.valid.min) + ".." + std::to_string(c.valid.max)),
                      std::string::npos);
            const std::string value = std::to_string(c.factory[0]);
            // The cell must begin with the number itself, up to the first space or the end. A
            // plain search would let 70 pass for 7.
            EXPECT_EQ(dephault.substr(0, dephault.find(' ')), value);
            // The 0..1 value that gives it, unless that is 0.
            if (c.factory[0] != c.valid.min) {
                // The default's equivalent in frei0r's units may stand anywhere in the cell, for
                // instance in brackets after the number.
                EXPECT_NE(dephault.find(UnitText(c.factory[0], c)), std::string::npos) << dephault;
            }
            break;
        }
        case ControlKind::kCheckbox: EXPECT_EQ(dephault, c.factory[0] ? "on" : "off"); break;
        case ControlKind::kColor:
            if (AllMax(c)) {
                EXPECT_EQ(dephault.rfind("white", 0), 0u) << dephault;
            } else {
                // Other colours are written as three decimal channels with commas and no spaces.
                EXPECT_NE(dephault.find(std::to_string(c.factory[0]) + "," + std::to_string(c.factory[1]) + "," +
                                        std::to_string(c.factory[2])),
                          std::string::npos)
                    << dephault;
            }
            break;
        default: ADD_FAILURE() << "a frei0r parameter of no value";
        }
    }
}

TEST(ReadmeControls, GeglPropertiesAreListedWithTheirRangesAndDefaults) {
    const std::string text = Flattened(ReadReadme());
    for (const Control& c : kControls) {
        if (!c.geglName) continue;
        std::string name = c.geglName;  // as hosts write it
        // The description spells names with underscores, the README with dashes: a_b is looked up
        // as a-b.
        for (char& ch : name)
            if (ch == '_') ch = '-';
        std::string phrase = "`" + name + "` ";
        switch (c.kind) {
        case ControlKind::kSlider:
            // A slider from 0 to 100 with default 25 must read 0..100 (25) right after its quoted
            // name.
            phrase += std::to_string(c.valid.min) + ".." + std::to_string(c.valid.max) + " (" +
                      std::to_string(c.factory[0]) + ")";
            break;
        case ControlKind::kCheckbox: phrase += c.factory[0] ? "(true)" : "(false)"; break;
        // For a colour other than white the phrase ends at the hash sign, so the digits after it
        // are not compared.
        case ControlKind::kColor: phrase += AllMax(c) ? "(white)" : "(#"; break;
        // A property of any other kind only has to be named.
        default: break;
        }
        EXPECT_NE(text.find(phrase), std::string::npos) << "README lacks " << phrase;
    }
}

TEST(ReadmeControls, FirstExampleNamesTheFactorySettings) {
    std::string phrase = "with the factory settings (";
    // The sliders appear in the order of kControls, without the key threshold. The opening bracket
    // at the end of the phrase marks the first one, which takes no comma before it.
    for (const Control& c : kControls)
        if (c.kind == ControlKind::kSlider && c.frei0rName && c.id != lunsen::effect::kKeyThresholdId)
            phrase += std::string(phrase.back() == '(' ? "" : ", ") + c.frei0rName + " " + std::to_string(c.factory[0]);
    phrase += ")";
    EXPECT_NE(Flattened(ReadReadme()).find(phrase), std::string::npos) << "README lacks " << phrase;
}

}  // namespace
