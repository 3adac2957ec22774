// tessara-cli against a club's server, over http on 127.0.0.1 and over https
// with a certificate of the club's own authority (made here with the openssl
// command): ordinary publications of real size go up and come back.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "model/files.h"
#include "scenario/script_line.h"
#include "server_support.h"
#include "test_support.h"

namespace tessara {
namespace {

// Exit code of one CLI run with everything it wrote to its output and error streams, kept so a
// failed assertion can print the error text.
struct Result {
    int code;
    std::string out, err;
};

// An empty dir leaves the arguments untouched; otherwise "--data-dir dir" goes first, so each
// simulated member works in a data directory of their own while the CLI runs in-process with
// string streams.
Result RunCli(const std::string& dir, std::vector<std::string> args) {
    if (!dir.empty()) args.insert(args.begin(), {"--data-dir", dir});
    std::ostringstream out, err;
    const int code = cli::RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

// Writes the three ONLINE settings with one "config set" run per key; an ASSERT here only leaves
// this helper, so the test body carries on after a failed key.
void SetIdentity(const std::string& dir, const std::string& url, const std::string& name,
                 const std::string& mail) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"ServerUrl", url},
                                     {"UserName", name},
                                     {"UserMail", mail}}) {
        const Result r = RunCli(dir, {"config", "set", "ONLINE", key, value});
        ASSERT_EQ(r.code, 0) << r.err;
    }
}

// A certificate authority and a certificate of 127.0.0.1 signed by it.
bool MakeClubCertificates(const test::TempDir& dir) {
    {
        // The inner block closes and flushes the extension file before openssl reads it; the IP
        // subjectAltName is what lets a certificate match the URL 127.0.0.1.
        std::ofstream ext(dir.File("server.ext"));
        ext << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
               "extendedKeyUsage=serverAuth\n";
    }
    // The directory is wrapped in single quotes for the shell and followed by "/", so file names
    // can be appended directly.
    const std::string d = "'" + dir.Path() + "'/";
    // Shared by both "req" commands: a fresh P-256 key, and -nodes leaves it unencrypted so
    // openssl never asks for a passphrase.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    // Order matters: the self-signed authority, then the server key and request, then the
    // authority signs that request with server.ext.
    const std::string commands[] = {
        "openssl req -x509" + key + "-keyout " + d + "ca.key -out " + d +
            "ca.crt -days 2 -subj '/CN=Test club CA'",
        "openssl req" + key + "-keyout " + d + "server.key -out " + d +
            "server.csr -subj '/CN=127.0.0.1'",
        "openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.crt -CAkey " + d +
            "ca.key -CAcreateserial -out " + d + "server.crt -days 2 -extfile " + d + "server.ext",
    };
    for (const std::string& c : commands)
        if (std::system((c + " >/dev/null 2>&1").c_str()) != 0) return false;
    return true;
}

// Sixty lines of a real scenario (4.9 KB) and a system of 400 lines, the
// sizes the 8 KiB form limit of the HTTP library used to refuse.
TEST(ClubServerCli, LongScenarioAndSystemGoUpAndComeBackOverHttpAndHttps) {
    test::TempDir certs;
    ASSERT_TRUE(MakeClubCertificates(certs)) << "the openssl command is needed";
    test::TempDir files;
    std::string scenario;
    const std::string demo = ReadFileBytes(std::string(TESSARA_SAMPLE_DIR) + "/Tessara_demo.lsc");
    for (int i = 0; i < 6; ++i) scenario += demo;
    test::WriteBytes(files.File("long.lsc"), scenario);
    std::string system;
    int lines = 0;
    // Triples a<b<c from 1..17 followed by 18 19 20, so the first line is "01 02 03 18 19 20"; 680
    // such triples exist, and every loop stops at the 400th line.
    for (int a = 1; a <= 15 && lines < 400; ++a)
        for (int b = a + 1; b <= 16 && lines < 400; ++b)
            for (int c = b + 1; c <= 17 && lines < 400; ++c, ++lines)
                system += fmt::format("{:02} {:02} {:02} 18 19 20\n", a, b, c);
    test::WriteBytes(files.File("wheel.txt"), system);

    // The same round trip runs twice, plain first; SCOPED_TRACE marks each failure with its pass.
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        server::TServerOptions o;
        if (secure) {
            o.CertFile = certs.File("server.crt");
            o.KeyFile = certs.File("server.key");
        }
        test::RunningServer server({}, o);
        // Proves the server picked its scheme from the options: certificate and key only in the
        // secure pass.
        ASSERT_EQ(server.Url().rfind(secure ? "https://" : "http://", 0), 0u);
        // One member publishes and the other downloads from a separate directory, so the data can
        // only arrive through the server.
        test::TempDir anna, boris;
        SetIdentity(anna.Path(), server.Url(), "Анна", "anna@x.org");
        SetIdentity(boris.Path(), server.Url(), "Борис", "boris@x.org");
        // Without TESSARA_CA_FILE the listing must fail; pointing the variable at the club's
        // ca.crt afterwards is what lets every later command in this pass connect.
        if (secure) {
            // The client checks the certificate: unknown authority, no talk.
            ::unsetenv("TESSARA_CA_FILE");
            const Result r = RunCli(anna.Path(), {"library", "list"});
            EXPECT_NE(r.code, 0);
            ::setenv("TESSARA_CA_FILE", certs.File("ca.crt").c_str(), 1);
        }

        Result r = RunCli(anna.Path(),
                          {"library", "publish", files.File("long.lsc"), "--title", "Длинный"});
        ASSERT_EQ(r.code, 0) << r.err;
        r = RunCli(boris.Path(), {"library", "get", "1", "--out", boris.File("got.lsc")});
        ASSERT_EQ(r.code, 0) << r.err;
        const auto back = ParseScenarioText(ReadFileBytes(boris.File("got.lsc")));
        EXPECT_EQ(back.size(), 60u);
        // Six copies of the sample must parse back to 60 lines, identical to what was uploaded.
        EXPECT_EQ(back, ParseScenarioText(scenario));

        r = RunCli(anna.Path(), {"systems", "add", files.File("wheel.txt"), "--title", "Большая",
                                 "--descr", "400 строк", "--olap", "3"});
        ASSERT_EQ(r.code, 0) << r.err;
        r = RunCli(boris.Path(), {"systems", "download", "1"});
        ASSERT_EQ(r.code, 0) << r.err;
        // Reads the downloaded system from its fixed path; exactly 400 newlines means no line was
        // lost on the way.
        const std::string got = ReadFileBytes(boris.Path() + "/Systems/6-20-3_0001.dat");
        EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 400);
        ::unsetenv("TESSARA_CA_FILE");
    }
}

}  // namespace
}  // namespace tessara
