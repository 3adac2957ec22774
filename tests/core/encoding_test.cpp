/*
 * Checks the CP1251 conversions against the system iconv and against fixed samples, along with the
 * UTF-8 length, prefix, lower-case, case-insensitive comparison and Trim helpers. Each byte from 1
 * to 255 is converted to UTF-8, compared with iconv where iconv gives a result, and converted back
 * to the same byte.
 */
#include "model/encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace tessara {
namespace {

// The system's converter as a reference for every byte of the code page.
std::string IconvToUtf8(const std::string& in) {
    // An empty result means there is no reference, either because opening the converter failed or
    // because the byte did not convert.
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // 16 bytes hold the UTF-8 of the single bytes this helper is given.
    std::string out(16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return {};
    // Only what iconv wrote is kept; dstLeft is the unused tail of the buffer.
    out.resize(out.size() - dstLeft);
    return out;
}

TEST(Encoding, EveryByteMatchesTheCodePage) {
    // Byte 0 is left out. An empty reference skips only the comparison, so the round trip is still
    // checked for every byte from 1 to 255.
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Cp1251ToUtf8(byte);
        const std::string reference = IconvToUtf8(byte);
        if (!reference.empty()) {
            EXPECT_EQ(utf8, reference) << b;
        }
        EXPECT_EQ(Utf8ToCp1251(utf8), byte) << b;
    }
}

TEST(Encoding, TextsAndCase) {
    EXPECT_EQ(Utf8ToCp1251("Тираж №5"),
              "\xD2\xE8\xF0\xE0\xE6 \xB9"
              "5");
    // Each character outside the code page becomes one '?'.
    EXPECT_EQ(Utf8ToCp1251("日本"), "??");
    EXPECT_EQ(Utf8ToCp1251("a\xC3"), "a?");  // a cut sequence
    // Lengths and prefixes count characters, not bytes: there are four characters here, each of
    // two bytes.
    EXPECT_EQ(Utf8Length("Ёжик"), 4u);
    EXPECT_EQ(Utf8Left("Ёжик", 2), "Ёж");
    EXPECT_EQ(Utf8ToLower("ЁЖИК Abc Їё"), "ёжик abc їё");
    EXPECT_TRUE(SameTextIgnoreCase("МАРТА", "марта"));
    EXPECT_FALSE(SameTextIgnoreCase("март", "марта"));
    EXPECT_EQ(Trim("\t x y \r"), "x y");
}

}  // namespace
}  // namespace tessara
