/*
 * Exercises the helpers that read and write server answers: strict base64, escaping of text,
 * reading rows out of an XML-like answer, and the writer that builds such answers. Most cases take
 * a value through an encoder and back, or feed malformed input and expect an Error. The row tests
 * also show that tag names are matched without regard to case and that quoted values are unquoted.
 */
#include "online/server_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/error.h"
#include "online/base64.h"

namespace tessara {
namespace {

TEST(Base64Strict, RoundTripsEveryTailLengthAndRejectsDamage) {
    // Tail lengths 0 to 6 cover every base64 padding case: none, one and two pad characters. The
    // last string carries a NUL, high bytes and two-byte letters, so its length of 20 is given
    // explicitly: 4 single bytes plus 8 letters of 2 bytes each.
    for (const std::string& s :
         std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar",
                                  std::string("\0\xff\x80 сценарий", 20)})
        EXPECT_EQ(Base64DecodeStrict(Base64Encode(s)), s);
    // Six bytes are a multiple of three, so the encoding ends without padding.
    EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(Base64DecodeStrict("Zm9v\r\nYg=="), "foob");  // line breaks inside are skipped
    // In order: a length that is not a multiple of four, a character outside the alphabet, three
    // pad characters, data after padding, and padding first.
    for (const char* bad : {"Zm9vY", "Zm9v!A==", "Z===", "Zg==Zg", "=Zm9"})
        EXPECT_THROW(Base64DecodeStrict(bad), Error) << bad;
}

TEST(EscapeText, EscapesQuotesQuestionMarksBackslashesAndControls) {
    EXPECT_EQ(EscapeText("a\"b'c?d\\e"), "a\\\"b\\'c\\?d\\\\e");
    EXPECT_EQ(EscapeText("1\r\n2"), "1\\r\\n2");
    // A control byte with a letter name gets that letter (BEL as \a, ESC as \e), 0x06 is written
    // as its number, and the two-byte letter is passed through. The length is 7: five single bytes
    // plus one two-byte letter.
    EXPECT_EQ(EscapeText(std::string("\0\x06\x07\x1b\tх", 7)), "\\0\\6\\a\\e\\tх");
    const std::string all = std::string("\0\x01\x0b\x0c\x08 \"'?\\ конец\x1b", 18);
    EXPECT_EQ(UnescapeText(EscapeText(all)), all);
}

TEST(ServerRows, ReadsRowsElementsAndErrors) {
    // Junk before the root, an upper-case opening RESULT and a lower-case closing tag show that
    // tag names are compared without case. The doubled quotes inside the quoted Name collapse to
    // one, and the blanks around 7 do not stop a strict read.
    const std::string answer =
        "junk<RESULT><row><id> 7 </id><Name>\"say \"\"hi\"\"\"</Name></row>"
        "<row><id>x</id></row><row><id>9</id></result>";
    const auto rows = ReadServerRows(answer);
    ASSERT_EQ(rows.size(), 2u);  // the row cut by </result> is no row
    EXPECT_EQ(RowIntStrict(rows[0], "id"), 7);
    EXPECT_EQ(RowElement(rows[0], "name"), "say \"hi\"");
    // The lenient read gives 0 for the text "x", where the strict read throws.
    EXPECT_EQ(RowIntLenient(rows[1], "id"), 0);
    EXPECT_THROW(RowIntStrict(rows[1], "id"), Error);
    EXPECT_TRUE(ReadServerRows("<html>no result here</html>").empty());
    EXPECT_NO_THROW(CheckServerRows(rows));

    try {
        // ServerErrorAnswer yields an answer whose rows make CheckServerRows throw, and the Error
        // carries the given message unchanged.
        CheckServerRows(ReadServerRows(ServerErrorAnswer("Отказано")));
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Отказано");
    }
}

TEST(ServerRows, WriterKeepsMarkupOutOfPlainValues) {
    // The plain value tries to close its element and open an error element. The writer turns < and
    // > into ‹ and ›, so the answer keeps one row and no error. The base64 field carries the
    // markup intact.
    const std::string text = TServerRowsWriter()
                                 .Row()
                                 .Field("key_cl_name", "a</key_cl_name><error>x")
                                 .Base64Field("title", "<b>")
                                 .Text();
    const auto rows = ReadServerRows(text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NO_THROW(CheckServerRows(rows));
    EXPECT_EQ(RowElement(rows[0], "key_cl_name"), "a‹/key_cl_name›‹error›x");
    EXPECT_EQ(Base64DecodeStrict(RowElement(rows[0], "title")), "<b>");
}

}  // namespace
}  // namespace tessara
