/*
 * Number and template formatting around one process-wide decimal separator. The setters store the
 * separator, FormatFixed writes it in place of the point, and FormatTemplate sends every floating
 * conversion through FormatFixed, so templates follow it as well. FormatTemplate expands a small
 * printf-like language, %[index:][-][width][.precision]type, over a list of integer, floating and
 * string arguments; an explicit index moves the running argument position.
 */
#include "model/format.h"

#include <fmt/format.h>

#include <cmath>

namespace tessara {

namespace {
// Read by every FormatFixed call, so changing it affects all later output.
char g_decimalSeparator = '.';
}

char DecimalSeparator() { return g_decimalSeparator; }
void SetDecimalSeparator(char separator) { g_decimalSeparator = separator; }

void SetDecimalSeparatorFromLocale(std::string_view point) {
    // Only a single printable ASCII byte is used as given. A multi-byte separator, such as a UTF-8
    // sequence, or a space or control byte falls back to ','; an empty one falls back to '.'.
    const bool ascii =
        point.size() == 1 && static_cast<unsigned char>(point[0]) < 0x80 && point[0] > ' ';
    g_decimalSeparator = point.empty() ? '.' : ascii ? point[0] : ',';
}

std::string FormatFixed(double value, int decimals) {
    std::string s = fmt::format("{:.{}f}", value, decimals);
    // fmt always writes '.', so it is swapped afterwards: 3.14159 with 2 decimals and ',' gives
    // "3,14".
    if (g_decimalSeparator != '.')
        for (char& c : s)
            if (c == '.') c = g_decimalSeparator;
    return s;
}

// nearbyint follows the current rounding mode; under the default round-to-nearest, ties go to
// even, so 2.5 gives 2 and 3.5 gives 4.
int64_t RoundHalfEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

std::string FormatTemplate(std::string_view t, const std::vector<TFormatArg>& args) {
    std::string out;
    size_t next = 0;  // the argument after the last one used
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%') {
            out += t[i];
            continue;
        }
        // %% yields one percent sign and uses no argument.
        if (i + 1 < t.size() && t[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        // Optional index followed by ':'.
        size_t k = j;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
        size_t index = next;
        // Digits count as an index only when a ':' follows them. "%1:s %s" with a, b, c gives "b
        // c", as the next spec takes the argument after the indexed one.
        if (k < t.size() && t[k] == ':' && k > j) {
            index = std::stoul(std::string(t.substr(j, k - j)));
            j = k + 1;
        }
        bool left = false;
        if (j < t.size() && t[j] == '-') {
            left = true;
            ++j;
        }
        int width = -1, precision = -1;
        k = j;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
        if (k > j) width = std::stoi(std::string(t.substr(j, k - j)));
        j = k;
        if (j < t.size() && t[j] == '.') {
            k = ++j;
            while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
            precision = k > j ? std::stoi(std::string(t.substr(j, k - j))) : 0;
            j = k;
        }
        // A spec cut off by the end of the template is copied verbatim.
        if (j >= t.size()) {
            out += t.substr(i);
            break;
        }
        // Setting bit 0x20 lowers ASCII letters, so %D and %d mean the same.
        const char type = static_cast<char>(t[j] | 0x20);
        std::string piece;
        const TFormatArg* arg = index < args.size() ? &args[index] : nullptr;
        switch (type) {
            case 'd':
            case 'u':
            case 'x':
                // Only integer arguments print here, as decimal or uppercase hex of the magnitude;
                // precision pads with zeros after the sign, so -5 with %.3d gives "-005". A
                // missing or non-integer argument prints nothing, though width still pads.
                if (arg && std::holds_alternative<int64_t>(*arg)) {
                    const int64_t v = std::get<int64_t>(*arg);
                    std::string digits = type == 'x' ? fmt::format("{:X}", v < 0 ? -v : v)
                                                     : std::to_string(v < 0 ? -v : v);
                    if (precision > 0 && static_cast<int>(digits.size()) < precision)
                        digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
                    piece = (v < 0 ? "-" : "") + digits;
                }
                break;
            case 'f':
            case 'n':
            case 'g':
            case 'e':
                if (arg) {
                    const double v = std::holds_alternative<double>(*arg) ? std::get<double>(*arg)
                                     : std::holds_alternative<int64_t>(*arg)
                                         ? static_cast<double>(std::get<int64_t>(*arg))
                                         : 0.0;
                    // All four types print fixed-point, with two decimals by default; an integer
                    // is widened, and a string argument prints as 0.00 with the current separator.
                    piece = FormatFixed(v, precision < 0 ? 2 : precision);
                }
                break;
            case 's':
                if (arg && std::holds_alternative<std::string>(*arg)) {
                    piece = std::get<std::string>(*arg);
                    // Precision cuts the string to that many bytes.
                    if (precision >= 0 && piece.size() > static_cast<size_t>(precision))
                        piece.resize(static_cast<size_t>(precision));
                }
                break;
            default:
                // An unknown type letter is copied with its whole spec and consumes no argument.
                out += t.substr(i, j - i + 1);
                i = j;
                continue;
        }
        // Width counts bytes, so a UTF-8 string with multi-byte characters gets less visible
        // padding.
        if (width > 0 && static_cast<int>(piece.size()) < width) {
            const std::string pad(static_cast<size_t>(width) - piece.size(), ' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
        next = index + 1;
        i = j;
    }
    return out;
}

}  // namespace tessara
