/*
 * Checks the HTTP client's fetch, post and download calls against a local test server, along with
 * a few URL string helpers. The fixture registers one route per behaviour, covering echoed
 * headers, compressed and broken bodies, a redirect, a 404, bodies over the limit and a form echo,
 * and then starts the server. Each test calls HttpGetText, HttpPostForm, DownloadToFile or
 * HttpFetch on those routes and compares either the body or the error text that ErrorOf catches.
 * The timeout, TLS and proxy tests build their own servers, because each needs a server that
 * behaves differently from the fixture's.
 */
#include "online/http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "local_server.h"
#include "model/error.h"
#include "model/files.h"
#include "test_support.h"

namespace tessara {
namespace {

using test::Compress;
using test::LocalServer;

// Turns a thrown tessara Error into its message so tests can compare error text directly. A call
// that does not throw yields the "<no error>" sentinel, and exceptions of any other type pass
// through to the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "<no error>";
}

class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every route is registered on the server before Start is called at the end of SetUp.
        auto& s = server_.Http();
        s.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            // Echoes the three request headers the client sent, one per line, in the order the
            // SendsTheSharedHeaders test expects.
            res.set_content(req.get_header_value("Accept") + "\n" +
                                req.get_header_value("Accept-Encoding") + "\n" +
                                req.get_header_value("User-Agent"),
                            "application/octet-stream");
        });
        s.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            // The flag is true for the gzip route and false for the deflate one, so both encodings
            // the client advertises are served. The non-ASCII text checks that decoding returns
            // the bytes unchanged.
            res.set_content(Compress("сжатая страница", true), "application/octet-stream");
        });
        s.Get("/deflate", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "deflate");
            res.set_content(Compress("deflated page", false), "application/octet-stream");
        });
        s.Get("/badgzip", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            // The explicit length is needed because the embedded zero byte would otherwise end the
            // string early. The header marks the body as gzip, but what follows is not a valid
            // deflate stream, so decoding must fail.
            res.set_content(std::string("\x1f\x8b\x08\x00garbage that is no deflate stream", 38),
                            "application/octet-stream");
        });
        s.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
        s.Get("/target", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("arrived", "text/plain");
        });
        s.Get("/missing",
              [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/short", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("new", "application/octet-stream");
        });
        s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            // One byte over MaxBodyBytes and sent uncompressed with its length, so the limit is
            // hit by the plain body size.
            res.set_content(std::string(static_cast<size_t>(MaxBodyBytes) + 1, 'x'),
                            "application/octet-stream");
        });
        // Small on the wire, beyond the limit once decoded, sent in chunks
        // so no length warns the client beforehand.
        s.Get("/bomb", [](const httplib::Request&, httplib::Response& res) {
            // Held by shared_ptr so the chunk provider, which runs after this handler returns,
            // keeps the compressed body alive.
            auto packed = std::make_shared<std::string>(
                Compress(std::string(static_cast<size_t>(MaxBodyBytes) + 4096, '\0'), true));
            res.set_header("Content-Encoding", "gzip");
            res.set_chunked_content_provider(
                "application/octet-stream", [packed](size_t offset, httplib::DataSink& sink) {
                    // Once the offset passes the end, the provider ends the chunked stream and
                    // reports success.
                    if (offset >= packed->size()) {
                        sink.done();
                        return true;
                    }
                    // Each chunk is at most 64 KiB. For example, the call at offset 0 writes
                    // min(65536, size) bytes.
                    const size_t n = std::min<size_t>(65536, packed->size() - offset);
                    return sink.write(packed->data() + offset, n);
                });
        });
        s.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            // Echoes the request's content type and raw body so the test sees exactly how the
            // client encoded the fields.
            res.set_content(req.get_header_value("Content-Type") + "\n" + req.body,
                            "application/octet-stream");
        });
        server_.Start();
    }
    std::string Url(const std::string& path) const { return server_.Url() + path; }

    LocalServer server_;
};

TEST_F(HttpTest, SendsTheSharedHeaders) {
    EXPECT_EQ(HttpGetText(Url("/headers")),
              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\n"
              "gzip, deflate, sdch\n"
              "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/47.0.2526.80 Safari/537.36");
}

TEST_F(HttpTest, DecodesCompressedBodiesAndRefusesBrokenOnes) {
    EXPECT_EQ(HttpGetText(Url("/gzip")), "сжатая страница");
    EXPECT_EQ(HttpGetText(Url("/deflate")), "deflated page");
    const std::string err = ErrorOf([&] { HttpGetText(Url("/badgzip")); });
    EXPECT_NE(err, "<no error>");
    // The error must not quote the undecodable body back to the user.
    EXPECT_EQ(err.find("garbage"), std::string::npos) << err;
}

TEST_F(HttpTest, FollowsRedirectsUnlessToldNot) {
    // With following enabled the client reaches /target. With it disabled, the body it returns is
    // not the target's text.
    EXPECT_EQ(HttpGetText(Url("/redirect"), true), "arrived");
    EXPECT_NE(HttpGetText(Url("/redirect"), false), "arrived");
}

TEST_F(HttpTest, HttpErrorsAndRefusedConnectionsRaiseTheLibraryText) {
    // The common failures speak Russian first, then the library's own words.
    const std::string missing = ErrorOf([&] { HttpGetText(Url("/missing")); });
    EXPECT_TRUE(missing.starts_with("Сервер ответил ошибкой HTTP 404: ")) << missing;
    // The address uses the port that DeadPort returns, which the test expects to refuse
    // connections.
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::DeadPort()) + "/";
    const std::string refused = ErrorOf([&] { HttpGetText(dead); });
    EXPECT_TRUE(refused.starts_with("Нет соединения с сервером: ")) << refused;
    // "onnect" matches the library's wording whether it begins with a capital letter or not.
    EXPECT_NE(refused.find("onnect"), std::string::npos);
    // Only the web's own protocols are spoken, whatever an address says.
    EXPECT_NE(ErrorOf([&] { HttpGetText("file:///etc/passwd"); }), "<no error>");
}

TEST_F(HttpTest, PostsFieldsUrlEncoded) {
    // Spaces become '+', '&' becomes %26, and Cyrillic letters are percent-encoded from UTF-8.
    // Only the first '=' splits name from value, so "q=a=b" is sent as q=a%3Db.
    EXPECT_EQ(HttpPostForm(Url("/form"), {"appid=T 42", "cl_name=Иван & Co", "q=a=b"}),
              "application/x-www-form-urlencoded\n"
              "appid=T+42&cl_name=%D0%98%D0%B2%D0%B0%D0%BD+%26+Co&q=a%3Db");
}

TEST_F(HttpTest, RefusesBodiesOverTheLimit) {
    EXPECT_EQ(ErrorOf([&] { HttpGetText(Url("/huge")); }), MsgBodyTooLarge);
    // The compressed /bomb body is small, but it is refused all the same, so the limit applies to
    // the decoded size rather than to the bytes received.
    EXPECT_EQ(ErrorOf([&] { HttpGetText(Url("/bomb")); }), MsgBodyTooLarge);
}

TEST_F(HttpTest, DownloadReplacesTheWholeFileOnlyOnSuccess) {
    test::TempDir dir;
    const std::string file = JoinPath(dir.Path(), "update.bin");
    WriteFileAtomic(file, "a much longer old content");
    DownloadToFile(Url("/short"), file);
    // The shorter new body leaves none of the old, longer content behind.
    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_NE(ErrorOf([&] { DownloadToFile(Url("/missing"), file); }), "<no error>");
    // A failed download leaves the previous file untouched.
    EXPECT_EQ(ReadFileBytes(file), "new");
}

TEST_F(HttpTest, DownloadGoesToDiskUpToItsOwnLimit) {
    test::TempDir dir;
    const std::string file = JoinPath(dir.Path(), "package.upd");
    WriteFileAtomic(file, "old");
    // A page's limit by default; a larger one for a file on disk.
    EXPECT_EQ(ErrorOf([&] { DownloadToFile(Url("/huge"), file); }), MsgBodyTooLarge);
    EXPECT_EQ(ReadFileBytes(file), "old");
    DownloadToFile(Url("/huge"), file, 2 * MaxBodyBytes);
    // With twice the limit, the MaxBodyBytes + 1 byte body is written whole.
    EXPECT_EQ(std::filesystem::file_size(file), static_cast<uintmax_t>(MaxBodyBytes) + 1);
    EXPECT_EQ(ErrorOf([&] { DownloadToFile(Url("/short"), file, 2); }),
              "Ответ сервера превышает допустимый размер (2 байт)");
    EXPECT_EQ(std::filesystem::file_size(file), static_cast<uintmax_t>(MaxBodyBytes) + 1);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    // The default-limit message is the same text as BodyTooLargeMessage built for MaxBodyBytes.
    EXPECT_EQ(BodyTooLargeMessage(MaxBodyBytes), MsgBodyTooLarge);
}

TEST(HttpTimeouts, ServerThatSaysNothingEndsWithTheTimeout) {
    test::SilentPort silent;
    HttpRequest r;
    r.Url = silent.Url();
    // A 1000 ms read timeout is reported as "1 seconds" in the error text.
    r.ReadTimeoutMs = 1000;
    const auto start = std::chrono::steady_clock::now();
    const std::string err = ErrorOf([&] { HttpFetch(r); });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(err.find("1 seconds"), std::string::npos) << err;
    EXPECT_TRUE(err.starts_with("Превышено время ожидания ответа сервера: ")) << err;
    // The 5-second bound leaves slack over the 1-second timeout while still catching a request
    // that hangs.
    EXPECT_LT(took, std::chrono::seconds(5));
}

// A server that keeps sending 3 bytes a second never trips the stall guard;
// the overall deadline ends the request all the same. A download that its
// caller cancels ends at once and leaves the old file.
TEST(HttpTimeouts, ASlowServerEndsAtTheOverallDeadline) {
    LocalServer slow;
    std::atomic<bool> stop{false};
    // The handler writes 3 bytes a second for up to 60 seconds. The stop flag ends its loop early.
    slow.Http().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/html", [&](size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 60 && !stop; ++i) {
                if (!sink.write("abc", 3)) return false;
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            sink.done();
            return true;
        });
    });
    slow.Start();
    HttpRequest r;
    r.Url = slow.Url() + "/slow";
    // The 2.5-second overall deadline is reached long before the 60-second stream would end.
    r.TotalTimeoutMs = 2500;
    const std::string err = ErrorOf([&] { HttpFetch(r); });
    EXPECT_TRUE(err.starts_with("Превышено время ожидания ответа сервера: ")) << err;

    test::TempDir dir;
    const std::string file = JoinPath(dir.Path(), "package.upd");
    WriteFileAtomic(file, "old");
    int calls = 0;
    const std::string cancelled = ErrorOf([&] {
        DownloadToFile(slow.Url() + "/slow", file, MaxBodyBytes, 60000,
                       [&](int64_t, int64_t) { return ++calls < 3; });
    });
    EXPECT_TRUE(cancelled.starts_with("Загрузка отменена: ")) << cancelled;
    EXPECT_EQ(ReadFileBytes(file), "old");
    // Ends the slow handler's write loop at the close of the test.
    stop = true;
}

TEST(HttpTls, RefusesASelfSignedCertificate) {
    LocalServer tls(test::MakeSelfSignedServer());
    tls.Http().Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("forged draws", "text/plain");
    });
    tls.Start();
    // The server's certificate is self-signed, and the request must fail with the verification
    // prefix and the library's certificate text.
    const std::string err = ErrorOf([&] { HttpGetText(tls.Url("https") + "/"); });
    EXPECT_TRUE(err.starts_with("Сертификат сервера не прошёл проверку: ")) << err;
    EXPECT_NE(err.find("certificate"), std::string::npos) << err;
}

TEST(HttpProxy, GoesThroughAForwardProxyWithBasicCredentials) {
    LocalServer origin;
    origin.Http().Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("через прокси", "text/html");
    });
    origin.Start();
    test::ForwardProxy proxy("user", "pa:ss");
    HttpRequest r;
    r.Url = origin.Url() + "/page";
    // The password contains a colon, which checks that the basic credentials carry it whole.
    r.Proxy = {"127.0.0.1", proxy.Port(), "user", "pa:ss"};
    EXPECT_EQ(HttpFetch(r), "через прокси");
    EXPECT_EQ(proxy.Forwarded(), 1);

    r.Proxy.Password = "wrong";
    // A wrong password is refused by the proxy with status 407, and that code appears in the error
    // text.
    EXPECT_NE(ErrorOf([&] { HttpFetch(r); }).find("407"), std::string::npos);
    EXPECT_EQ(proxy.Refused(), 1);
}

TEST(HttpHelpers, QueryAndUrlPieces) {
    // An empty side is dropped, so '&' only joins two non-empty parts.
    EXPECT_EQ(JoinQuery("a=1", "b=2"), "a=1&b=2");
    EXPECT_EQ(JoinQuery("", "b=2"), "b=2");
    EXPECT_EQ(JoinQuery("a=1", ""), "a=1");
    EXPECT_EQ(JoinQuery("", ""), "");
    // Everything up to and including the last '/' is kept, and the file name and query are
    // dropped. A string with no '/' gives "".
    EXPECT_EQ(UrlDirectory("https://host/dir/file.php?x=1"), "https://host/dir/");
    EXPECT_EQ(UrlDirectory("nothing"), "");
    // The scheme is matched regardless of letter case. "https:/" is rejected because it lacks the
    // second slash.
    EXPECT_TRUE(IsSecureUrl("HTTPS://host"));
    EXPECT_FALSE(IsSecureUrl("http://host"));
    EXPECT_FALSE(IsSecureUrl("https:/"));
    EXPECT_TRUE(IsLoopbackHttpUrl("http://127.0.0.1:8080/x"));
    EXPECT_TRUE(IsLoopbackHttpUrl("http://[::1]/x"));
    EXPECT_FALSE(IsLoopbackHttpUrl("http://localhost/x"));
    EXPECT_FALSE(IsLoopbackHttpUrl("http://127.0.0.1.example/x"));
    EXPECT_FALSE(IsLoopbackHttpUrl("https://127.0.0.1/x"));
}

}  // namespace
}  // namespace tessara
