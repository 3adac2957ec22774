/*
 * Sends form requests to the online catalogue: a page address under the configured ServerUrl, the
 * fields every request carries, one POST through HttpFetch, and list pages fetched with an offset.
 * TCatalogueClient keeps no copy of the settings but reads them through settings_ at each call.
 * Only CommonFields makes and saves the installation identifier, so fields for PostRaw or PostRows
 * get hwdid from it.
 */
#include "online/catalogue_client.h"

#include <fmt/format.h>

#include <random>

#include "base/versions.h"
#include "model/error.h"
#include "online/http.h"

namespace tessara {

// Four std::random_device values, each printed as eight zero-padded upper-case hex digits: 0x1A2B
// becomes "00001A2B", so the result is always 32 characters.
std::string MakeInstallId() {
    std::random_device rd;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08X}", static_cast<uint32_t>(rd()));
    return id;
}

std::string CataloguePageUrl(const TOnlineConfig& settings, const char* page) {
    std::string base = settings.ServerUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/scripts/" + page;
}

std::vector<std::string> CatalogueFields(const TOnlineConfig& settings, const std::string& name,
                                         const std::string& mail, int32_t lcid) {
    // Only name and mail pass through EscapeText; with no InstallId the field is "hwdid=" with
    // nothing after it.
    return {std::string("appid=") + ApplicationId, "appver=" + ProgramVersion(),
            "hwdid=" + settings.InstallId,         "cl_name=" + EscapeText(name),
            "cl_mail=" + EscapeText(mail),         fmt::format("cl_lcid={}", lcid)};
}

std::string CataloguePost(const TOnlineConfig& settings, const char* page,
                          const std::vector<std::string>& fields) {
    if (settings.ServerUrl.empty()) throw Error(MsgNoServerUrl);
    HttpRequest r;
    r.Url = CataloguePageUrl(settings, page);
    r.Post = true;
    r.Fields = fields;
    // RequestTimeout is in seconds, so 30 gives 30000 ms; zero or less keeps the request's
    // default.
    if (settings.RequestTimeout > 0)
        r.TotalTimeoutMs = static_cast<long>(settings.RequestTimeout) * 1000;
    return HttpFetch(r);
}

std::vector<std::string> CataloguePostRows(const TOnlineConfig& settings, const char* page,
                                           const std::vector<std::string>& fields) {
    std::vector<std::string> rows = ReadServerRows(CataloguePost(settings, page, fields));
    CheckServerRows(rows);
    return rows;
}

TListPages FetchCatalogueList(const TOnlineConfig& settings, const char* page,
                              std::vector<std::string> fields, int32_t lcid) {
    const auto common = CatalogueFields(settings, settings.UserName, settings.UserMail, lcid);
    fields.insert(fields.end(), common.begin(), common.end());
    return ReadListPages([&](int64_t offset) {
        // Each page copies fields afresh, so offsets never pile up; the first page carries none,
        // and a later one carries a field such as "offset=50".
        std::vector<std::string> request = fields;
        if (offset > 0) request.push_back(fmt::format("offset={}", offset));
        return CataloguePost(settings, page, request);
    });
}

TCatalogueClient::TCatalogueClient(Host& host, std::function<const TOnlineConfig&()> settings,
                                   std::function<bool(const TOnlineConfig&)> saveSettings)
    : host_(host), settings_(std::move(settings)), saveSettings_(std::move(saveSettings)) {}

bool TCatalogueClient::RequireServer() {
    if (ServerSet()) return true;
    host_.ShowError(MsgNoServerUrl);
    return false;
}

void TCatalogueClient::EnsureInstallId() {
    // The server keeps what an installation published for it, so the
    // identifier is made once and kept in the configuration; a folder that
    // never talks to the catalogue keeps none.
    if (!settings_().InstallId.empty()) return;
    // The copy carries the new identifier to saveSettings_; if the save fails, Error is thrown and
    // no request goes out with an identifier that was not kept.
    TOnlineConfig changed = settings_();
    changed.InstallId = MakeInstallId();
    if (!saveSettings_(changed)) throw Error("Не удалось сохранить идентификатор установки");
}

std::vector<std::string> TCatalogueClient::CommonFields(const std::string& name,
                                                        const std::string& mail, int32_t lcid) {
    EnsureInstallId();
    return CatalogueFields(settings_(), name, mail, lcid);
}

std::string TCatalogueClient::PostRaw(const char* page, const std::vector<std::string>& fields) {
    return CataloguePost(settings_(), page, fields);
}

std::vector<std::string> TCatalogueClient::PostRows(const char* page,
                                                    const std::vector<std::string>& fields) {
    return CataloguePostRows(settings_(), page, fields);
}

}  // namespace tessara
