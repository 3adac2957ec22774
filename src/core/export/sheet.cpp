/*
 * Turns shown text into typed export cells, and estimates how many characters a cell takes.
 * SetCellFromText gives a cell a number when its column's kind calls for one and the text parses
 * as one; otherwise the cell stays text. MemorySheet wraps rows that are already built into a
 * sheet whose FillRow copies them out by index. CellDisplayWidth gives the character counts that
 * column widths are built from.
 */
#include "export/sheet.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "model/format.h"

namespace tessara {

// Resets every field, so a cell reused for the next row carries no kind, number, flag or colour
// over.
void TSheetCell::Clear() {
    Kind = TCellKind::Empty;
    Value = 0;
    Text.clear();
    Decimals = 0;
    Percent = false;
    Signed = false;
    Background.reset();
    Font.reset();
}

void TSheetCell::SetInteger(int64_t v) {
    Kind = TCellKind::Integer;
    Value = static_cast<double>(v);
}

// Value and the number flags are left as they are; an empty text makes the cell Empty.
void TSheetCell::SetText(std::string_view text) {
    Kind = text.empty() ? TCellKind::Empty : TCellKind::Text;
    Text.assign(text);
}

namespace {

// The number behind a shown text: an optional sign, digits and at most one
// separator (the display one or "."). places receives the digits after it.
bool ParseShownNumber(std::string_view text, double& value, int& places) {
    std::string plain;
    plain.reserve(text.size());
    places = 0;
    bool separator = false, digits = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A sign counts only as the first character; '+' is dropped because std::from_chars takes
        // no leading plus.
        if ((c == '-' || c == '+') && i == 0) {
            if (c == '-') plain += c;
        } else if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
            if (separator) ++places;
        } else if ((c == DecimalSeparator() || c == '.') && !separator) {
            plain += '.';
            separator = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return ec == std::errc() && end == plain.data() + plain.size() && std::isfinite(value);
}

}  // namespace

void SetCellFromText(TSheetCell& cell, const TSheetColumn& column, std::string_view text) {
    // The text is stored first, so every early return leaves the cell as plain text.
    cell.SetText(text);
    if (text.empty() || column.Kind == TCellKind::Text || column.Kind == TCellKind::Empty) return;
    std::string_view number = text;
    // The stored value is the number as shown, not divided by 100: "12.50%" gives Value 12.5,
    // Decimals 2 and Percent set.
    const bool percent = column.Kind == TCellKind::Number && number.back() == '%';
    if (percent) number.remove_suffix(1);
    double value = 0;
    int places = 0;
    if (!ParseShownNumber(number, value, places)) return;
    switch (column.Kind) {
        case TCellKind::Integer:
            // Any separator, even with no digits after it, keeps the text, so "5." stays text.
            if (places > 0 || number.find_first_of(".,") != std::string_view::npos) return;
            cell.Signed = number.front() == '+';
            break;
        case TCellKind::Number:
            // Capped at 10, as the writer's number formats are.
            cell.Decimals = static_cast<uint8_t>(std::min(places, 10));
            cell.Percent = percent;
            break;
        default:
            break;
    }
    cell.Kind = column.Kind;
    cell.Value = value;
    cell.Text.clear();
}

TSheet MemorySheet(std::string name, std::string title, std::vector<TSheetColumn> columns,
                   std::vector<std::vector<TSheetCell>> rows) {
    TSheet sheet;
    sheet.Name = std::move(name);
    sheet.Title = std::move(title);
    sheet.Columns = std::move(columns);
    sheet.RowCount = static_cast<int64_t>(rows.size());
    // The rows sit behind a shared pointer, so every copy of FillRow reads the same data.
    auto data = std::make_shared<std::vector<std::vector<TSheetCell>>>(std::move(rows));
    sheet.FillRow = [data](int64_t row, std::vector<TSheetCell>& cells) {
        const auto& source = (*data)[static_cast<size_t>(row)];
        // Copies only the columns both vectors have; cells past a short source row keep what the
        // caller left in them.
        for (size_t c = 0; c < cells.size() && c < source.size(); ++c) cells[c] = source[c];
    };
    return sheet;
}

int CellDisplayWidth(const TSheetCell& cell) {
    switch (cell.Kind) {
        case TCellKind::Empty:
            return 0;
        case TCellKind::Text: {
            int chars = 0;
            // Counts UTF-8 characters, skipping continuation bytes (10xxxxxx).
            for (unsigned char c : cell.Text) chars += (c & 0xC0) != 0x80;
            return chars;
        }
        default:
            break;
    }
    const int places = cell.Kind == TCellKind::Amount   ? 2
                       : cell.Kind == TCellKind::Number ? cell.Decimals
                                                        : 0;
    // As printf's "%.*f" would show it, whatever the locale.
    char buf[512];
    const auto shown =
        std::to_chars(buf, buf + sizeof buf, cell.Value, std::chars_format::fixed, places);
    // Example: Number -3.5 with Decimals 2 shows "-3.50", 5 characters, and 6 with Percent set. A
    // failed conversion counts as 1, and a positive Signed value adds 1 for its "+".
    const int n = shown.ec == std::errc() ? static_cast<int>(shown.ptr - buf) : 1;
    return std::max(n, 1) + (cell.Percent ? 1 : 0) + (cell.Signed && cell.Value > 0 ? 1 : 0);
}

}  // namespace tessara
