/*
 * Parses Windows-1251 INI bytes into ordered sections of entries, looks names up without regard to
 * case, and writes them back with CR LF. Parse, WriteString and EraseSection keep sectionIndex_
 * mapping each folded section name to its position in sections_. Typed reads fall back to the
 * default on a missing key or an unreadable value. ViewState parses its file again only when the
 * stat stamp changes; each write rewrites the whole file and drops the cache.
 */
#include "base/ini_file.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <unordered_map>

#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "model/game.h"

namespace tessara {

IniFile IniFile::Parse(std::string_view cp1251) {
    IniFile ini;
    Section* current = nullptr;
    // Folded key name -> entry of the current section: a file costs its
    // length, however many sections and keys it has.
    std::unordered_map<std::string, size_t> keys;
    int lineNo = 0;
    // Records only the first malformed line; later malformed lines are still skipped but not
    // reported.
    const auto broken = [&](std::string_view text) {
        if (ini.brokenLine_ == 0) {
            ini.brokenLine_ = lineNo;
            ini.brokenText_ = std::string(text);
        }
    };
    for (const std::string& raw : SplitLines(cp1251)) {
        ++lineNo;
        const std::string line = Cp1251ToUtf8(raw);
        const std::string_view t = Trim(line);
        if (t.empty() || t.front() == ';' || t.front() == '#') continue;
        if (t.front() == '[') {
            const size_t close = t.find(']');
            // A new header ends the previous section even when it is malformed, so keys after an
            // unclosed '[' line are dropped by the !current check below.
            current = nullptr;
            keys.clear();
            if (close == std::string_view::npos) {
                broken(t);
                continue;
            }
            const std::string name(Trim(t.substr(1, close - 1)));
            // A repeated header reopens the existing section, and the loop below seeds keys with
            // its entries, so duplicate keys overwrite instead of appending.
            current = ini.FindSection(name);
            if (!current) {
                ini.sectionIndex_.emplace(Utf8ToLower(name), ini.sections_.size());
                ini.sections_.push_back({name, {}});
                current = &ini.sections_.back();
            }
            for (size_t i = 0; i < current->Entries.size(); ++i)
                keys.emplace(Utf8ToLower(current->Entries[i].Key), i);
            continue;
        }
        const size_t eq = t.find('=');
        // A line without '=' or starting with '=' (an empty key) counts as broken; "k=" gives key
        // "k" with an empty value.
        if (eq == std::string_view::npos || eq == 0) {
            broken(t);
            continue;
        }
        // Well-formed keys before any section header are dropped without being reported as broken.
        if (!current) continue;
        const std::string key(Trim(t.substr(0, eq)));
        const std::string value(Trim(t.substr(eq + 1)));
        // A duplicate key keeps its first position and the letter case of its first name but takes
        // the last value: "A=1" then "a=2" leaves "A=2".
        const auto [it, added] = keys.emplace(Utf8ToLower(key), current->Entries.size());
        if (added)
            current->Entries.push_back({key, value});
        else
            current->Entries[it->second].Value = value;
    }
    return ini;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    const auto it = sectionIndex_.find(Utf8ToLower(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    return const_cast<IniFile*>(this)->FindSection(name);
}

IniFile IniFile::Load(const std::string& path) {
    // A missing file gives an empty IniFile rather than an error; the read is capped at
    // MaxSettingsFileBytes.
    if (!FileExists(path)) return {};
    return Parse(ReadFileBytes(path, MaxSettingsFileBytes));
}

std::string IniFile::Serialize() const {
    std::string out;
    for (const auto& s : sections_) {
        out += "[" + s.Name + "]\r\n";
        for (const auto& e : s.Entries) out += e.Key + "=" + e.Value + "\r\n";
        out += "\r\n";
    }
    return Utf8ToCp1251(out);
}

void IniFile::Save(const std::string& path) const { WriteFileAtomic(path, Serialize()); }

const IniFile::Entry* IniFile::Find(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    const std::string folded = Utf8ToLower(key);
    for (const auto& e : s->Entries)
        if (Utf8ToLower(e.Key) == folded) return &e;
    return nullptr;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    return Find(section, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    const Entry* e = Find(section, key);
    return e ? e->Value : std::string(def);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    const Entry* e = Find(section, key);
    // A value that StrToIntDef cannot read gives def, the same as a missing key.
    return e ? StrToIntDef(e->Value, def) : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    const Entry* e = Find(section, key);
    double v;
    // Takes "." or "," as the separator; a value that is partly numeric or not finite gives def.
    return e && TryParseFloat(e->Value, v) ? v : def;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section* target = FindSection(section);
    // A missing section is appended at the end and indexed at that position, which keeps the index
    // aligned with sections_.
    if (!target) {
        sectionIndex_.emplace(Utf8ToLower(section), sections_.size());
        sections_.push_back({std::string(section), {}});
        target = &sections_.back();
    }
    for (auto& e : target->Entries)
        if (SameTextIgnoreCase(e.Key, key)) {
            e.Value = std::string(value);
            return;
        }
    target->Entries.push_back({std::string(key), std::string(value)});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FormatFloat(value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    if (Section* s = FindSection(section))
        std::erase_if(s->Entries, [&](const Entry& e) { return SameTextIgnoreCase(e.Key, key); });
}

void IniFile::EraseSection(std::string_view section) {
    std::erase_if(sections_, [&](const Section& s) { return SameTextIgnoreCase(s.Name, section); });
    // Erasing shifts later sections down, so the folded-name index is rebuilt from scratch.
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        sectionIndex_.emplace(Utf8ToLower(sections_[i].Name), i);
}

std::string FormatFloat(double value) {
    char buf[400];  // fixed notation of the largest double fits
    // Fixed format without a precision gives the shortest digits that read back to the same double
    // and never an exponent: 1e20 becomes "100000000000000000000".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    // Negative zero would print as "-0"; it is normalized so that 0 and -0 give the same text.
    if (s == "-0") s = "0";
    return s;
}

bool TryParseFloat(std::string_view text, double& value) {
    // Trims the text and maps every ',' to '.', so "1,5" reads as 1.5, while "1,000.5" becomes
    // "1.000.5" and fails.
    std::string s(Trim(text));
    for (char& c : s)
        if (c == ',') c = '.';
    if (s.empty()) return false;
    const char* begin = s.data();
    if (*begin == '+') ++begin;
    double v;
    const auto r = std::from_chars(begin, s.data() + s.size(), v);
    // The whole text must be consumed and the result must be finite: "12abc", "inf", "nan" and
    // out-of-range values all fail.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

const IniFile& ViewState::Cached() const {
    // The file is parsed again only when it changed on disk: a window reads
    // dozens of keys at a time.
    struct stat st;
    TFileStamp stamp;
    // If stat fails, for example on a missing file, the stamp keeps its defaults with Exists
    // false, and that stamp differs from any stamp of an existing file.
    if (::stat(path_.c_str(), &st) == 0)
        stamp = {true,
                 static_cast<uint64_t>(st.st_dev),
                 static_cast<uint64_t>(st.st_ino),
                 static_cast<int64_t>(st.st_size),
                 static_cast<int64_t>(st.st_mtim.tv_sec),
                 static_cast<int64_t>(st.st_mtim.tv_nsec)};
    // Reloads when there is no cache yet or when device, inode, size or modification time differ,
    // so a replaced file is noticed.
    if (!cache_ || !(stamp == cacheStamp_)) {
        cache_.reset();
        cache_ = std::make_shared<IniFile>(IniFile::Load(path_));
        cacheStamp_ = stamp;
    }
    return *cache_;
}

void ViewState::Store(const IniFile& ini) const {
    cache_.reset();
    ini.Save(path_);
}

int32_t ViewState::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
    return Cached().ReadInteger(section, key, def);
}

bool ViewState::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return Cached().ReadBool(section, key, def);
}

std::string ViewState::ReadString(std::string_view section, std::string_view key,
                                  std::string_view def) const {
    return Cached().ReadString(section, key, def);
}

void ViewState::WriteInteger(std::string_view section, std::string_view key, int32_t value) const {
    // Works on a copy of the cached file; Store drops the cache before saving, so the next read
    // parses the file from disk again.
    IniFile ini = Cached();
    ini.WriteInteger(section, key, value);
    Store(ini);
}

void ViewState::WriteBool(std::string_view section, std::string_view key, bool value) const {
    WriteInteger(section, key, value ? 1 : 0);
}

void ViewState::WriteString(std::string_view section, std::string_view key,
                            std::string_view value) const {
    IniFile ini = Cached();
    ini.WriteString(section, key, value);
    Store(ini);
}

}  // namespace tessara
