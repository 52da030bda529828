#include "report/cp1250.h"

#include <array>
#include <cstdint>

namespace kalorvis {
namespace {

// Code points of the bytes 0x80..0xFF; 0x00..0x7F are ASCII. The unassigned
// bytes map to the C1 control character of the same value.
constexpr std::array<char16_t, 128> kHighHalf = {
    // 0x80
    0x20AC,
    0x0081,
    0x201A,
    0x0083,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x0088,
    0x2030,
    0x0160,
    0x2039,
    0x015A,
    0x0164,
    0x017D,
    0x0179,
    // 0x90
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x0098,
    0x2122,
    0x0161,
    0x203A,
    0x015B,
    0x0165,
    0x017E,
    0x017A,
    // 0xA0
    0x00A0,
    0x02C7,
    0x02D8,
    0x0141,
    0x00A4,
    0x0104,
    0x00A6,
    0x00A7,
    0x00A8,
    0x00A9,
    0x015E,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x017B,
    // 0xB0
    0x00B0,
    0x00B1,
    0x02DB,
    0x0142,
    0x00B4,
    0x00B5,
    0x00B6,
    0x00B7,
    0x00B8,
    0x0105,
    0x015F,
    0x00BB,
    0x013D,
    0x02DD,
    0x013E,
    0x017C,
    // 0xC0
    0x0154,
    0x00C1,
    0x00C2,
    0x0102,
    0x00C4,
    0x0139,
    0x0106,
    0x00C7,
    0x010C,
    0x00C9,
    0x0118,
    0x00CB,
    0x011A,
    0x00CD,
    0x00CE,
    0x010E,
    // 0xD0
    0x0110,
    0x0143,
    0x0147,
    0x00D3,
    0x00D4,
    0x0150,
    0x00D6,
    0x00D7,
    0x0158,
    0x016E,
    0x00DA,
    0x0170,
    0x00DC,
    0x00DD,
    0x0162,
    0x00DF,
    // 0xE0
    0x0155,
    0x00E1,
    0x00E2,
    0x0103,
    0x00E4,
    0x013A,
    0x0107,
    0x00E7,
    0x010D,
    0x00E9,
    0x0119,
    0x00EB,
    0x011B,
    0x00ED,
    0x00EE,
    0x010F,
    // 0xF0
    0x0111,
    0x0144,
    0x0148,
    0x00F3,
    0x00F4,
    0x0151,
    0x00F6,
    0x00F7,
    0x0159,
    0x016F,
    0x00FA,
    0x0171,
    0x00FC,
    0x00FD,
    0x0163,
    0x02D9,
};

// Every code point of the table lies below this bound.
constexpr char32_t kReverseLimit = 0x2200;

// Code point -> byte for 0x80..kReverseLimit-1; 0 where the code page has no
// byte for it (0 itself is never a high-half byte).
constexpr std::array<std::uint8_t, kReverseLimit> makeReverse() {
    std::array<std::uint8_t, kReverseLimit> reverse{};
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        reverse[kHighHalf[i]] = static_cast<std::uint8_t>(0x80 + i);
    }
    return reverse;
}
constexpr std::array<std::uint8_t, kReverseLimit> kReverse = makeReverse();

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[pos]. Returns its length and sets cp;
// returns 0 for a malformed sequence (bad lead, bad continuation, overlong
// form, surrogate, beyond U+10FFFF or cut short).
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byteAt(pos);
    std::size_t length;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - pos < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t b = byteAt(pos + i);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string cp1250ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    // ASCII, most of a report, is copied a run at a time.
    std::size_t runStart = 0;
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        const auto b = static_cast<std::uint8_t>(bytes[pos]);
        if (b < 0x80) continue;
        out.append(bytes.data() + runStart, pos - runStart);
        appendUtf8(out, kHighHalf[b - 0x80]);
        runStart = pos + 1;
    }
    out.append(bytes.data() + runStart, bytes.size() - runStart);
    return out;
}

std::string utf8ToCp1250(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[pos]);
        if (lead < 0x80) {
            out.push_back(text[pos]);
            ++pos;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(text, pos, cp);
        if (length == 0) {
            // One "?" per byte that starts no valid character.
            out.push_back('?');
            ++pos;
            continue;
        }
        const std::uint8_t byte = cp < kReverseLimit ? kReverse[cp] : 0;
        out.push_back(byte != 0 ? static_cast<char>(byte) : '?');
        pos += length;
    }
    return out;
}

}  // namespace kalorvis
