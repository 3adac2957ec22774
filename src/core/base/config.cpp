/*
 * Reads and writes the program's configuration sections of an INI file, keeps money as integers
 * scaled by MoneyScale, and checks single key values against fixed ranges. The readers take their
 * structs by reference, and most keep a field's current value when its key is absent or empty, so
 * reading over defaults lays the file on top of them. A value that does not parse throws an Error
 * naming the key, the value and the section. Each writer puts its fields back; the online limits
 * are written only when they differ from their defaults. ConfigValueFault works apart from the
 * readers and returns a range message or an empty string.
 */
#include "base/config.h"

#include <fmt/format.h>

#include <cmath>

#include "model/encoding.h"
#include "model/error.h"
#include "model/format.h"
#include "model/game.h"

namespace tessara {

namespace {

// Keys are read against the field's current value: absent or empty keeps
// it, a value that does not read is an error.
std::string Raw(const IniFile& ini, const char* section, const std::string& key) {
    // Absent and empty keys both come back as an empty string, and the readers below treat the two
    // alike.
    return ini.ReadString(section, key, "");
}

[[noreturn]] void BadValue(const char* section, const std::string& key, const std::string& value) {
    throw Error(fmt::format("Некорректное значение {}={} в разделе [{}]", key, value, section));
}

void ReadInt(const IniFile& ini, const char* section, const std::string& key, int32_t& field) {
    const std::string v = Raw(ini, section, key);
    if (v.empty()) return;
    int32_t x;
    if (!TryStrToInt(v, x)) BadValue(section, key, v);
    field = x;
}

void ReadBool(const IniFile& ini, const char* section, const std::string& key, bool& field) {
    // The current value goes in as 0 or 1, so an absent key keeps it; any nonzero number reads as
    // true, for example "2".
    int32_t x = field ? 1 : 0;
    ReadInt(ini, section, key, x);
    field = x != 0;
}

void ReadFloat(const IniFile& ini, const char* section, const std::string& key, double& field) {
    const std::string v = Raw(ini, section, key);
    if (v.empty()) return;
    double x;
    if (!TryParseFloat(v, x)) BadValue(section, key, v);
    field = x;
}

void ReadMoney(const IniFile& ini, const char* section, const std::string& key, TMoney& field) {
    const std::string v = Raw(ini, section, key);
    if (v.empty()) return;
    double x;
    // An amount whose magnitude exceeds MaxMoneyAmount is refused before it is scaled to the
    // integer money value.
    if (!TryParseFloat(v, x) || std::fabs(x) > MaxMoneyAmount) BadValue(section, key, v);
    field = MoneyFromAmount(x);
}

}  // namespace

std::string TConfigData::SegmentsText() const {
    std::string s;
    // Each segment value is written in decimal and joined with no separator, one entry after
    // another in MatrixSegments order.
    for (uint8_t v : MatrixSegments) s += std::to_string(v);
    return s;
}

std::array<uint8_t, MaxNumber> ParseSegmentsText(const std::string& text) {
    auto s = TConfigData::DefaultSegments();
    // One character per number, from the start of the text; positions past the end and non-digit
    // characters keep the default. Example: "12x" sets the first two and leaves the third at its
    // default.
    for (size_t i = 0; i < s.size() && i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') s[i] = static_cast<uint8_t>(text[i] - '0');
    return s;
}

TChangedFamilies ChangedFamilies(const TConfigData& before, const TConfigData& after) {
    // Three flags in order: columns, channel size and segments, where the segments are compared
    // through their text form.
    return {before.MatrixCols != after.MatrixCols, before.ChannelSize != after.ChannelSize,
            before.SegmentsText() != after.SegmentsText()};
}

void ReadGenerateDefaults(const IniFile& ini, TCombsGenerateParams& gen) {
    int32_t mode = gen.Mode;
    ReadInt(ini, "GLOBAL", "CombsGenerateMode", mode);
    gen.Mode = static_cast<uint8_t>(mode);
    // Parameters change only if the key exists, and are cut by Utf8Left to 255.
    if (ini.HasKey("GLOBAL", "CombsGenerateParameters"))
        gen.Parameters = Utf8Left(ini.ReadString("GLOBAL", "CombsGenerateParameters", ""), 255);
}

void ReadConfigSections(const IniFile& ini, TConfigData& c) {
    ReadInt(ini, "GLOBAL", "MatrixCols", c.MatrixCols);
    if (ini.HasKey("GLOBAL", "MatrixSegments"))
        c.MatrixSegments = ParseSegmentsText(ini.ReadString("GLOBAL", "MatrixSegments", ""));
    ReadInt(ini, "GLOBAL", "ChannelSize", c.ChannelSize);
    ReadMoney(ini, "STAKES", "Cost", c.Cost);
    ReadInt(ini, "STAKES", "MaxStake", c.MaxStake);
    // The count defaults to the current list size. Resizing keeps existing entries and
    // default-fills new ones, and each entry's keys are then read over its current values.
    // Example: Profits=2 reads Profit_0_* and Profit_1_*.
    int32_t profits = static_cast<int32_t>(c.Profits.size());
    ReadInt(ini, "STAKES", "Profits", profits);
    // The count is checked to 0..256 before the resize, so the file cannot ask for a negative or
    // huge list.
    if (profits < 0 || profits > 256) BadValue("STAKES", "Profits", std::to_string(profits));
    c.Profits.resize(static_cast<size_t>(profits));
    for (int i = 0; i < profits; ++i) {
        int32_t overlap = c.Profits[i].Overlap;
        ReadInt(ini, "STAKES", fmt::format("Profit_{}_Overlap", i), overlap);
        c.Profits[i].Overlap = static_cast<uint8_t>(overlap);
        ReadMoney(ini, "STAKES", fmt::format("Profit_{}_Profit", i), c.Profits[i].Profit);
    }
    ReadFloat(ini, "CDL", "Count", c.Coefs.Count);
    ReadFloat(ini, "CDL", "Deviation", c.Coefs.Deviation);
    ReadFloat(ini, "CDL", "Level", c.Coefs.Level);
    ReadBool(ini, "CDL", "UsePercents", c.Coefs.UsePercents);
    ReadBool(ini, "CDL", "UseAbsValues", c.Coefs.UseAbsValues);
}

void ReadShreddingSection(const IniFile& ini, TShreddingConfig& s) {
    for (int i = 0; i < 3; ++i) {
        const std::string key = fmt::format("Formula{}", i + 1);
        if (ini.HasKey("SHREDDING", key)) s.Formulas[i] = ini.ReadString("SHREDDING", key, "");
        // Keys are numbered from 1 in the file (Formula1, Formula1Digits) while the arrays are
        // indexed from 0.
        ReadInt(ini, "SHREDDING", key + "Digits", s.Digits[i]);
    }
}

void ReadProxySection(const IniFile& ini, TProxy& p) {
    if (ini.HasKey("PROXY", "ProxyServer")) p.Server = ini.ReadString("PROXY", "ProxyServer", "");
    ReadInt(ini, "PROXY", "ProxyPort", p.Port);
    if (ini.HasKey("PROXY", "ProxyUsername"))
        p.Username = ini.ReadString("PROXY", "ProxyUsername", "");
    if (ini.HasKey("PROXY", "ProxyPassword"))
        p.Password = ini.ReadString("PROXY", "ProxyPassword", "");
    // The mode default depends on the server just read: 0 with no server and 2 with one. An
    // explicit ProxyMode overrides either.
    int32_t mode = p.Server.empty() ? 0 : 2;
    ReadInt(ini, "PROXY", "ProxyMode", mode);
    p.Mode = static_cast<uint8_t>(mode);
    // Saved is set every time the section is read, whatever keys it held.
    p.Saved = true;
}

void ReadOnlineSection(const IniFile& ini, TOnlineConfig& o) {
    // Unlike the sections above, these strings are always assigned, so an absent key empties the
    // field.
    o.DrawsSite = ini.ReadString("ONLINE", "DrawsSite", "");
    o.ProxyListUrl = ini.ReadString("ONLINE", "ProxyListUrl", "");
    o.ServerUrl = ini.ReadString("ONLINE", "ServerUrl", "");
    o.UserName = ini.ReadString("ONLINE", "UserName", "");
    o.UserMail = ini.ReadString("ONLINE", "UserMail", "");
    o.InstallId = ini.ReadString("ONLINE", "InstallId", "");
    o.UpdateUrl = ini.ReadString("ONLINE", "UpdateUrl", "");
    // Limits out of their range fall back to the defaults.
    const TOnlineConfig def;
    // A missing key gives the default through ReadInteger, and an out-of-range value falls back to
    // it too. Example: RequestTimeout=0 or 90000 both give def.RequestTimeout.
    const auto limit = [&](const char* key, int32_t d, int32_t lo, int32_t hi) {
        const int32_t v = ini.ReadInteger("ONLINE", key, d);
        return v >= lo && v <= hi ? v : d;
    };
    o.RequestTimeout = limit("RequestTimeout", def.RequestTimeout, 1, 86400);
    o.PackageTimeout = limit("PackageTimeout", def.PackageTimeout, 1, 86400);
    o.ProxySearchTimeout = limit("ProxySearchTimeout", def.ProxySearchTimeout, 1, 86400);
    o.MaxDrawsAhead = limit("MaxDrawsAhead", def.MaxDrawsAhead, 1, 1000000);
}

void WriteOnlineSection(IniFile& ini, const TOnlineConfig& o) {
    ini.WriteString("ONLINE", "DrawsSite", o.DrawsSite);
    ini.WriteString("ONLINE", "ProxyListUrl", o.ProxyListUrl);
    ini.WriteString("ONLINE", "ServerUrl", o.ServerUrl);
    ini.WriteString("ONLINE", "UserName", o.UserName);
    ini.WriteString("ONLINE", "UserMail", o.UserMail);
    ini.WriteString("ONLINE", "InstallId", o.InstallId);
    ini.WriteString("ONLINE", "UpdateUrl", o.UpdateUrl);
    // The limits are written only when they differ from their defaults, so
    // files written before them stay as they were.
    const TOnlineConfig def;
    // A value equal to its default deletes the key.
    const auto limit = [&](const char* key, int32_t v, int32_t d) {
        if (v != d)
            ini.WriteInteger("ONLINE", key, v);
        else
            ini.DeleteKey("ONLINE", key);
    };
    limit("RequestTimeout", o.RequestTimeout, def.RequestTimeout);
    limit("PackageTimeout", o.PackageTimeout, def.PackageTimeout);
    limit("ProxySearchTimeout", o.ProxySearchTimeout, def.ProxySearchTimeout);
    limit("MaxDrawsAhead", o.MaxDrawsAhead, def.MaxDrawsAhead);
}

void WriteConfigSections(IniFile& ini, const TConfigData& c) {
    ini.WriteInteger("GLOBAL", "MatrixCols", c.MatrixCols);
    ini.WriteString("GLOBAL", "MatrixSegments", c.SegmentsText());
    ini.WriteInteger("GLOBAL", "ChannelSize", c.ChannelSize);
    // Money goes to the file as a decimal amount through FormatMoneyValue, which ReadMoney turns
    // back into integer units.
    ini.WriteString("STAKES", "Cost", FormatMoneyValue(c.Cost));
    ini.WriteInteger("STAKES", "MaxStake", c.MaxStake);
    ini.WriteInteger("STAKES", "Profits", static_cast<int32_t>(c.Profits.size()));
    for (size_t i = 0; i < c.Profits.size(); ++i) {
        ini.WriteInteger("STAKES", fmt::format("Profit_{}_Overlap", i), c.Profits[i].Overlap);
        ini.WriteString("STAKES", fmt::format("Profit_{}_Profit", i),
                        FormatMoneyValue(c.Profits[i].Profit));
    }
    ini.WriteFloat("CDL", "Count", c.Coefs.Count);
    ini.WriteFloat("CDL", "Deviation", c.Coefs.Deviation);
    ini.WriteFloat("CDL", "Level", c.Coefs.Level);
    ini.WriteBool("CDL", "UsePercents", c.Coefs.UsePercents);
    ini.WriteBool("CDL", "UseAbsValues", c.Coefs.UseAbsValues);
}

void WriteShreddingSection(IniFile& ini, const TShreddingConfig& s) {
    for (int i = 0; i < 3; ++i) {
        const std::string key = fmt::format("Formula{}", i + 1);
        ini.WriteString("SHREDDING", key, s.Formulas[i]);
        ini.WriteInteger("SHREDDING", key + "Digits", s.Digits[i]);
    }
}

void WriteGenerateDefaults(IniFile& ini, const TCombsGenerateParams& gen) {
    ini.WriteInteger("GLOBAL", "CombsGenerateMode", gen.Mode);
    ini.WriteString("GLOBAL", "CombsGenerateParameters", gen.Parameters);
}

void WriteProxySection(IniFile& ini, const TProxy& p) {
    ini.WriteInteger("PROXY", "ProxyMode", p.Mode);
    ini.WriteString("PROXY", "ProxyServer", p.Server);
    ini.WriteInteger("PROXY", "ProxyPort", p.Port);
    ini.WriteString("PROXY", "ProxyUsername", p.Username);
    ini.WriteString("PROXY", "ProxyPassword", p.Password);
}

std::string FormatMoneyValue(TMoney value) {
    // Divides the scaled integer back into an amount for the file through FormatFloat; FormatMoney
    // below uses two fixed decimals for display.
    return FormatFloat(static_cast<double>(value) / MoneyScale);
}

// llround rounds to the nearest unit, with halves rounded away from zero.
TMoney MoneyFromAmount(double amount) { return std::llround(amount * MoneyScale); }

std::string FormatMoney(TMoney value) {
    return FormatFixed(static_cast<double>(value) / MoneyScale, 2);
}

std::string ConfigValueFault(std::string_view section, std::string_view key,
                             std::string_view value) {
    struct TRange {
        const char* Section;
        // Bounds are inclusive, and the section and key are compared without regard to case.
        const char* Key;  // a trailing '*' stands for any number
        int64_t Lo, Hi;
    };
    static const TRange kRanges[] = {
        {"GLOBAL", "MatrixCols", 1, MaxNumber},  {"GLOBAL", "ChannelSize", 3, MaxNumber},
        {"GLOBAL", "CombsGenerateMode", 0, 255}, {"STAKES", "MaxStake", 7, 10},
        {"STAKES", "Profits", 0, 256},           {"STAKES", "Profit_*_Overlap", 0, BallsInDraw},
        {"SHREDDING", "Formula1Digits", 1, 5},   {"SHREDDING", "Formula2Digits", 1, 5},
        {"SHREDDING", "Formula3Digits", 1, 5},   {"PROXY", "ProxyMode", 0, 2},
        {"PROXY", "ProxyPort", 1, 65535},
    };
    // A starred pattern matches when the key starts with the head and ends with the tail, ignoring
    // case, with one or more digits between. Example: "profit_12_overlap" matches
    // "Profit_*_Overlap", while "Profit__Overlap" and "Profit_a_Overlap" do not.
    const auto keyMatches = [&](std::string_view pattern) {
        const size_t star = pattern.find('*');
        if (star == std::string_view::npos) return SameTextIgnoreCase(pattern, key);
        const std::string_view head = pattern.substr(0, star), tail = pattern.substr(star + 1);
        // A key no longer than head plus tail leaves no room for digits, so it cannot match.
        if (key.size() <= head.size() + tail.size()) return false;
        const std::string_view middle =
            key.substr(head.size(), key.size() - head.size() - tail.size());
        return SameTextIgnoreCase(head, key.substr(0, head.size())) &&
               SameTextIgnoreCase(tail, key.substr(key.size() - tail.size())) &&
               middle.find_first_not_of("0123456789") == std::string_view::npos;
    };
    for (const TRange& r : kRanges) {
        // The first entry that matches decides, and keys with no entry fall through to the money
        // check below.
        if (!SameTextIgnoreCase(r.Section, section) || !keyMatches(r.Key)) continue;
        int32_t v = 0;
        // A value that is no number at all is the reader's to refuse.
        if (!TryStrToInt(std::string(Trim(value)), v)) return {};
        // Example: MaxStake 7 and 10 pass, while 11 gives a message naming 11 and the range 7..10.
        if (v < r.Lo || v > r.Hi)
            return fmt::format("значение {} вне диапазона {}..{}", v, r.Lo, r.Hi);
        return {};
    }
    // Amounts of money: the stake cost and the prizes are never negative.
    if (SameTextIgnoreCase(section, "STAKES") &&
        (SameTextIgnoreCase(key, "Cost") || keyMatches("Profit_*_Profit"))) {
        double v = 0;
        // A value that does not parse passes here. The range 0..1e12 is inclusive, and the message
        // quotes the value as written, not as parsed.
        if (!TryParseFloat(Trim(value), v)) return {};
        if (v < 0 || v > 1e12)
            return fmt::format("значение {} вне диапазона 0..1000000000000", value);
    }
    // An empty string means no fault was found.
    return {};
}

}  // namespace tessara
