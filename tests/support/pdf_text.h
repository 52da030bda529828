#pragma once

// A PDF read back as a reader would: its text through pdftotext (Debian's
// poppler-utils, installed by scripts/setup.sh), page by page, and each
// word's box on its page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace kalorvis::testing_support {

inline bool havePdfToText() {
    return std::system("command -v pdftotext >/dev/null 2>&1") == 0;
}

#define SKIP_WITHOUT_PDFTOTEXT()                       \
    if (!::kalorvis::testing_support::havePdfToText()) \
    GTEST_SKIP() << "pdftotext (Debian's poppler-utils, scripts/setup.sh) is not installed"

// The text of a PDF in reading order, pages separated by form feeds, runs of
// spaces made one.
inline std::string textOf(const std::string& pdfBytes) {
    TempFolder folder("kalorvis-report-text");
    const std::string pdf = folder.path("r.pdf"), text = folder.path("r.txt");
    std::ofstream(pdf, std::ios::binary) << pdfBytes;
    const std::string command = "pdftotext -layout '" + pdf + "' '" + text + "'";
    if (std::system(command.c_str()) != 0) return "pdftotext failed";
    // Runs of spaces (the layout's columns) as one.
    std::string squeezed;
    for (const char c : bytesOf(text)) {
        if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
        squeezed += c;
    }
    return squeezed;
}

// The text of a PDF without its layout, every run of white space one
// space: a table's cell reads whole, the lines it wraps into joined.
inline std::string flowingTextOf(const std::string& pdfBytes) {
    TempFolder folder("kalorvis-report-flow");
    const std::string pdf = folder.path("r.pdf"), text = folder.path("r.txt");
    std::ofstream(pdf, std::ios::binary) << pdfBytes;
    if (std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()) != 0)
        return "pdftotext failed";
    std::string squeezed;
    for (const char c : bytesOf(text)) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f';
        if (space && (squeezed.empty() || squeezed.back() == ' ')) continue;
        squeezed += space ? ' ' : c;
    }
    return squeezed;
}

// Whether text holds piece, spaces aside: pdftotext may drop a narrow space
// ("2 h" comes back "2h") or widen one into a column gap.
inline bool holds(const std::string& text, const std::string& piece) {
    const auto squeeze = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return s;
    };
    return squeeze(text).find(squeeze(piece)) != std::string::npos;
}

inline std::vector<std::string> pagesOf(const std::string& text) {
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(text.substr(start, ff - start));
    if (start < text.size() && text.find_first_not_of("\n ", start) != std::string::npos)
        pages.push_back(text.substr(start));
    return pages;
}

// A word of a PDF page as pdftotext -bbox gives it: its box in points from
// the page's top left corner.
struct Word {
    int page = 0;  // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

inline constexpr double kPointsPerMm = 72 / 25.4;

inline std::string unescaped(std::string text) {
    for (const auto& [from, to] : std::map<std::string, std::string>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    }
    return text;
}

inline std::vector<Word> wordsOf(const std::string& pdfBytes) {
    TempFolder folder("kalorvis-report-words");
    const std::string pdf = folder.path("r.pdf"), html = folder.path("r.html");
    std::ofstream(pdf, std::ios::binary) << pdfBytes;
    std::vector<Word> words;
    if (std::system(("pdftotext -bbox '" + pdf + "' '" + html + "'").c_str()) != 0) return words;
    // One word a line: <word xMin="1" yMin="2" xMax="3" yMax="4">text</word>
    const auto attribute = [](const std::string& line, const std::string& name) {
        const std::size_t at = line.find(" " + name + "=\"");
        return at == std::string::npos ? 0.0 : std::stod(line.substr(at + name.size() + 3));
    };
    std::istringstream lines(bytesOf(html));
    int page = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<page ") != std::string::npos) ++page;
        const std::size_t start = line.find("<word ");
        const std::size_t open = line.find('>', start);
        const std::size_t close = line.rfind("</word>");
        if (start == std::string::npos || open == std::string::npos || close == std::string::npos ||
            close < open)
            continue;
        words.push_back({page, attribute(line, "xMin"), attribute(line, "yMin"),
                         attribute(line, "xMax"), attribute(line, "yMax"),
                         unescaped(line.substr(open + 1, close - open - 1))});
    }
    return words;
}

}  // namespace kalorvis::testing_support
