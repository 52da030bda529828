#include "platform/code_set_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace kalorvis {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isUtf8Name(const std::string& codeSet) {
    return codeSet == "UTF-8" || codeSet == "utf-8" || codeSet == "UTF8" || codeSet == "utf8";
}

// The C locale's code set: no locale was chosen, so nothing is converted.
bool isAsciiName(const std::string& codeSet) {
    return codeSet.empty() || codeSet == "ANSI_X3.4-1968" || codeSet == "ASCII" ||
           codeSet == "US-ASCII";
}

std::string asciiOnly(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return out;
}

// Closes a conversion descriptor when it goes out of scope.
class Conversion {
  public:
    Conversion(const std::string& to, const std::string& from)
        : cd_(::iconv_open(to.c_str(), from.c_str())) {}
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    ~Conversion() {
        if (ok()) ::iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

// Converts text, writing "?" for each byte that cannot be converted.
std::string converted(std::string_view text, Conversion& conversion) {
    std::string out;
    out.reserve(text.size() * 2);
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = ::iconv(conversion.get(), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // A byte the code set does not define, or one cut short at the end:
        // one "?" for it, then go on after it.
        out += '?';
        ++in;
        --inLeft;
    }
    // Ends any shift state of a stateful code set.
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (::iconv(conversion.get(), nullptr, nullptr, &outPtr, &outLeft) !=
        static_cast<std::size_t>(-1))
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return out;
}

}  // namespace

std::string codeSetTextToUtf8(std::string_view text, const std::string& codeSet) {
    if (isAscii(text) || isUtf8Name(codeSet)) return std::string(text);
    Conversion conversion("UTF-8", codeSet);
    if (!conversion.ok()) return asciiOnly(text);
    return converted(text, conversion);
}

std::string utf8ToCodeSetText(std::string_view text, const std::string& codeSet) {
    if (isAscii(text) || isUtf8Name(codeSet) || isAsciiName(codeSet)) return std::string(text);
    Conversion conversion(codeSet + "//TRANSLIT", "UTF-8");
    if (!conversion.ok()) return asciiOnly(text);
    return converted(text, conversion);
}

}  // namespace kalorvis
