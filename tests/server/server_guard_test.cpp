// tessara-server facing a club's internet: large publications, slow and
// greedy clients, quotas, privacy of the members, backups and the log.
// Other clients are played from other loopback addresses (127.0.0.2 ...),
// which Linux lets a socket bind to.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <regex>

#include "app/workspace.h"
#include "model/encoding.h"
#include "model/error.h"
#include "online/base64.h"
#include "online/script_library.h"
#include "online/server_rows.h"
#include "server_support.h"
#include "sqlite_db.h"

namespace tessara::test {
namespace {

using Fields = httplib::Params;

// A TCP connection to the server from a chosen loopback address.
class RawConnection {
  public:
    // Binds the client end to from before connecting, so the server sees that loopback address.
    // ok_ is false if the socket, bind or connect fails.
    RawConnection(const std::string& from, int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &a.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        // A 10-second receive timeout keeps ReadAll from waiting forever on a server that never
        // closes.
        timeval tv{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return ok_; }
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE ending the
    // test. Success means the whole buffer went out in one call.
    bool Send(std::string_view data) {
        return ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == ssize_t(data.size());
    }
    // True when the server has closed the connection (after an answer, if
    // it gave one).
    bool ClosedByServer() {
        // Drains any pending answer without blocking. recv returning 0 is an orderly close, and an
        // error other than would-block also counts as closed. Would-block means the connection is
        // still open.
        char buf[512];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) continue;
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    // Everything until the server closes.
    std::string ReadAll() {
        // Reads until recv returns 0 or fails, which includes the 10-second timeout.
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(fd_, buf, sizeof buf, 0)) > 0) out.append(buf, size_t(n));
        return out;
    }

  private:
    int fd_ = -1;
    bool ok_ = false;
};

// Builds a URL-encoded form body in the map's key order.
std::string FormBody(const Fields& f) {
    std::string body;
    for (const auto& [k, v] : f) {
        if (!body.empty()) body += '&';
        body += UrlEncode(k) + "=" + UrlEncode(v);
    }
    return body;
}

// One POST from an address; the answer's body, or "" without an answer.
std::string PostFrom(const std::string& from, int port, const std::string& page, const Fields& f) {
    // Connection: close lets ReadAll end when the server closes. The body is whatever follows the
    // first blank line, and the result is empty if connecting or sending failed or no header end
    // arrived.
    RawConnection c(from, port);
    const std::string body = FormBody(f);
    if (!c.Ok() || !c.Send("POST /scripts/" + page +
                           " HTTP/1.1\r\nHost: club\r\nConnection: close\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body))
        return {};
    const std::string answer = c.ReadAll();
    const size_t head = answer.find("\r\n\r\n");
    return head == std::string::npos ? std::string() : answer.substr(head + 4);
}

// Three club members with names, mails and 32-character installation identifiers; Vera's mail has
// capitals for the privacy test's case-insensitive search.
struct Member {
    std::string Name, Mail, HwdId;
};
const Member Anna{"Анна", "anna@club.example", "A9F1C3D5E7B20468ACE13579BDF02468"};
const Member Boris{"Борис", "boris@club.example", "B0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF"};
const Member Vera{"Вера", "Vera@Club.example", "C4C4C4C4D5D5D5D5E6E6E6E6F7F7F7F7"};

// Adds the identity fields every client request carries; name and mail go through EscapeText as
// the client sends them.
Fields As(const Member& m, Fields f) {
    f.emplace("appid", ApplicationId);
    f.emplace("appver", "1.0.0.1");
    f.emplace("hwdid", m.HwdId);
    f.emplace("cl_name", EscapeText(m.Name));
    f.emplace("cl_mail", EscapeText(m.Mail));
    f.emplace("cl_lcid", "1049");
    return f;
}

// Fields of a new publication, scr_id -1 and del_mode 0, with a short default script.
Fields Scenario(const std::string& title, const std::string& script = "FULL:0#EXT|TMD1#NUMS:30") {
    return {{"del_mode", "0"},
            {"scr_id", "-1"},
            {"scr_uniapps", "0"},
            {"scr_publics", "1"},
            {"scr_title", EscapeText(title)},
            {"scr_descr", EscapeText("описание")},
            {"scr_script", EscapeText(script)}};
}

// Text of the first row that has a non-empty error element, or empty when no row has one.
std::string ErrorOf(const std::string& answer) {
    for (const auto& row : ReadServerRows(answer))
        if (!RowElement(row, "error").empty()) return RowElement(row, "error");
    return {};
}

// Transport failure or a status other than 200 gives "<no answer>", which can never be mistaken
// for an empty body.
std::string Post(httplib::Client& c, const std::string& page, const Fields& f) {
    auto res = c.Post(("/scripts/" + page).c_str(), f);
    return res && res->status == 200 ? res->body : std::string("<no answer>");
}

// -1 when the answer has no rows or carries an error; otherwise id_scripts of the last row, read
// leniently.
int PublishedId(const std::string& answer) {
    const auto rows = ReadServerRows(answer);
    if (rows.empty() || !ErrorOf(answer).empty()) return -1;
    return RowIntLenient(rows.back(), "id_scripts");
}

TEST(ServerGuard, AScenarioOfFourMebibytesPublishesAndComesBackWhole) {
    RunningServer server;
    httplib::Client c("127.0.0.1", server.Port());
    // A minute-long read timeout leaves room to send and store several mebibytes.
    c.set_read_timeout(60);
    // Cyrillic text: three bytes on the wire for each byte of it.
    std::string script;
    while (script.size() < 4 * 1024 * 1024 - 200) script += "Строка сценария номер такая-то\r\n";
    // The loop stops just under 4 MiB minus 200 bytes of script text, which is then published as
    // Anna.
    const int id = PublishedId(Post(c, "scr_putscript.php", As(Anna, Scenario("Большой", script))));
    ASSERT_GT(id, 0);
    const auto rows = ReadServerRows(Post(c, "scr_getdata.php", {{"scr_id", std::to_string(id)}}));
    ASSERT_EQ(rows.size(), 1u);
    // Strict decoding must give back the exact bytes sent, with no line ending or character
    // changed.
    EXPECT_EQ(Base64DecodeStrict(RowElement(rows[0], "script")), script);
}

// Forty connections that send their request a byte at a time must not keep
// a normal client waiting: those beyond an address's share are cut at once,
// and those from many addresses when their request is late (the drip is
// fast enough that no single read waits long).
TEST(ServerGuard, SlowConnectionsLeaveOtherClientsServed) {
    struct Case {
        const char* What;
        bool OneAddress;
        int TimeoutSec;
        int DripMs;  // a byte to one connection after another
    } cases[] = {{"one address", true, 60, 100}, {"forty addresses", false, 1, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        server::TServerOptions o;
        o.Threads = 16;
        o.Guard.ConnectionsPerAddress = 8;
        o.Guard.RequestTimeoutSec = k.TimeoutSec;
        RunningServer server({}, o);
        std::vector<std::unique_ptr<RawConnection>> slow;
        // Each connection sends a half request line, so the server is in the middle of reading a
        // request on all 40.
        for (int i = 0; i < 40; ++i) {
            const std::string from =
                k.OneAddress ? "127.0.0.2" : "127.0.1." + std::to_string(i + 1);
            slow.push_back(std::make_unique<RawConnection>(from, server.Port()));
            ASSERT_TRUE(slow.back()->Ok());
            ASSERT_TRUE(slow.back()->Send("POST /scripts/scr_getlist.php HTTP/1.1\r\nHo"));
        }
        std::atomic<bool> done = false;
        // Round-robin drip: at 100 ms each of the 40 connections gets a byte every 4 s, and at 10
        // ms every 0.4 s.
        std::thread drip([&] {
            for (size_t i = 0; !done; ++i) {
                slow[i % slow.size()]->Send("s");
                std::this_thread::sleep_for(std::chrono::milliseconds(k.DripMs));
            }
        });
        const auto start = std::chrono::steady_clock::now();
        httplib::Client c("127.0.0.1", server.Port());
        c.set_read_timeout(30);
        // The measured normal client, served while all 40 slow connections are still open and
        // dripping.
        auto res = c.Post("/scripts/scr_getlist.php", As(Anna, {{"fltid", "1"}}));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        done = true;
        drip.join();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        int cut = 0;
        // ClosedByServer gives 0 or 1 per connection. The threshold of 32 is 40 minus the one
        // address's share of 8.
        for (auto& s : slow) cut += s->ClosedByServer();
        // One address keeps its share; of many addresses, those that had a
        // worker were cut when late (the last ones may still be waiting).
        EXPECT_GE(cut, 32);
        // Timing is only printed, not asserted.
        std::cout << k.What << ": a normal client served after " << seconds << " s beside 40 slow "
                  << "connections, " << cut << " of them cut\n";
    }
}

// One address floods: its requests, and its publications sooner, are turned
// away with the catalogue's own refusal, while another address is served.
// Every request is in the access log.
TEST(ServerGuard, AFloodFromOneAddressIsThrottledWhileAnotherIsServed) {
    TempDir logDir;
    server::TServerOptions o;
    // Requests refill at one per second with a burst of 20; publications refill at one per minute
    // with a burst of 3.
    o.Guard.RequestsPerSecond = 1;
    o.Guard.RequestBurst = 20;
    o.Guard.PublicationsPerMinute = 1;
    o.Guard.PublicationBurst = 3;
    o.LogFile = logDir.File("access.log");
    RunningServer server({}, o);

    int published = 0, refusedPublications = 0;
    // Six publications from one address: the burst of 3 lets three through. At one per minute no
    // allowance returns during the test, so the other three get the "Слишком много запросов"
    // refusal.
    for (int i = 0; i < 6; ++i) {
        const std::string a = PostFrom("127.0.0.2", server.Port(), "scr_putscript.php",
                                       As(Boris, Scenario("Поток " + std::to_string(i))));
        if (PublishedId(a) > 0)
            ++published;
        else if (ErrorOf(a).find("Слишком много запросов") != std::string::npos)
            ++refusedPublications;
    }
    EXPECT_EQ(published, 3);
    EXPECT_EQ(refusedPublications, 3);
    int listed = 0, refused = 0;
    // Thirty list requests after the six publications exceed what is left of the burst of 20. An
    // empty answer counts as refused too.
    for (int i = 0; i < 30; ++i) {
        const std::string a =
            PostFrom("127.0.0.2", server.Port(), "scr_getlist.php", As(Boris, {{"fltid", "1"}}));
        (ErrorOf(a).empty() && !a.empty() ? listed : refused)++;
    }
    EXPECT_GE(refused, 10);
    EXPECT_LE(listed, 20);

    const std::string mine =
        PostFrom("127.0.0.3", server.Port(), "scr_putscript.php", As(Anna, Scenario("Соседка")));
    EXPECT_GT(PublishedId(mine), 0) << mine;
    const auto rows = ReadServerRows(
        PostFrom("127.0.0.3", server.Port(), "scr_getlist.php", As(Anna, {{"fltid", "1"}})));
    EXPECT_EQ(rows.size(), 4u);

    // Each request logs one line: a UTC time with milliseconds, the address, the method, the page,
    // status 200 even for refusals, and two numbers. The count is 6 + 30 + 2.
    std::ifstream log(o.LogFile);
    const std::regex line(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z 127\.0\.0\.[23] POST /scripts/scr_\w+\.php 200 \d+ \d+)");
    int lines = 0;
    for (std::string l; std::getline(log, l); ++lines) EXPECT_TRUE(std::regex_match(l, line)) << l;
    EXPECT_EQ(lines, 6 + 30 + 2);
}

TEST(ServerGuard, QuotasOfOneInstallation) {
    server::TServerOptions o;
    // Each installation may hold 3 entries and 1 MiB of text.
    o.Catalogue.EntriesPerInstallation = 3;
    o.Catalogue.BytesPerInstallation = 1024 * 1024;
    RunningServer server({}, o);
    httplib::Client c("127.0.0.1", server.Port());
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(
            PublishedId(Post(c, "scr_putscript.php", As(Anna, Scenario("А" + std::to_string(i))))));
    EXPECT_GT(ids.back(), 0);
    // The fourth entry, a system included, is one too many.
    const std::string fourth = Post(c, "scr_putscript.php", As(Anna, Scenario("А3")));
    // The fourth scenario is refused with a message containing the limit, and so is a system
    // publication, since systems count against the same entries.
    EXPECT_NE(ErrorOf(fourth).find("не более 3"), std::string::npos) << fourth;
    const std::string system = Post(c, "sys_putdata.php",
                                    As(Anna, {{"del_mode", "0"},
                                              {"sys_id", "0"},
                                              {"nums", "7"},
                                              {"clen", "6"},
                                              {"olap", "0"},
                                              {"title", "С"},
                                              {"descr", "д"},
                                              {"csize", "1"},
                                              {"clist", Base64Encode("01 02 03 04 05 06")},
                                              {"url", ""}}));
    EXPECT_NE(ErrorOf(system), "");
    // Replacing one's own entry is no new entry; another installation has its own.
    Fields replace = As(Anna, Scenario("А0 заново"));
    replace.find("scr_id")->second = std::to_string(ids[0]);
    EXPECT_EQ(PublishedId(Post(c, "scr_putscript.php", replace)), ids[0]);
    EXPECT_GT(PublishedId(Post(c, "scr_putscript.php", As(Boris, Scenario("Б0")))), 0);
    // Bytes: two texts of 600 KB do not fit into 1 MiB.
    const std::string big(600 * 1000, 'x');
    // 600,000 bytes fit once; a second 600,000 would make 1,200,000, over 1,048,576, and the
    // refusal mentions МиБ.
    EXPECT_GT(PublishedId(Post(c, "scr_putscript.php", As(Boris, Scenario("Б1", big)))), 0);
    EXPECT_NE(ErrorOf(Post(c, "scr_putscript.php", As(Boris, Scenario("Б2", big)))).find("МиБ"),
              std::string::npos);
}

// A populated catalogue answers every request of every member without
// another member's e-mail or any installation identifier; a member's own
// e-mail comes back only to the installation that published.
TEST(ServerGuard, NoAnswerShowsAnotherMembersMailOrAnyInstallationId) {
    // Two rows a page makes the offset pages below return different rows. Both rate limits are set
    // to 0, as in the other tests that send many requests quickly.
    server::TServerOptions o;
    o.Catalogue.ListPageRows = 2;  // every page, too
    o.Guard.RequestsPerSecond = 0;
    o.Guard.PublicationsPerMinute = 0;
    RunningServer server({}, o);
    httplib::Client c("127.0.0.1", server.Port());
    std::vector<std::string> answers;
    // Keeps every answer so that the final check can search all of them for installation
    // identifiers.
    auto post = [&](const std::string& page, const Fields& f) {
        answers.push_back(Post(c, page, f));
        return answers.back();
    };
    std::vector<int> ids;
    // Each member publishes one scenario and one system, so every list has entries by all three.
    for (const Member* m : {&Anna, &Boris, &Vera}) {
        ids.push_back(
            PublishedId(post("scr_putscript.php", As(*m, Scenario("Сценарий " + m->Name)))));
        post("sys_putdata.php", As(*m, {{"del_mode", "0"},
                                        {"sys_id", "0"},
                                        {"nums", "7"},
                                        {"clen", "6"},
                                        {"olap", "0"},
                                        {"title", EscapeText("Система " + m->Name)},
                                        {"descr", "д"},
                                        {"csize", "1"},
                                        {"clist", Base64Encode("01 02 03 04 05 06")},
                                        {"url", ""}}));
    }
    // Every member rates every scenario. The rates, data and title-check requests carry no
    // identity fields, so their answers cannot echo the asker.
    for (const Member* m : {&Anna, &Boris, &Vera})
        for (const int id : ids) {
            post("scr_setrate.php",
                 As(*m,
                    {{"scr_id", std::to_string(id)}, {"rate_value", "4"}, {"rate_notes", "ok"}}));
            post("scr_getrates.php", {{"scr_id", std::to_string(id)}});
            post("scr_getdata.php", {{"scr_id", std::to_string(id)}});
            post("scr_chktitle.php", {{"scr_id", std::to_string(id)}, {"scr_title", "x"}});
        }
    for (const Member* viewer : {&Anna, &Boris, &Vera}) {
        std::vector<std::string> own;
        // Filters -1 to 6, each at offsets 0 and 2, for every viewer, from both the script and
        // system lists.
        for (int f = -1; f <= 6; ++f)
            for (int offset = 0; offset < 4; offset += 2) {
                own.push_back(
                    post("scr_getlist.php", As(*viewer, {{"fltid", std::to_string(f)},
                                                         {"offset", std::to_string(offset)}})));
                own.push_back(
                    post("sys_getlist.php", As(*viewer, {{"offset", std::to_string(offset)}})));
            }
        for (const std::string& a : own)
            for (const Member* other : {&Anna, &Boris, &Vera})
                if (other != viewer) {
                    // Both sides are lowercased so that Vera's mixed-case mail is found in any
                    // case.
                    EXPECT_EQ(Utf8ToLower(a).find(Utf8ToLower(other->Mail)), std::string::npos)
                        << a;
                }
        int ownMail = 0;
        // At least one answer must carry the viewer's own mail, or the absence checks above would
        // prove nothing.
        for (const std::string& a : own) ownMail += a.find(viewer->Mail) != std::string::npos;
        EXPECT_GT(ownMail, 0);
    }
    // Ratings from invented e-mails on one installation count once.
    for (int i = 0; i < 5; ++i) {
        // Five ratings under invented mails all come from Boris's installation and replace one
        // another. With Anna's and Vera's ratings, ids[0] keeps 3 rates.
        Member fake = Boris;
        fake.Mail = "fake" + std::to_string(i) + "@club.example";
        post("scr_setrate.php",
             As(fake, {{"scr_id", std::to_string(ids[0])}, {"rate_value", "5"}}));
    }
    const auto rates =
        ReadServerRows(post("scr_getrates.php", {{"scr_id", std::to_string(ids[0])}}));
    EXPECT_EQ(rates.size(), 3u);
    // No answer of the whole test may contain any member's installation identifier.
    for (const std::string& a : answers)
        for (const Member* m : {&Anna, &Boris, &Vera})
            EXPECT_EQ(a.find(m->HwdId), std::string::npos) << a;
}

TEST(ServerGuard, ControlCharactersAreRefusedAndOthersTextsShownWithoutThem) {
    RunningServer server;
    httplib::Client c("127.0.0.1", server.Port());
    // Tab and CR LF are allowed. ESC, BEL, the sequence the case labels CSI, DEL and bytes that
    // are not UTF-8 are refused.
    const struct {
        const char* Field;
        std::string Value;
        bool Accepted;
    } cases[] = {
        {"scr_title", "Обычное название", true},
        {"scr_descr", "строка\tс табуляцией\r\nи переводом", true},
        {"scr_title", "Цвет \x1b[31mкрасный", false},
        {"scr_descr", std::string("звонок \a"), false},
        {"scr_script",
         "CSI \xc2\x9b"
         "2J",
         false},
        {"scr_title", "\xcf\xf0\xe8\xe2\xe5\xf2", false},  // Windows-1251
        {"cl_name", "Имя\x7f", false},
    };
    int n = 0;
    for (const auto& k : cases) {
        // Each case gets its own title so that accepted cases never clash over a taken title.
        Fields f = As(Anna, Scenario("Проверка " + std::to_string(n++)));
        // Params is a multimap, so emplace alone would add a second value; erasing first makes the
        // case's value the only one.
        f.erase(k.Field);
        f.emplace(k.Field, EscapeText(k.Value));
        const std::string a = Post(c, "scr_putscript.php", f);
        EXPECT_EQ(PublishedId(a) > 0, k.Accepted) << k.Field << " " << a;
        if (!k.Accepted) {
            // The refusal names the offending field ("Поле").
            EXPECT_NE(ErrorOf(a).find("Поле"), std::string::npos) << a;
        }
    }
    // What an older server stored still reaches the screen tamed.
    const std::string row = "<id>1</id><key_cl_name>Зло\x1b]0;x\x07й</key_cl_name><title>" +
                            Base64Encode("Заголовок\r\x1b[2Jсмена") + "</title><descr>" +
                            Base64Encode("строка 1\r\nстрока\xc2\x9b 2") +
                            "</descr><app_name>\xcf\xf0\xe8\xe2\xe5\xf2</app_name>";
    // Rows an older server stored are shown tamed. ESC and BEL drop out of the name, and the
    // title's CR becomes a space. The description keeps CR LF but loses the control character, and
    // app_name bytes that are not UTF-8 are read as Windows-1251.
    const tScriptInfo info = ParseScriptInfo(row, "me@x", 1049);
    EXPECT_EQ(info.authorName, "Зло]0;xй");
    EXPECT_EQ(info.title, "Заголовок [2Jсмена");
    EXPECT_EQ(info.description, "строка 1\r\nстрока 2");
    EXPECT_EQ(info.appName, "Привет");
}

// A list is cut into pages newest first with the total; the program reads
// the pages one after another.
TEST(ServerGuard, ListsComeInPagesThatTheProgramReadsThrough) {
    server::TServerOptions o;
    // Pages of 7 rows over 20 entries; publication throttling is off so all 20 go through.
    o.Catalogue.ListPageRows = 7;
    o.Guard.PublicationsPerMinute = 0;
    RunningServer server({}, o);
    httplib::Client c("127.0.0.1", server.Port());
    for (int i = 0; i < 20; ++i)
        ASSERT_GT(
            PublishedId(Post(c, "scr_putscript.php", As(Anna, Scenario("С" + std::to_string(i))))),
            0);
    // The first page carries total 20 and 7 rows, newest first, so id 20 leads.
    const std::string first = Post(c, "scr_getlist.php", As(Boris, {{"fltid", "1"}}));
    EXPECT_EQ(AnswerHeadInt(first, "total"), 20);
    const auto rows = ReadServerRows(first);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(RowIntStrict(rows[0], "id"), 20);

    TempDir dir;
    RecordingHost host;
    Workspace ws(host, dir.Path());
    TOnlineConfig cfg;
    cfg.ServerUrl = server.Url();
    cfg.UserName = Boris.Name;
    cfg.UserMail = Boris.Mail;
    cfg.InstallId = Boris.HwdId;
    ASSERT_TRUE(ws.Online().SetSettings(cfg));
    std::vector<tScriptInfo> all;
    // GetScriptList reads page after page until it has all 20 rows, and ListTotal reports the
    // server's total.
    ASSERT_TRUE(ws.Library().GetScriptList(1, UiLanguage, all));
    EXPECT_EQ(all.size(), 20u);
    EXPECT_EQ(ws.Library().ListTotal(), 20);
}

// Copies made while members publish are whole databases holding at least
// what was acknowledged before the copy began.
TEST(ServerGuard, BackupWhilePublishing) {
    server::TServerOptions o;
    o.Guard.PublicationsPerMinute = 0;
    o.Guard.RequestsPerSecond = 0;
    o.Catalogue.EntriesPerInstallation = 100000;
    RunningServer server({}, o);
    std::atomic<int> acknowledged = 0;
    std::atomic<bool> stop = false;
    // A writer publishes up to 2000 scenarios without a pause and counts each acknowledged one.
    std::thread writer([&] {
        httplib::Client c("127.0.0.1", server.Port());
        for (int i = 0; !stop && i < 2000; ++i)
            if (PublishedId(Post(c, "scr_putscript.php",
                                 As(Anna, Scenario("Резерв " + std::to_string(i))))) > 0)
                ++acknowledged;
    });
    TempDir dir;
    // Three copies, each taken once 20 more publications are acknowledged than before the last
    // one.
    for (int k = 0; k < 3; ++k) {
        while (acknowledged < 20 * (k + 1))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The count is read before the copy starts, so every publication it counts was committed
        // before the copy and must be in it.
        const int before = acknowledged;
        const std::string copy = dir.File("copy" + std::to_string(k) + ".db");
        // Each copy must open, count at least before rows and pass integrity_check.
        server::BackupDatabase(server.Root() + "/catalogue.db", copy);
        server::TSqliteDb db(copy);
        server::TStatement q(db, "SELECT COUNT(*) FROM scripts");
        ASSERT_TRUE(q.Step());
        EXPECT_GE(q.Int(0), before);
        server::TStatement check(db, "PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.Text(0), "ok");
    }
    stop = true;
    writer.join();
    // A missing source database throws Error instead of producing an empty copy.
    EXPECT_THROW(server::BackupDatabase(dir.File("none.db"), dir.File("x.db")), Error);
}

// A database of the server before one rating per installation: the latest
// of an installation's ratings stays, and the catalogue works on.
TEST(ServerGuard, AnOlderDatabaseKeepsOneRatingPerInstallation) {
    TempDir dir;
    const std::string path = dir.File("catalogue.db");
    {
        // Old schema: the rate key includes rater_mail, so installation HB holds two ratings under
        // two mails, rated 5 at time 1 and 1 at time 2.
        server::TSqliteDb db(path);
        db.Exec(R"(
CREATE TABLE scripts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_mail TEXT NOT NULL, owner_hwdid TEXT NOT NULL,
  cl_name TEXT NOT NULL, cl_mail TEXT NOT NULL, lcid INTEGER NOT NULL,
  app_guid TEXT NOT NULL, app_name TEXT NOT NULL, app_ver TEXT NOT NULL,
  uniapps INTEGER NOT NULL, publics INTEGER NOT NULL,
  title TEXT NOT NULL, title_key TEXT NOT NULL, descr TEXT NOT NULL, script TEXT NOT NULL,
  created INTEGER NOT NULL, downloads INTEGER NOT NULL DEFAULT 0,
  last_download INTEGER NOT NULL DEFAULT 0);
CREATE TABLE script_rates(
  script_id INTEGER NOT NULL REFERENCES scripts(id) ON DELETE CASCADE,
  rater_mail TEXT NOT NULL, rater_hwdid TEXT NOT NULL,
  cl_name TEXT NOT NULL, lcid INTEGER NOT NULL, app_name TEXT NOT NULL, app_ver TEXT NOT NULL,
  rate INTEGER NOT NULL, notes TEXT NOT NULL, created INTEGER NOT NULL,
  PRIMARY KEY(script_id, rater_mail, rater_hwdid));
INSERT INTO scripts VALUES(1, 'anna@x', 'HA', 'Анна', 'anna@x', 1049, 'g', 'tessara', '1', 0, 1,
  'Старый', 'старый', '', 'FULL:0', 1000, 0, 0);
INSERT INTO script_rates VALUES(1, 'a1@x', 'HB', 'Б', 1049, 'tessara', '1', 5, '', 1);
INSERT INTO script_rates VALUES(1, 'a2@x', 'HB', 'Б', 1049, 'tessara', '1', 1, '', 2);
INSERT INTO script_rates VALUES(1, 'v@x', 'HV', 'В', 1049, 'tessara', '1', 4, '', 3);
)");
    }
    // Opening the catalogue keeps HB's later rating 1 and HV's 4, so there are 2 ratings with an
    // average of 2.5000.
    server::TCatalogue catalogue(path);
    server::TFormFields f{{"fltid", "0"}};
    const auto rows = ReadServerRows(catalogue.ScriptList(f));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(RowElement(rows[0], "rating_cnt"), "2");
    EXPECT_EQ(RowElement(rows[0], "rating_avg"), "2.5000");
    // The installation rates again under yet another e-mail: still one.
    for (const auto& [k, v] : As(Member{"Б", "a3@x", "HB"}, {{"scr_id", "1"}, {"rate_value", "3"}}))
        f.emplace(k, v);
    // HB rates again under a third mail; the rating is accepted and the rates list still has 2
    // rows.
    EXPECT_EQ(ErrorOf(catalogue.SetRate(f)), "");
    EXPECT_EQ(ReadServerRows(catalogue.ScriptRates({{"scr_id", "1"}})).size(), 2u);
}

}  // namespace
}  // namespace tessara::test
