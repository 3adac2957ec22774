/*
 * Turns an HttpRequest into one blocking libcurl transfer, a GET or a form POST, whose body is
 * returned as a string or streamed into a file. Each entry point ends in Perform, which sets up a
 * fresh easy handle per call with http and https only, certificate and host-name checks and TLS
 * 1.2 or newer. Perform then writes through WriteBody into a Sink that enforces the size limit.
 * Failures become Error with a message in the user's language followed by libcurl's own words.
 * DownloadToFile renames its side file only after flush, fsync and close all succeed.
 */
#include "online/http.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"

namespace tessara {

namespace {

constexpr const char* kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr const char* kAcceptEncoding = "gzip, deflate, sdch";
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/47.0.2526.80 Safari/537.36";

// curl_global_init must run once before any handle and is not thread-safe; std::call_once lets the
// first caller run it while any others wait.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Where a body goes: into memory, or into an open file.
struct Sink {
    std::string body;
    std::FILE* file = nullptr;
    std::string path;  // of the file, for a failure's text
    int64_t size = 0;
    int64_t max = MaxBodyBytes;
    // tooLarge and writeError record why WriteBody stopped, since libcurl reports either case only
    // as a write error.
    bool tooLarge = false;
    int writeError = 0;
};

// Counts the decoded bytes, so a small compressed body that inflates beyond
// the limit is refused as well.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // Checked before storing, so nothing beyond max is kept: with max 100 and 90 bytes stored, a
    // 20-byte chunk is refused, and returning 0 makes libcurl abort the transfer.
    if (sink->size + static_cast<int64_t>(n) > sink->max) {
        sink->tooLarge = true;
        return 0;
    }
    if (sink->file) {
        if (std::fwrite(data, 1, n, sink->file) != n) {
            // EIO is used when fwrite left errno at 0, so writeError is nonzero whenever the write
            // failed.
            sink->writeError = errno ? errno : EIO;
            return 0;
        }
    } else {
        sink->body.append(data, n);
    }
    sink->size += static_cast<int64_t>(n);
    return n;
}

int ProgressCallback(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    const auto* request = static_cast<const HttpRequest*>(user);
    // Only the download counters are passed on, with total 0 while it is unknown; a false from
    // Progress returns 1, which aborts with CURLE_ABORTED_BY_CALLBACK and so shows
    // MsgNetCancelled.
    return request->Progress(static_cast<int64_t>(now), static_cast<int64_t>(total)) ? 0 : 1;
}

// A failure in the user's language, with the library's own words after it.
std::string FailureText(CURL* c, CURLcode rc, const char* errorText) {
    // errorText is the buffer libcurl fills through CURLOPT_ERRORBUFFER; when it stayed empty, the
    // generic text for rc is used.
    const std::string own =
        errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(rc));
    std::string text;
    switch (rc) {
        case CURLE_COULDNT_CONNECT:
            text = MsgNetNoConnection;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            text = MsgNetTimeout;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            text = MsgNetNameNotFound;
            break;
        case CURLE_COULDNT_RESOLVE_PROXY:
            text = MsgNetProxyNotFound;
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            text = MsgNetCertificate;
            break;
        case CURLE_SSL_CONNECT_ERROR:
            text = MsgNetTls;
            break;
        case CURLE_HTTP_RETURNED_ERROR: {
            long status = 0;
            // CURLOPT_FAILONERROR turns a status of 400 or more into this code, and the status
            // (for example 404) is read back for the message.
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
            text = fmt::format(MsgNetHttpStatus, status);
            break;
        }
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            text = MsgNetBroken;
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            text = MsgNetCancelled;
            break;
        default:
            text = MsgNetFailed;
    }
    return text + ": " + own;
}

// Each field is split at its first '=' and both halves are encoded, with fields joined by '&':
// {"a=1 2", "b=x=y"} gives "a=1+2&b=x%3Dy". A field without '=' goes as its encoded name alone,
// and no fields give an empty body.
std::string FormBody(const std::vector<std::string>& fields) {
    std::string body;
    for (const std::string& line : fields) {
        if (!body.empty()) body += '&';
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            body += UrlEncode(line);
        } else {
            body += UrlEncode(std::string_view(line).substr(0, eq));
            body += '=';
            body += UrlEncode(std::string_view(line).substr(eq + 1));
        }
    }
    return body;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Unreserved ASCII stays, a space becomes '+', and every other byte becomes its own %XX,
        // so the two UTF-8 bytes C3 A9 give "%C3%A9".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string BodyTooLargeMessage(int64_t maxBytes) {
    constexpr int64_t kMiB = int64_t{1024} * 1024;
    // A whole number of MiB is shown in MiB and anything else in bytes: 10485760 gives "10 МиБ",
    // and 1000 gives "1000 байт".
    const std::string limit = maxBytes % kMiB == 0 ? std::to_string(maxBytes / kMiB) + " МиБ"
                                                   : std::to_string(maxBytes) + " байт";
    return "Ответ сервера превышает допустимый размер (" + limit + ")";
}

namespace {

// Runs one request into the sink (whose limit is the request's).
void Perform(const HttpRequest& request, Sink& sink) {
    GlobalInit();
    // A fresh handle for each request, so no option or connection carries over from an earlier
    // one.
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw Error("curl_easy_init failed");
    CURL* c = curl.get();

    // Zeroed so FailureText can tell when libcurl wrote nothing into it.
    char errorText[CURL_ERROR_SIZE] = {0};
    sink.max = request.MaxBody;
    std::unique_ptr<curl_slist, SlistDeleter> headers(
        curl_slist_append(nullptr, (std::string("Accept: ") + kAccept).c_str()));
    // Kept alive until curl_easy_perform returns, since CURLOPT_POSTFIELDS points at this buffer
    // without copying it.
    const std::string form = request.Post ? FormBody(request.Fields) : std::string();

    curl_easy_setopt(c, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are bound to the same two schemes, so a Location naming any other scheme ends the
    // transfer.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.FollowRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // A body announced as larger than MaxBody is refused with CURLE_FILESIZE_EXCEEDED, which gets
    // the same message as a refusal by WriteBody.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxBody));

    // Forged pages and packages must not get in: the certificate is checked
    // against the system's store, and nothing older than TLS 1.2 is spoken.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // A club's server may hold a certificate of the club's own authority:
    // TESSARA_CA_FILE names the PEM file of the authorities to trust instead
    // of the system's store.
    if (const char* ca = std::getenv("TESSARA_CA_FILE"); ca && *ca)
        curl_easy_setopt(c, CURLOPT_CAINFO, ca);

    if (request.ConnectTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.ConnectTimeoutMs);
    if (request.TotalTimeoutMs > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.TotalTimeoutMs);
    // libcurl's progress callback is off by default and is switched on only when the request has
    // one.
    if (request.Progress) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &request);
    }
    if (request.ReadTimeoutMs > 0) {
        // A transfer that stalls (or never starts) for the read time-out ends
        // with the library's time-out error.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Milliseconds are rounded up to whole seconds: 1500 gives 2 s, and any value from 1 to
        // 1000 gives 1 s.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, (request.ReadTimeoutMs + 999) / 1000);
    }

    // An empty proxy also keeps proxies from the environment out.
    if (request.Proxy.Host.empty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    } else {
        curl_easy_setopt(c, CURLOPT_PROXY, request.Proxy.Host.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(request.Proxy.Port));
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        // Basic authentication is set only when a user name or a password is given.
        if (!request.Proxy.Username.empty() || !request.Proxy.Password.empty()) {
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, request.Proxy.Username.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, request.Proxy.Password.c_str());
        }
    }

    if (request.Post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, form.c_str());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        // Checked in this order because a refusal by WriteBody also ends as a plain write error:
        // the size first, then a failed file write with its path, then the general message.
        if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            throw Error(BodyTooLargeMessage(request.MaxBody));
        if (sink.writeError) throw Error(ErrnoText(sink.writeError) + ": " + sink.path);
        throw Error(FailureText(c, rc, errorText));
    }
}

}  // namespace

std::string HttpFetch(const HttpRequest& request) {
    Sink sink;
    Perform(request, sink);
    return std::move(sink.body);
}

std::string HttpGetText(const std::string& url, bool followRedirects) {
    HttpRequest r;
    r.Url = url;
    r.FollowRedirects = followRedirects;
    return HttpFetch(r);
}

std::string HttpPostForm(const std::string& url, const std::vector<std::string>& fields,
                         bool followRedirects) {
    HttpRequest r;
    r.Url = url;
    r.FollowRedirects = followRedirects;
    r.Post = true;
    r.Fields = fields;
    return HttpFetch(r);
}

void DownloadToFile(const std::string& url, const std::string& fileName, int64_t maxBytes,
                    long totalTimeoutMs, const std::function<bool(int64_t, int64_t)>& progress) {
    HttpRequest r;
    r.Url = url;
    r.MaxBody = maxBytes;
    r.TotalTimeoutMs = totalTimeoutMs;
    r.Progress = progress;
    Sink sink;
    // Bytes go to fileName plus ".part~", so a failed download never leaves a half-written file
    // under the final name.
    sink.path = fileName + ".part~";
    sink.file = std::fopen(sink.path.c_str(), "wbe");
    if (!sink.file) throw Error(ErrnoText(errno) + ": " + sink.path);
    // For failures after Perform: closes the file if it is still open, deletes the partial file
    // and throws with the final name.
    const auto fail = [&](int err, const std::string& what) {
        if (sink.file) std::fclose(sink.file);
        ::unlink(sink.path.c_str());
        throw Error(ErrnoText(err) + ": " + what);
    };
    try {
        Perform(r, sink);
    } catch (...) {
        std::fclose(sink.file);
        ::unlink(sink.path.c_str());
        throw;
    }
    // Flushed and synced before the rename, so the final name appears only once the data is on
    // disk.
    if (std::fflush(sink.file) != 0 || ::fsync(::fileno(sink.file)) != 0) fail(errno, fileName);
    const int closed = std::fclose(sink.file);
    // Nulled before the result is checked, so fail does not close the file a second time.
    sink.file = nullptr;
    if (closed != 0) fail(errno, fileName);
    if (std::rename(sink.path.c_str(), fileName.c_str()) != 0) fail(errno, fileName);
}

// Adds '&' only when both parts are non-empty: ("a=1", "b=2") gives "a=1&b=2", and ("", "b=2")
// gives "b=2".
std::string JoinQuery(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string r(a);
    r += '&';
    r += b;
    return r;
}

std::string UrlDirectory(std::string_view url) {
    const size_t slash = url.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    return std::string(url.substr(0, slash + 1));
}

bool IsLoopbackHttpUrl(std::string_view url) {
    const std::string lower = Utf8ToLower(url);
    if (!lower.starts_with("http://")) return false;
    const std::string_view rest = std::string_view(lower).substr(7);
    // "[::1]" counts only when it ends the string or is followed by a port or a path.
    if (rest.starts_with("[::1]")) return rest.size() == 5 || rest[5] == ':' || rest[5] == '/';
    const std::string_view host = rest.substr(0, rest.find_first_of(":/?#"));
    // A literal address of 127.0.0.0/8 only: a name could resolve anywhere.
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    for (const char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

bool IsSecureUrl(std::string_view url) {
    return url.size() >= 8 && SameTextIgnoreCase(url.substr(0, 8), "https://");
}

}  // namespace tessara
