/*
 * Makes a text fit one line by trimming its end, then blanking the breaks inside.
 */
#include "cli/cli_errors.h"

namespace lunsen::cli {

std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // An inner "\r\n" becomes two spaces.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace lunsen::cli
