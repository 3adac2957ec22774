#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessara {

// The wire format of the catalogue server, shared by the program and by
// tessara-server. Requests are HTML-form fields whose texts pass through
// EscapeText; answers are
//   <result><row><name>value</name>...</row>...</result>
// where texts that may hold anything (titles, descriptions, scenarios,
// system lists) travel in Base64 and a non-empty <error> element in any row
// means the request was refused.

// The program's identifier towards the catalogue server ("appid"); the server
// names entries made with it by the program's name.
inline constexpr const char* ApplicationId = "{6F3B2A1C-8D4E-4C7A-9B15-2E6D0A4F7C38}";
inline constexpr const char* ApplicationTitle = "tessara";

// Refusals of the fields of a published scenario or system, the same from
// the program's dialog and from the server.
inline constexpr const char* MsgTitleEmpty = "Название сценария должно быть указано обязательно!";
inline constexpr const char* MsgAuthorEmpty = "Имя автора должно быть указано обязательно!";
inline constexpr const char* MsgSystemTitleEmpty =
    "Название системы должно быть указано обязательно!";
inline constexpr const char* MsgSystemNumsBad =
    "Указано недопустмое количество используемых чисел!";
inline constexpr const char* MsgSystemOlapBad = "Указан недопустмый размер блока!";
inline constexpr const char* MsgSystemCombsEmpty =
    "Содержимое системы должно быть указано обязательно!";

// Control characters 0..13 and 27, the double quote, the apostrophe, "?" and
// the backslash become backslash escapes; everything else stays.
std::string EscapeText(std::string_view text);
// The inverse; an unknown escape keeps the character after the backslash and
// a lone trailing backslash is dropped.
std::string UnescapeText(std::string_view text);

// The rows between "<result>" and "</result>" (tags compared without regard
// to case); an answer without that region has no rows.
std::vector<std::string> ReadServerRows(std::string_view answer);
// The value of an element of a row, trimmed; empty when it is absent. A value
// quoted as a whole loses its quotes (doubled quotes inside become one).
std::string RowElement(std::string_view row, std::string_view name);
// A number the answer gives before its rows (as "<total>" of a list page);
// -1 when it is absent or no number.
int64_t AnswerHeadInt(std::string_view answer, std::string_view name);
// Throws Error with the text of the first non-empty <error> element.
void CheckServerRows(const std::vector<std::string>& rows);

// A decimal integer of an element. Strict: anything else throws Error naming
// the element; lenient: anything else reads as 0.
int32_t RowIntStrict(std::string_view row, std::string_view name);
int32_t RowIntLenient(std::string_view row, std::string_view name);
// A whole text as a 32-bit decimal integer (optional sign, no blanks).
bool ParseInt32(std::string_view text, int32_t& value);

// A list the server may give in pages: each answer holds "<total>" before
// its rows, and the next page is asked for by "offset" (the rows received so
// far). An answer without a total is the whole list, as older servers give
// it. Reading stops at maxRows rows or maxBytes of answers, so a catalogue
// of any size costs the program a bounded amount of memory; rows with an id
// seen on an earlier page (the list moved between pages) are passed by.
// fetch(offset) gives one answer; refusals throw Error.
struct TListPages {
    std::vector<std::string> Rows;
    int64_t Total = -1;      // what the server holds; -1 when it did not say
    bool HasResult = false;  // the first answer had a result region
};
TListPages ReadListPages(const std::function<std::string(int64_t offset)>& fetch,
                         size_t maxRows = 5000, size_t maxBytes = 48 * 1024 * 1024);

// The text of a field of another member as the program shows it: bytes that
// are no UTF-8 are read as Windows-1251 (older programs sent that), control
// characters go, and in a one-line field tabs and line breaks become spaces.
std::string ShownText(std::string_view text, bool multiLine = false);

// Builds an answer. Plain values cannot carry markup: "<" and ">" in them
// are written as the single guillemets "‹" and "›"; use Base64 for texts
// that must come back unchanged.
class TServerRowsWriter {
  public:
    TServerRowsWriter& Row();
    TServerRowsWriter& Field(std::string_view name, std::string_view value);
    TServerRowsWriter& Field(std::string_view name, int64_t value);
    TServerRowsWriter& Base64Field(std::string_view name, std::string_view value);
    // An element of the answer itself, before the first row (old readers,
    // which look only into rows, pass it by).
    TServerRowsWriter& Head(std::string_view name, int64_t value);
    // The bytes written so far.
    size_t Size() const { return body_.size(); }
    std::string Text() const;

  private:
    std::string body_;
    bool rowOpen_ = false;
};

// An answer of one row refusing the request with a message.
std::string ServerErrorAnswer(std::string_view message);

}  // namespace tessara
