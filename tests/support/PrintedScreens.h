#pragma once
// What the terminal printed, read back: its screens ("---- screen" and the lines after it) and, on each,
// the numbered elements with their class, frame, the class and frame of the view they lie in and the first
// text each shows (on its line or the lines inside it).

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lvt::testing {

struct PrintedElement {
    std::string className;
    std::string frame;   // "(x, y, width, height)" in its parent
    std::string parent;  // the class and frame of its parent
    std::string text;    // "" when it shows none
};

struct PrintedScreen {
    std::map<long, PrintedElement> elements;  // by number
};

inline std::vector<PrintedScreen> printedScreens(const std::string& output) {
    std::vector<PrintedScreen> screens;
    std::istringstream in(output);
    std::string line;
    long open = 0;                       // the element whose first text is still to come
    std::vector<std::string> ancestors;  // the lines around the current one, by depth
    while (std::getline(in, line)) {
        if (line.rfind("---- screen", 0) == 0) {
            screens.emplace_back();
            open = 0;
            ancestors.clear();
            continue;
        }
        if (screens.empty())
            continue;
        const auto start = line.find_first_not_of(' ');
        // A view's line: its class and frame (after its number), then what may change as it stays.
        if (const auto frameEnd = line.find(')'); start != std::string::npos && start % 2 == 0 &&
                                                  line.find(" (", start) < frameEnd &&
                                                  frameEnd != std::string::npos) {
            const auto from = line[start] == '[' ? line.find("] ", start) + 2 : start;
            ancestors.resize(start / 2);
            ancestors.push_back(line.substr(from, frameEnd + 1 - from));
        }
        if (start == std::string::npos || (line[start] != '[' && line.find(' ', start) == std::string::npos))
            continue;
        if (line[start] == '[') {
            const auto close = line.find(']', start);
            if (close == std::string::npos)
                continue;
            open = std::stol(line.substr(start + 1, close - start - 1));
            const auto name = close + 2;
            auto& element = screens.back().elements[open];
            element.className = line.substr(name, line.find(' ', name) - name);
            if (ancestors.size() >= 2)
                element.parent = ancestors[ancestors.size() - 2];
            if (const auto from = line.find('(', name); from != std::string::npos)
                element.frame = line.substr(from, line.find(')', from) + 1 - from);
        }
        const auto quote = line.find('"');
        if (open != 0 && quote != std::string::npos) {
            screens.back().elements[open].text = line.substr(quote + 1, line.rfind('"') - quote - 1);
            open = 0;
        }
    }
    return screens;
}

// Between consecutive screens, an element of the same class and frame in the same parent showing the same
// one text on both (the same element to the reader; another button may carry the same title elsewhere, or
// in the same place of another section) keeps its number, and a
// number never passes at once to an element of another class, or to a cell showing another text (a
// control may change its own title).
inline void expectStableNumbers(const std::vector<PrintedScreen>& screens) {
    for (std::size_t i = 1; i < screens.size(); ++i) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        const auto& before = screens[i - 1].elements;
        const auto& after = screens[i].elements;
        std::map<std::string, int> shownBefore, shownAfter;
        for (const auto& [n, element] : before)
            ++shownBefore[element.text];
        for (const auto& [n, element] : after)
            ++shownAfter[element.text];
        for (const auto& [n, element] : after) {
            const auto& text = element.text;
            if (const auto old = before.find(n); old != before.end()) {
                EXPECT_EQ(old->second.className, element.className) << "element " << n;
                if (element.className.ends_with("Cell") && !text.empty() && !old->second.text.empty()) {
                    EXPECT_EQ(old->second.text, text) << "element " << n << " is another row now";
                }
            }
            if (text.empty() || shownBefore[text] != 1 || shownAfter[text] != 1)
                continue;
            for (const auto& [m, was] : before) {
                if (was.text == text && was.className == element.className && was.frame == element.frame &&
                    was.parent == element.parent) {
                    EXPECT_EQ(m, n) << "\"" << text << "\" was " << m << " and is " << n;
                }
            }
        }
    }
}

}  // namespace lvt::testing
