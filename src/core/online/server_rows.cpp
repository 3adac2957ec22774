/*
 * Converts between the catalogue server's wire format and the program's texts. Form values pass
 * through EscapeText, and UnescapeText reverses it. Answers are taken apart by ReadServerRows,
 * RowElement, AnswerHeadInt and CheckServerRows, and ReadListPages loops a caller's fetch over
 * pages until one of its limits is hit. ShownText cleans a field for display. TServerRowsWriter
 * builds an answer in body_, where rowOpen_ tracks whether a row still needs its closing tag: Row
 * opens a row, Field opens one when none is open, and Text closes whatever is open.
 */
#include "online/server_rows.h"

#include <charconv>
#include <set>

#include "model/encoding.h"
#include "model/error.h"
#include "online/base64.h"
#include "online/markers.h"

namespace tessara {

// Works byte by byte: bytes 0 to 13 are looked up in Controls by their own value, so the table
// must keep exactly these fourteen entries in this order. For example byte 9 gives Controls[9],
// "\t", and "?" gives "\?". Byte 27 gets its own escape, and bytes 14 to 26 and 28 to 31 are
// copied unchanged.
std::string EscapeText(std::string_view text) {
    static constexpr const char* Controls[] = {"\\0", "\\1", "\\2", "\\3", "\\4", "\\5", "\\6",
                                               "\\a", "\\b", "\\t", "\\n", "\\v", "\\f", "\\r"};
    std::string out;
    // One extra byte per eight is only a first guess at the growth; text with many escapes still
    // grows the string as needed.
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 13)
            out += Controls[u];
        else if (u == 27)
            out += "\\e";
        else if (c == '"' || c == '\'' || c == '?' || c == '\\') {
            out += '\\';
            out += c;
        } else
            out += c;
    }
    return out;
}

// Reverses EscapeText in one pass. For example "a\nb" (backslash and n) gives a, a line feed and
// b, and "\3" gives byte 3. Only digits 0 to 6 become bytes, because EscapeText writes bytes 7 to
// 13 as letters, so "\7" gives the character '7'.
std::string UnescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // The pre-increment consumes the character after the backslash; when the backslash was the
        // last byte there is nothing to consume and the loop stops, so the backslash is dropped.
        if (++i == text.size()) break;
        const char e = text[i];
        switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'v':
                out += '\v';
                break;
            case 'f':
                out += '\f';
                break;
            case 'r':
                out += '\r';
                break;
            case 'e':
                out += '\x1b';
                break;
            default:
                if (e >= '0' && e <= '6')
                    out += char(e - '0');
                else
                    out += e;
        }
    }
    return out;
}

namespace {

// Replaces both angle brackets with multi-byte UTF-8 guillemets, so that a value can never open or
// close an element of the answer it is written into; every other byte is copied.
void AppendPlain(std::string& out, std::string_view value) {
    for (const char c : value) {
        if (c == '<')
            out += "\u2039";
        else if (c == '>')
            out += "\u203A";
        else
            out += c;
    }
}

}  // namespace

// The offsets are the tag lengths: 8 for "<result>", 5 for "<row>" and 6 for "</row>". For example
// "<result><row><id>3</id></row></result>" gives one row, "<id>3</id>". When "</result>" is
// missing the region runs to the end of the answer, and text between rows is skipped because each
// search restarts after the previous "</row>".
std::vector<std::string> ReadServerRows(std::string_view answer) {
    std::vector<std::string> rows;
    const size_t start = FindMarker(answer, "<result>", 0);
    if (start == std::string_view::npos) return rows;
    const size_t from = start + 8;
    size_t end = FindMarker(answer, "</result>", from);
    if (end == std::string_view::npos) end = answer.size();
    const std::string_view region = answer.substr(from, end - from);
    size_t pos = 0;
    for (;;) {
        const size_t b = FindMarker(region, "<row>", pos);
        if (b == std::string_view::npos) break;
        const size_t e = FindMarker(region, "</row>", b + 5);
        if (e == std::string_view::npos) break;  // a cut row is no row
        rows.emplace_back(region.substr(b + 5, e - b - 5));
        pos = e + 6;
    }
    return rows;
}

// The tags are built from the name, so name "id" looks for the text between "<id>" and "</id>";
// TMarkerMode::Empty is the mode in which an absent element yields an empty string.
std::string RowElement(std::string_view row, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    return ExtractBetween(row, open, close, TMarkerMode::Empty);
}

// Reads only from "<result>" up to the first "<row>" after it, so an element of the same name
// inside a row is never taken as the head value. The whole text must be a non-negative number. For
// example "<total>42</total>" gives 42, while "42x", "-3" or an absent element give -1.
int64_t AnswerHeadInt(std::string_view answer, std::string_view name) {
    const size_t start = FindMarker(answer, "<result>", 0);
    if (start == std::string_view::npos) return -1;
    size_t end = FindMarker(answer, "<row>", start);
    if (end == std::string_view::npos) end = answer.size();
    const std::string text = RowElement(answer.substr(start, end - start), name);
    int64_t v = -1;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && p == text.data() + text.size() && v >= 0 ? v : -1;
}

// On the first page it records whether the answer had a result region and what total the server
// gave. On each page it adds the rows whose id is new and advances offset by the rows received.
// Worked example: with total 120 and 50 rows per page the offsets are 0, 50 and 100, and after the
// third page offset 120 reaches the total. With maxRows 5000 the loop stops part-way through the
// page that fills it.
TListPages ReadListPages(const std::function<std::string(int64_t offset)>& fetch, size_t maxRows,
                         size_t maxBytes) {
    TListPages list;
    std::set<std::string> ids;
    size_t bytes = 0;
    int64_t offset = 0;
    for (bool first = true;; first = false) {
        const std::string answer = fetch(offset);
        std::vector<std::string> rows = ReadServerRows(answer);
        // A refusal on any page throws before its rows are counted, so the whole read fails with
        // Error and no partial list is returned.
        CheckServerRows(rows);
        const int64_t total = AnswerHeadInt(answer, "total");
        if (first) {
            list.HasResult = FindMarker(answer, "<result>", 0) != std::string_view::npos;
            list.Total = total;
        }
        bytes += answer.size();
        // Counts rows received, duplicates included, because the server's offset is a position in
        // its list rather than in the kept rows.
        offset += static_cast<int64_t>(rows.size());
        for (std::string& row : rows) {
            // This break leaves only the current page; the test after the row loop then ends the
            // outer loop.
            if (list.Rows.size() >= maxRows) break;
            if (ids.insert(RowElement(row, "id")).second) list.Rows.push_back(std::move(row));
        }
        // A negative total means the server does not page, so one fetch is the whole list. An
        // empty page ends the loop even before the total is reached, so a server that stops
        // sending rows cannot keep it running.
        if (total < 0 || rows.empty() || offset >= total || list.Rows.size() >= maxRows ||
            bytes >= maxBytes)
            break;
    }
    return list;
}

// Text that is not valid UTF-8 is converted from Windows-1251 as a whole before filtering. The
// first pass drops C0 controls and DEL. Tab, CR and LF are kept in multi-line mode; otherwise each
// run of them becomes one space, and none is added after an existing space. For example "a\r\nb"
// becomes "a b".
std::string ShownText(std::string_view text, bool multiLine) {
    const std::string utf8 = IsValidUtf8(text) ? std::string(text) : Cp1251ToUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\t' || c == '\r' || c == '\n') {
            if (multiLine)
                out += ch;
            else if (out.empty() || out.back() != ' ')
                out += ' ';
        } else if (c >= 0x20 && c != 0x7f) {
            out += ch;
        }
    }
    // C1 controls (U+0080..U+009F) steer terminals as well.
    std::string clean;
    clean.reserve(out.size());
    // In UTF-8, U+0080 to U+009F are the byte 0xC2 followed by 0x80 to 0x9F, so dropping such a
    // pair removes exactly one C1 control and leaves other two-byte characters alone.
    for (size_t i = 0; i < out.size(); ++i) {
        if (static_cast<unsigned char>(out[i]) == 0xC2 && i + 1 < out.size() &&
            static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(out[i + 1]) <= 0x9F) {
            ++i;
            continue;
        }
        clean += out[i];
    }
    return clean;
}

// Rows are checked in order, so only the first non-empty error reaches the caller.
void CheckServerRows(const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
        const std::string error = RowElement(row, "error");
        if (!error.empty()) throw Error(error);
    }
}

// The plus sign is stripped by hand because from_chars does not accept one, while it does accept a
// minus for a signed type. The call fails on "+" alone, on any blank or trailing character, and on
// values outside 32 bits, where from_chars reports result_out_of_range.
bool ParseInt32(std::string_view text, int32_t& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && p == text.data() + text.size();
}

// An absent element reads as an empty text and fails ParseInt32, so a missing field throws in the
// same way as a malformed one.
int32_t RowIntStrict(std::string_view row, std::string_view name) {
    const std::string text = RowElement(row, name);
    int32_t v = 0;
    if (!ParseInt32(text, v))
        throw Error("Неверное числовое значение \"" + text + "\" элемента <" + std::string(name) +
                    ">");
    return v;
}

int32_t RowIntLenient(std::string_view row, std::string_view name) {
    int32_t v = 0;
    return ParseInt32(RowElement(row, name), v) ? v : 0;
}

// Closes the row that is open before opening the next one, so calling Row repeatedly never nests
// rows.
TServerRowsWriter& TServerRowsWriter::Row() {
    if (rowOpen_) body_ += "</row>";
    body_ += "<row>";
    rowOpen_ = true;
    return *this;
}

// The element name is written as given; only the value goes through AppendPlain.
TServerRowsWriter& TServerRowsWriter::Field(std::string_view name, std::string_view value) {
    if (!rowOpen_) Row();
    body_ += '<';
    body_ += name;
    body_ += '>';
    AppendPlain(body_, value);
    body_ += "</";
    body_ += name;
    body_ += '>';
    return *this;
}

TServerRowsWriter& TServerRowsWriter::Field(std::string_view name, int64_t value) {
    // The temporary string from to_string lives until the end of the full expression, so the view
    // passed to Field stays valid for the whole call.
    return Field(name, std::string_view(std::to_string(value)));
}

TServerRowsWriter& TServerRowsWriter::Base64Field(std::string_view name, std::string_view value) {
    return Field(name, std::string_view(Base64Encode(value)));
}

// Writes straight into body_ without opening a row, so it lands before the rows only when it is
// called before the first Row or Field. That position is the only place where AnswerHeadInt looks
// for a head value.
TServerRowsWriter& TServerRowsWriter::Head(std::string_view name, int64_t value) {
    body_ += '<';
    body_ += name;
    body_ += '>';
    body_ += std::to_string(value);
    body_ += "</";
    body_ += name;
    body_ += '>';
    return *this;
}

// Builds the closed text without changing the writer, so Text can be called more than once and
// writing can go on afterwards.
std::string TServerRowsWriter::Text() const {
    return "<result>" + body_ + (rowOpen_ ? "</row>" : "") + "</result>";
}

std::string ServerErrorAnswer(std::string_view message) {
    // A message containing angle brackets comes back with guillemets in their place, because it
    // passes through AppendPlain like any plain field.
    return TServerRowsWriter().Row().Field("error", message).Text();
}

}  // namespace tessara
