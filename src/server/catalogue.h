#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "sqlite_db.h"

namespace tessara::server {

// The fields of one form request, as the HTTP layer decoded them.
using TFormFields = std::multimap<std::string, std::string>;

// What one list answer and one installation may hold. A list answer is cut
// at whichever of its two limits comes first (one row always goes out), so no
// answer grows with the catalogue; the client asks for the next page by
// "offset".
struct TCatalogueLimits {
    int ListPageRows = 200;
    size_t ListPageBytes = 2 * 1024 * 1024;
    // Scenarios and systems together, per installation identifier.
    int EntriesPerInstallation = 200;
    int64_t BytesPerInstallation = int64_t{32} * 1024 * 1024;
};

// The scenario and systems catalogues over one SQLite database. Every
// request takes the form fields and gives the answer text in the row format;
// a refused request gives an "<error>" row, never an exception.
//
// Who may change what: each scenario and system is bound to the e-mail and
// the installation identifier that published it, and a replace or delete
// must come from both. The installation identifier is the owner's secret: no
// answer carries it, and an author's e-mail goes out only to that author.
class TCatalogue {
  public:
    // Opens or creates the database (WAL journal); throws Error.
    explicit TCatalogue(const std::string& dbPath, const TCatalogueLimits& limits = {});

    std::string ScriptList(const TFormFields& f);
    std::string ScriptData(const TFormFields& f);
    std::string PutScript(const TFormFields& f);
    std::string CheckTitle(const TFormFields& f);
    std::string SetRate(const TFormFields& f);
    std::string ScriptRates(const TFormFields& f);

    std::string SystemList(const TFormFields& f);
    std::string SystemData(const TFormFields& f);
    std::string PutSystem(const TFormFields& f);

    // FULL: an acknowledged write is on disk before the answer; NORMAL (the
    // default): it survives a crash of the server but maybe not of the
    // machine.
    void SetSynchronous(bool full);

    // Seconds since 1970 (UTC); tests move the clock.
    void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

  private:
    template <class Fn>
    std::string Answer(Fn&& fn);
    int64_t Now() const { return clock_(); }
    // The number of public scenarios, kept until a scenario changes.
    int64_t PublicScripts();
    void CheckQuota(const std::string& hwdid, int64_t replacedId, const char* table,
                    size_t newBytes);

    TCatalogueLimits limits_;
    int64_t publicScripts_ = -1;
    std::mutex mutex_;  // one connection, one request at a time
    TSqliteDb db_;
    std::function<int64_t()> clock_;
};

// The name a known application identifier stands for; unknown ones show as
// they were sent.
std::string ApplicationName(const std::string& appId);

// "yyyy-mm-dd hh:mm:ss" of a UTC time; empty for 0.
std::string FormatUtc(int64_t seconds);

}  // namespace tessara::server
