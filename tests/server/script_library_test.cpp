/*
 * Tests the client side of the script catalogue: turning catalogue rows into tScriptInfo, server
 * dates into local time, and ScriptLibrary's requests and error messages. The parsing tests call
 * ParseScriptInfo and its helpers directly. The LibraryAnswers fixture points a Workspace at
 * CannedServer, a local httplib server that replies with fixed XML and records each request's page
 * and form fields. That lets a test check both what the library sent and what it reported through
 * RecordingHost. The identity test reuses one data folder across two Workspaces, and the
 * end-to-end test runs two Workspaces against one RunningServer.
 */
#include "online/script_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "app/workspace.h"
#include "base/versions.h"
#include "model/error.h"
#include "online/base64.h"
#include "online/server_rows.h"
#include "server_support.h"

namespace tessara::test {
namespace {

// Builds the online settings each test starts from; an empty install argument leaves the library
// to make its own identifier, which the identity test relies on.
TOnlineConfig Identity(const std::string& url, const std::string& name, const std::string& mail,
                       const std::string& install) {
    TOnlineConfig c;
    c.ServerUrl = url;
    c.UserName = name;
    c.UserMail = mail;
    c.InstallId = install;
    return c;
}

// Every row has id 5, an author name and a Base64 title and description; extra goes inside the
// row, so each case adds only the fields it varies, such as mail, app_guid, uniapps or ratings.
std::string ListRow(const std::string& extra) {
    return "<row><id>5</id><key_cl_name>Анна</key_cl_name><title>" + Base64Encode("Заголовок") +
           "</title><descr>" + Base64Encode("Описание") + "</descr>" + extra + "</row>";
}

TEST(ScriptInfo, ReadsEveryFieldRule) {
    // A GUID that differs from ApplicationId, so rows carrying it belong to another application.
    const std::string other = "{00000000-0000-0000-0000-000000000000}";
    struct Case {
        std::string Extra;
        bool Mine, Applicable, Editable;
    } cases[] = {
        // another application's entry: shown, but neither downloadable nor editable
        {"<key_cl_mail>anna@x.org</key_cl_mail><uniapps>0</uniapps><app_guid>" + other +
             "</app_guid>",
         true, false, false},
        {"<key_cl_mail>ANNA@X.org</key_cl_mail><app_guid>" + std::string(ApplicationId) +
             "</app_guid>",
         true, true, true},
        {"<key_cl_mail>boris@x.org</key_cl_mail><uniapps>1</uniapps><app_guid>" + other +
             "</app_guid>",
         false, true, false},
    };
    for (const Case& c : cases) {
        // 1049 is the request language, which becomes lcid when the row carries no key_cl_lcid.
        const tScriptInfo s = ParseScriptInfo(ListRow(c.Extra), "anna@x.org", 1049);
        EXPECT_EQ(s.mine, c.Mine) << c.Extra;
        EXPECT_EQ(s.applicable, c.Applicable) << c.Extra;
        EXPECT_EQ(s.editable, c.Editable) << c.Extra;
        EXPECT_EQ(ScriptCellText(s, 0), c.Mine ? "Мой" : "Общий");
    }

    // Lenient fields: rating_cnt "много" reads as 0 and rating_avg "4,5" with a comma reads as
    // 4.5. An empty created reads as 0, and rating_you -1 makes column 9 read "Скрытый". An empty
    // viewer mail is passed here.
    const tScriptInfo s = ParseScriptInfo(
        ListRow(
            "<rating_cnt>много</rating_cnt><rating_you>-1</rating_you><rating_avg>4,5</rating_avg>"
            "<downloads>7</downloads><created></created><key_cl_lcid>1033</key_cl_lcid>"),
        "", 1049);
    EXPECT_EQ(s.ratingCount, 0);
    EXPECT_DOUBLE_EQ(s.ratingAvg, 4.5);
    EXPECT_EQ(s.created, 0);
    EXPECT_EQ(s.lcid, 1033);
    EXPECT_EQ(ScriptCellText(s, 9), "Скрытый");
    // For this row, with created 0, column 6 yields empty text.
    EXPECT_EQ(ScriptCellText(s, 6), "");
    EXPECT_EQ(s.title, "Заголовок");
    EXPECT_EQ(ParseScriptInfo(ListRow(""), "", 1049).lcid, 1049);  // the request's language

    // ParseLenientAverage skips leading spaces and trailing words; text with no number gives 0
    // rather than an error.
    EXPECT_DOUBLE_EQ(ParseLenientAverage(" 3.25 балла"), 3.25);
    EXPECT_DOUBLE_EQ(ParseLenientAverage("нет"), 0);
    // Unlike the lenient fields, an id that is not wholly numeric or a title that is not valid
    // Base64 makes the whole row throw Error.
    EXPECT_THROW(ParseScriptInfo("<id>x5</id>", "", 1049), Error);
    EXPECT_THROW(ParseScriptInfo("<id>5</id><title>@@@</title>", "", 1049), Error);
}

TEST(ScriptInfo, DatesAreUtcShownInLocalTime) {
    // Saves the previous TZ so the rest of the test process runs in its original zone. tzset after
    // each change makes the C library read the variable again.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "XYZ-3", 1);  // three hours east of UTC
    tzset();
    // Server dates are UTC; at UTC+3, 22:04:05 on 31 January crosses midnight into 01:04:05 on 1
    // February. An impossible month 13 and an empty string both give 0.
    EXPECT_EQ(FormatScriptDate(ParseServerDate("2026-01-31 22:04:05")), "2026-02-01 01:04:05");
    EXPECT_EQ(ParseServerDate("2026-13-01 00:00:00"), 0);
    EXPECT_EQ(ParseServerDate(""), 0);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A stand-in server answering every page with a chosen text and keeping the
// fields it received.
class CannedServer {
  public:
    // One handler serves every /scripts/ page, and matches[1] is the page name. The lock is needed
    // because httplib calls handlers on its own worker threads while the test thread reads
    // Requests.
    CannedServer() {
        http_.Post(R"(/scripts/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            Requests.push_back({req.matches[1].str(), {req.params.begin(), req.params.end()}});
            // scr_getlist.php gets ListAnswer only when that is set and gets Answer otherwise.
            // This lets one test serve a list while every other page shares one answer.
            const bool list = req.matches[1].str() == "scr_getlist.php" && !ListAnswer.empty();
            res.set_content(list ? ListAnswer : Answer, "text/xml");
        });
        // Binds to a free port before the listening thread starts, so Url() is usable as soon as
        // the constructor returns.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    // listen_after_bind blocks until stop, so stop must come before join or the destructor would
    // hang.
    ~CannedServer() {
        http_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // A field the request did not carry gives "<absent>"; at() throws if fewer requests arrived
    // than the index asks for.
    std::string Field(size_t request, const std::string& name) {
        std::lock_guard lock(mutex_);
        const auto& f = Requests.at(request).second;
        const auto it = f.find(name);
        return it == f.end() ? "<absent>" : it->second;
    }

    std::string Answer = "<result></result>";
    std::string ListAnswer;  // the list page's own answer when set
    // Page name and form fields of each request, in arrival order; the index into this vector is
    // what Field takes.
    std::vector<std::pair<std::string, std::multimap<std::string, std::string>>> Requests;

  private:
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
};

// Members construct in declaration order: server_ must exist before SetUp asks for its Url, and
// host_ and dir_ before ws_, which takes both.
class LibraryAnswers : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            ws_.Online().SetSettings(Identity(server_.Url(), "Анна", "anna@x.org", "hw-a")));
    }
    // Text of the newest host message, or empty when nothing was reported.
    std::string LastError() const {
        return host_.Messages.empty() ? std::string() : host_.Messages.back().Text;
    }
    CannedServer server_;
    TempDir dir_;
    RecordingHost host_;
    Workspace ws_{host_, dir_.Path()};
};

TEST_F(LibraryAnswers, DamagedMissingAndRefusedAnswers) {
    ScriptLibrary& lib = ws_.Library();
    std::vector<tScriptInfo> list;
    // One good row and one row whose title is not Base64: the whole list fails rather than showing
    // the good row alone, and the message starts with MsgListFailed.
    server_.Answer = "<result>" + ListRow("") + "<row><id>6</id><title>!!!</title></row></result>";
    EXPECT_FALSE(lib.GetScriptList(1, 1049, list));
    EXPECT_TRUE(list.empty());  // a failed list leaves the view empty
    EXPECT_EQ(LastError().rfind(MsgListFailed, 0), 0u);

    // An answer with no rows at all is taken as an empty list, with success and no message.
    server_.Answer = "<html>Service unavailable</html>";
    host_.Messages.clear();
    EXPECT_TRUE(lib.GetScriptList(1, 1049, list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(host_.Messages.empty());

    // The server's error text is appended to MsgDataFailed, and on failure the caller's lines are
    // left as they were.
    server_.Answer = ServerErrorAnswer("Доступ запрещён");
    std::vector<std::string> lines = {"keep"};
    EXPECT_FALSE(lib.GetScriptData(5, lines));
    EXPECT_EQ(LastError(), std::string(MsgDataFailed) + "Доступ запрещён");
    EXPECT_EQ(lines, std::vector<std::string>{"keep"});

    // A nonzero res_code becomes the message "Код возврата: -2" after MsgRateFailed.
    server_.Answer = "<result><row><res_code>-2</res_code></row></result>";
    EXPECT_FALSE(lib.SetRate(5, 3, 1049, ""));
    EXPECT_EQ(LastError(), std::string(MsgRateFailed) + "Код возврата: -2");

    // A non-numeric id_scripts makes PutScript return -1 and report MsgPutFailed.
    server_.Answer = "<result><row><id_scripts>abc</id_scripts></row></result>";
    EXPECT_EQ(lib.PutScript(lib.NewScriptData(), "x"), -1);
    EXPECT_EQ(LastError().rfind(MsgPutFailed, 0), 0u);
}

TEST_F(LibraryAnswers, SendsTheProtocolFields) {
    ScriptLibrary& lib = ws_.Library();
    ASSERT_TRUE(ws_.Scenario().ReplaceAll({"строка 1", "строка 2"}));
    server_.ListAnswer = "<result>" +
                         ListRow("<key_cl_mail>anna@x.org</key_cl_mail><app_guid>" +
                                 std::string(ApplicationId) + "</app_guid>") +
                         "</result>";
    // Refresh is request 0. Its fields carry the default filter, the mail, the install identifier,
    // the application GUID and the program version.
    lib.Refresh();
    ASSERT_EQ(lib.Entries().size(), 1u);
    EXPECT_EQ(server_.Field(0, "fltid"), "1");  // the default filter entry
    EXPECT_EQ(server_.Field(0, "cl_mail"), "anna@x.org");
    EXPECT_EQ(server_.Field(0, "hwdid"), "hw-a");
    EXPECT_EQ(server_.Field(0, "appid"), ApplicationId);
    EXPECT_EQ(server_.Field(0, "appver"), ProgramVersion());
    // Focuses the listed entry with id 5 so that the RateFocused calls below have an entry to act
    // on.
    lib.SetFocusedId(5);

    server_.Answer = "<result><row><res_code>0</res_code></row></result>";
    ASSERT_TRUE(lib.RateFocused(4, "ок"));
    ASSERT_TRUE(lib.RateFocused(0, ""));
    ASSERT_TRUE(lib.RateFocused(-1, ""));
    // Requests also holds the earlier list request, so only scr_setrate.php requests are read.
    // Ratings 4, 0 and -1 must be sent exactly as given.
    std::vector<std::string> values;
    for (size_t i = 0; i < server_.Requests.size(); ++i)
        if (server_.Requests[i].first == "scr_setrate.php")
            values.push_back(server_.Field(i, "rate_value"));
    EXPECT_EQ(values, (std::vector<std::string>{"4", "0", "-1"}));

    server_.Answer = "<result><row><id_scripts>9</id_scripts></row></result>";
    tScriptData d = lib.NewScriptData();
    // The expected scr_title puts a backslash before quotes, the question mark and apostrophes,
    // and turns CR and LF into \r and \n.
    d.title = "Мой \"лучший\" сценарий?\r\n'второй'";
    ASSERT_TRUE(lib.Publish(d));
    // The put is expected to be the last request Publish sends.
    const size_t put = server_.Requests.size() - 1;
    EXPECT_EQ(server_.Requests[put].first, "scr_putscript.php");
    EXPECT_EQ(server_.Field(put, "scr_title"), "Мой \\\"лучший\\\" сценарий\\?\\r\\n\\'второй\\'");
    // The script field is the scenario's lines joined with CR LF, then escaped like the title.
    EXPECT_EQ(server_.Field(put, "scr_script"), "строка 1\\r\\nстрока 2");
    // A new scenario goes out with scr_id -1 and del_mode 0. Afterwards focus moves to the id the
    // server returned, 9, and the entry counts as replaceable.
    EXPECT_EQ(server_.Field(put, "scr_id"), "-1");
    EXPECT_EQ(server_.Field(put, "del_mode"), "0");
    EXPECT_EQ(lib.FocusedId(), 9);
    EXPECT_TRUE(lib.CanReplace());
}

TEST(LibraryIdentity, InstallIdIsMadeAtTheFirstRequestAndKept) {
    CannedServer server;
    TempDir dir;
    RecordingHost host;
    std::string first;
    {
        Workspace ws(host, dir.Path());
        // An empty InstallId: the first Refresh makes a 32-character identifier, sends it and
        // stores it in the settings.
        ASSERT_TRUE(ws.Online().SetSettings(Identity(server.Url(), "Анна", "anna@x.org", "")));
        ws.Library().Refresh();
        first = server.Field(0, "hwdid");
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(ws.Online().Settings().InstallId, first);
    }
    // A second Workspace on the same folder loads the saved settings and sends the same identifier
    // as request 1.
    Workspace again(host, dir.Path());
    again.Online().LoadSettings();
    again.Library().Refresh();
    EXPECT_EQ(server.Field(1, "hwdid"), first);
}

TEST(LibraryWithoutServer, SaysSoOnceAndStartUpStaysQuiet) {
    TempDir dir;
    RecordingHost host;
    Workspace ws(host, dir.Path());
    // Refresh(true) says nothing when no server URL is set, and a plain Refresh reports
    // MsgNoServerUrl once.
    ws.Library().Refresh(true);
    EXPECT_TRUE(host.Messages.empty());
    ws.Library().Refresh();
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Text, MsgNoServerUrl);
    // Publishing without a server fails and adds a second message.
    EXPECT_FALSE(ws.Library().Publish(ws.Library().NewScriptData()));
    EXPECT_EQ(host.Messages.size(), 2u);
}

// Two players with their own data folders against one tessara-server.
TEST(LibraryEndToEnd, TwoPlayersShareRateHideAndDelete) {
    RunningServer server;
    TempDir dirA, dirB;
    RecordingHost hostA, hostB;
    Workspace a(hostA, dirA.Path()), b(hostB, dirB.Path());
    ASSERT_TRUE(a.Online().SetSettings(Identity(server.Url(), "Анна", "anna@x.org", "hw-a")));
    ASSERT_TRUE(b.Online().SetSettings(Identity(server.Url(), "Борис", "boris@x.org", "hw-b")));
    const std::vector<std::string> lines = {"первая строка", "", "третья \"строка\"?"};
    ASSERT_TRUE(a.Scenario().ReplaceAll(lines));

    ScriptLibrary& la = a.Library();
    ScriptLibrary& lb = b.Library();
    tScriptData d = la.NewScriptData();
    d.title = "Сценарий Анны";
    d.description = "для всех";
    // Before anything is published, the title and author are free.
    EXPECT_EQ(la.CheckPublicFields(d.id, d.title, d.authorName), TScrPublicField::None);
    ASSERT_TRUE(la.Publish(d));
    const int32_t id = la.FocusedId();

    // The title is taken for Boris, and free for Anna's own scenario.
    EXPECT_EQ(lb.CheckPublicFields(-1, " сценарий анны ", "Борис"), TScrPublicField::Title);
    // The title check ignores surrounding spaces and letter case, so Boris's " сценарий анны " is
    // taken; the host is told MsgTitleTaken.
    EXPECT_EQ(hostB.Messages.back().Text, MsgTitleTaken);
    // With Anna's own id the same title is free, but a blank author name is flagged as Author.
    EXPECT_EQ(la.CheckPublicFields(id, "Сценарий Анны", "Анна"), TScrPublicField::None);
    EXPECT_EQ(la.CheckPublicFields(id, "Сценарий Анны", " "), TScrPublicField::Author);

    // To Boris the entry is shared and cannot be deleted; downloading copies Anna's lines into his
    // scenario exactly.
    lb.Refresh();
    ASSERT_TRUE(lb.FocusEntry(id));
    EXPECT_EQ(ScriptCellText(*lb.Focused(), 0), "Общий");
    EXPECT_FALSE(lb.CanDelete());
    ASSERT_TRUE(lb.DownloadFocused());
    EXPECT_EQ(b.Scenario().Lines(), lines);

    // After Boris rates, column 9 shows his rating 4 and column 10 shows one download.
    ASSERT_TRUE(lb.RateFocused(4, "хорошо"));
    ASSERT_NE(lb.Focused(), nullptr);
    EXPECT_EQ(ScriptCellText(*lb.Focused(), 9), "4");
    EXPECT_EQ(ScriptCellText(*lb.Focused(), 10), "1");  // the download counted
    std::vector<TScriptRate> rates;
    ASSERT_TRUE(lb.GetScriptRates(id, rates));
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].Notes, "хорошо");
    ASSERT_TRUE(lb.RateFocused(0, ""));
    EXPECT_TRUE(lb.Focused() && lb.Focused()->myRating == 0);
    // A rating of -1 hides the entry, so after the default filter drops it nothing is focused.
    // Filter index 1 lists it again as "Скрытый".
    ASSERT_TRUE(lb.RateFocused(-1, ""));
    EXPECT_EQ(lb.Focused(), nullptr);  // hidden from the default filter
    lb.SetFilterIndex(1);              // "Все, включая скрытые"
    lb.Refresh();
    ASSERT_TRUE(lb.FocusEntry(id));
    EXPECT_EQ(ScriptCellText(*lb.Focused(), 9), "Скрытый");

    // Sending Anna's address does not make it Boris's: the server tells the
    // author's address to the author's installation only.
    TOnlineConfig forged = b.Online().Settings();
    // Boris sends Anna's mail with other letter case; authorMail still comes back empty and he
    // still cannot delete.
    forged.UserMail = "ANNA@x.org";
    ASSERT_TRUE(b.Online().SetSettings(forged));
    lb.Refresh();
    ASSERT_TRUE(lb.FocusEntry(id));
    EXPECT_EQ(lb.Focused()->authorMail, "");
    EXPECT_FALSE(lb.CanDelete());

    // Queues true as the host's next answer before DeleteFocused; after the delete and a refresh
    // Anna's list is empty.
    hostA.Answers.push_back(true);
    ASSERT_TRUE(la.DeleteFocused());
    la.Refresh();
    EXPECT_TRUE(la.Entries().empty());
}

}  // namespace
}  // namespace tessara::test
