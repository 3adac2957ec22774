#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/host.h"
#include "online/server_rows.h"

namespace tessara {

inline constexpr const char* MsgNoServerUrl =
    "Не задан адрес сервера online-каталога: укажите его в ключе ServerUrl раздела [ONLINE] "
    "файла \"Tessara_6x42.ini\" (диалог \"Параметры системы\", страница \"Сетевые адреса\")";

// A new random installation identifier: 32 hexadecimal digits.
std::string MakeInstallId();

// The address of a catalogue page under ServerUrl, the fields every
// catalogue request carries (settings with their installation identifier),
// and one form sent to a page within the configured RequestTimeout. No
// host and no state: safe beside the window's thread. Throw Error.
std::string CataloguePageUrl(const TOnlineConfig& settings, const char* page);
std::vector<std::string> CatalogueFields(const TOnlineConfig& settings, const std::string& name,
                                         const std::string& mail, int32_t lcid);
std::string CataloguePost(const TOnlineConfig& settings, const char* page,
                          const std::vector<std::string>& fields);
// The rows of a page's answer, a refusal in them thrown as Error.
std::vector<std::string> CataloguePostRows(const TOnlineConfig& settings, const char* page,
                                           const std::vector<std::string>& fields);
// A list page read page by page (an offset field after the first), the
// common fields of the settings' user added to fields.
TListPages FetchCatalogueList(const TOnlineConfig& settings, const char* page,
                              std::vector<std::string> fields, int32_t lcid);

// What the scenario library and the systems catalogue share of talking to
// the catalogue: the configured server, the installation identifier made at
// the first request that needs it, and the requests.
class TCatalogueClient {
  public:
    // saveSettings keeps the installation identifier once it is made.
    TCatalogueClient(Host& host, std::function<const TOnlineConfig&()> settings,
                     std::function<bool(const TOnlineConfig&)> saveSettings);

    const TOnlineConfig& Settings() const { return settings_(); }
    bool ServerSet() const { return !settings_().ServerUrl.empty(); }
    // Shows the one message of a missing server address; false then.
    bool RequireServer();
    // Makes and keeps the identifier when there is none yet; throws Error.
    void EnsureInstallId();
    // The common fields, with the identifier made first.
    std::vector<std::string> CommonFields(const std::string& name, const std::string& mail,
                                          int32_t lcid);
    std::string PostRaw(const char* page, const std::vector<std::string>& fields);
    std::vector<std::string> PostRows(const char* page, const std::vector<std::string>& fields);

  private:
    Host& host_;
    std::function<const TOnlineConfig&()> settings_;
    std::function<bool(const TOnlineConfig&)> saveSettings_;
};

}  // namespace tessara
