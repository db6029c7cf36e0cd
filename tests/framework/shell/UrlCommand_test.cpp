// Links in the client's web views: the platform's schemes claimed by URL commands, the lobby's
// windows asked for, posted commands opened by the advert control (in the user's browser, or in
// the view itself signed for the lobby), and the domain filter that judges everything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

#include "framework/shell/AdvertHtmlCtrl.h"
#include "framework/shell/UrlCommand.h"
#include "net/CZekCipher.h"
#include "net/ZekStageHeader.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "tests/framework/shell/ShellTestApp.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/PrivateRuntimeFolder.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

// The advert control with its navigations written down instead of handed to a browser.
class RecordingAdvertCtrl : public AdvertHtmlCtrl {
public:
    ~RecordingAdvertCtrl() override { Destroy(); }
    void OnNavigateComplete2(const std::string& address) override
    {
        navigated.push_back(address);
        AdvertHtmlCtrl::OnNavigateComplete2(address);
    }
    std::vector<std::string> navigated;
};

TEST(UrlCommand, SchemesAreKnownWhateverTheirCaseAndGoToHttp)
{
    RecordingAdvertCtrl view;
    struct Case {
        const char* address;
        int oldScheme, newScheme, aboutBlank, http, app;
        const char* toHttp;
    };
    const Case cases[] = {
        {"lqfold://shop.example.com/a?b=1", 1, 0, 0, 0, 0, "http://shop.example.com/a?b=1"},
        {"LQFNEW://www.example.com/", 0, 1, 0, 0, 0, "http://www.example.com/"},
        {"LqfApp://changeclothing/", 0, 0, 0, 0, 1, "http://changeclothing/"},
        {"ABOUT:BLANK", 0, 0, 1, 0, 0, "http:BLANK"},
        {"about:blank#x", 0, 0, 0, 0, 0, "http:blank#x"},
        {"Http://example.com", 0, 0, 0, 1, 0, "http://example.com"},
        {"no colon at all", 0, 0, 0, 0, 0, "http"},
        {"lqfold", 0, 0, 0, 0, 0, "http"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const UrlCommand command(view, c.address);
        EXPECT_EQ(command.IsOldScheme(), c.oldScheme);
        EXPECT_EQ(command.IsNewScheme(), c.newScheme);
        EXPECT_EQ(command.IsAboutBlank(), c.aboutBlank);
        EXPECT_EQ(command.IsHttp(), c.http);
        EXPECT_EQ(command.IsAppScheme(), c.app);
        EXPECT_EQ(command.ToHttp(), c.toHttp);
    }
}

// The lobby's main frame as a published window that writes down what is posted to it.
class LobbyFrame : public platform::Window {
public:
    ~LobbyFrame() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP) {
            posts.emplace_back(message, wParam, lParam);
        }
        return 0;
    }
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> posts;
};

TEST(UrlCommand, AppCommandsAskTheLobbyForItsWindowsAndOnlyWhenWrittenWhole)
{
    testsupport::PrivateRuntimeFolder runtime;
    LobbyFrame lobby;
    std::string error;
    ASSERT_TRUE(lobby.CreatePublished("DireZaduFrame", {WM_COPYDATA}, &error)) << error;
    ShellTestApp app;
    app.SetIdentity(1001, 3, 1, 0);
    RecordingAdvertCtrl view;
    ASSERT_TRUE(view.CreateChild(0));

    struct Case {
        const char* address;
        int claimed;
        UINT posted; // to the lobby; 0 for nothing
    };
    const Case cases[] = {
        {"lqfapp://changeclothing/", 1, WM_APP + 1775},
        {"LQFAPP://BecomeMember/", 1, WM_APP + 1776},
        {"lqfapp://memberclose/", 1, 0},
        {"lqfapp://changeclothing", 0, 0},
        {"lqfapp://changeclothing/?x", 0, 0},
        {"lqfapp://format/", 0, 0},
        {"about:blank", 0, 0},
        {"http://example.com/", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        lobby.posts.clear();
        UrlCommand command(view, c.address);
        EXPECT_EQ(command.Execute(), c.claimed);
        EXPECT_FALSE(command.IsPosted());
        platform::PumpUntilIdle();
        if (c.posted == 0) {
            EXPECT_TRUE(lobby.posts.empty());
            continue;
        }
        ASSERT_EQ(lobby.posts.size(), 1u);
        EXPECT_EQ(lobby.posts[0], std::make_tuple(c.posted, WPARAM{1001}, LPARAM{0}));
    }

    // A link the program clicks for the page (an element by its id) asks the lobby for nothing; the
    // same link clicked by the user, or given by the server, does.
    view.ShowHtml(
        "<a id='shop' href='lqfapp://changeclothing/'>shop</a> <a id='vip' href='lqfapp://becomemember/'>vip</a>",
        "http://example.com/");
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        platform::PumpUntilIdle();
        return view.HasPage() && !view.LinksOfId("shop").empty();
    }));
    lobby.posts.clear();
    view.ClickElementById("shop");
    view.ClickElementById("vip");
    platform::PumpUntilIdle();
    EXPECT_TRUE(lobby.posts.empty()) << "the program's click ran a lobby command";
    EXPECT_TRUE(view.navigated.empty()) << "the command is claimed, not navigated";
    view.FollowLink("lqfapp://changeclothing/", LinkOrigin::kUserClick);
    view.NavigatePost("lqfapp://becomemember/", 0, "", "", nullptr, 0);
    platform::PumpUntilIdle();
    EXPECT_EQ(lobby.posts,
              (std::vector<std::tuple<UINT, WPARAM, LPARAM>>{{WM_APP + 1775, 1001, 0}, {WM_APP + 1776, 1001, 0}}));
}

// A key file with entry kAdvertDomainKeyEntry, and the allowed-domain list enciphered with it.
class DomainListTest : public ::testing::Test {
protected:
    static constexpr const char* kKeyHex = "00112233445566778899aabbccddeeff";

    DomainListTest()
    {
        fs::create_directories(folder_.Path() / "config" / "mrvt");
        std::string keys;
        for (std::size_t i = 0; i <= kAdvertDomainKeyEntry; ++i) {
            keys += i == kAdvertDomainKeyEntry ? std::string(kKeyHex) : "0f0e0d0c0b0a09080706050403020100";
            keys += "\n";
        }
        keyFile_ = folder_.Path() / "config" / "mrvt" / "keys";
        std::ofstream(keyFile_) << keys;
        chmod(keyFile_.c_str(), 0600);
    }

    // Loads the keys into the application (the lobby key is there too, so it succeeds).
    void LoadKeys(CGameApp& app) { ASSERT_EQ(app.LoadKeys(), 1); }

    // The list file of the domains (each a record of 64 bytes) and trailing extra bytes.
    std::string WriteList(const std::vector<std::string>& domains, std::size_t extra = 0)
    {
        std::array<std::uint8_t, 16> key{};
        for (std::size_t i = 0; i < 16; ++i) {
            key[i] = static_cast<std::uint8_t>(std::stoi(std::string(kKeyHex + 2 * i, 2), nullptr, 16));
        }
        std::array<std::uint8_t, 128> entry{};
        std::copy(key.begin(), key.end(), entry.begin());
        std::string file;
        for (const std::string& domain : domains) {
            std::array<std::uint8_t, 64> plain{};
            std::copy(domain.begin(), domain.end(), plain.begin());
            std::array<std::uint8_t, 64> sealed{};
            std::size_t written = 0;
            EXPECT_EQ(CZekCipher().Transform(entry.data(), 128, plain.data(), 64, sealed.data(), sealed.size(),
                                             &written, kZekMethodAes | 0x1),
                      1);
            file.append(reinterpret_cast<const char*>(sealed.data()), sealed.size());
        }
        file.append(extra, 'x');
        const fs::path path = folder_.Path() / "domain.dat";
        std::ofstream(path, std::ios::binary) << file;
        return path.string();
    }

    testsupport::PrivateRuntimeFolder runtime_; // no lobby window is found but one a test publishes
    TempProgramFolder folder_;
    platform::testing::ScopedEnv config_{"XDG_CONFIG_HOME", (folder_.Path() / "config").c_str()};
    fs::path keyFile_;
};

TEST_F(DomainListTest, TheFilterLetsThroughTheListedDomainsAndTheirSubdomainsOnly)
{
    ShellTestApp app;
    LoadKeys(app);
    RecordingAdvertCtrl view;
    view.SetFilter(1);
    view.SetDomainListFile(WriteList({"Example.COM", "ads.example.net"}, 10));
    std::vector<std::string> list;
    EXPECT_EQ(view.LoadDomainList(&list), 2); // a trailing partial record is no domain
    EXPECT_EQ(list, (std::vector<std::string>{"example.com", "ads.example.net"}));

    const std::pair<const char*, int> cases[] = {
        {"http://example.com/page", 1},
        {"HTTP://WWW.EXAMPLE.COM/page", 1}, // its first label off
        {"http://a.b.c.example.com/", 1},   // its last two labels
        {"http://x.ads.example.net/", 1},   // the first label off
        {"http://b.example.net/", 0},       // the last two labels are not listed
        {"example.com/no/scheme", 1},
        {"https://example.com/", 1},
        {"http://example.com:8080/", 1},
        {"http://ex%61mple.com/", 1}, // the host the transfer reaches
        {"http://other.org/", 0},
        {"http://", 0},
        {"", 0},
        {"javascript:void(0)", 1},
        {"JavaScript:go()/x", 1},
        // Addresses written to pass for a listed host: each is judged on the host the HTTP client
        // would reach, and any user information is refused whole.
        {"http://javascript:@evil.org/collect", 0},
        {"HTTP://JavaScript:x@evil.org/", 0},
        {"http://example.com@evil.org/", 0},
        {"http://example.com:80@evil.org/", 0},
        {"http://example.com%2f@evil.org/", 0},
        {"http://user@example.com/", 0},
        {"http://@example.com/", 0},
        {"http://:@example.com/", 0},
        {"http://evil.org?.example.com/", 0},
        {"http://evil.org#.example.com", 0},
        {"http://evil.org\\.example.com/", 0},
        {"http://evil.org/\\@example.com", 0},
        {"http://evil.org:80.example.com/", 0},
        {"http://evil.org%2fexample.com/", 0},
        {"http://evil.org%00.example.com/", 0},
        {"http://evil.org\t.example.com/", 0},
        {"http:\\\\example.com@evil.org/", 0},
        {"http://[::1]/.example.com", 0},
        {"http://example.com.evil.org/", 0},
        {"http://evilexample.com/", 0},
        {"ftp://example.com/", 0},
        {"file://example.com/etc/passwd", 0},
        {"lqfapp://example.com/", 0},
    };
    for (const auto& [address, allowed] : cases) {
        EXPECT_EQ(view.IsUrlAllowed(address), allowed) << address;
    }
}

TEST_F(DomainListTest, WithoutTheListOrItsKeyOnlyJavascriptGoesThrough)
{
    ShellTestApp app;
    RecordingAdvertCtrl view;
    view.SetFilter(1);
    view.SetDomainListFile(WriteList({"example.com"}));
    // No key loaded.
    EXPECT_EQ(view.IsUrlAllowed("http://example.com/"), 0);
    LoadKeys(app);
    EXPECT_EQ(view.IsUrlAllowed("http://example.com/"), 1);
    view.SetDomainListFile((folder_.Path() / "missing.dat").string());
    EXPECT_EQ(view.IsUrlAllowed("http://example.com/"), 0);
    EXPECT_EQ(view.IsUrlAllowed("javascript:x"), 1);
    // A list enciphered with another key gives no domain that matches.
    std::ofstream(keyFile_) << "00\n00\n00\n00\n0102030405060708090a0b0c0d0e0f10\n";
    LoadKeys(app);
    view.SetDomainListFile(WriteList({"example.com"}));
    EXPECT_EQ(view.IsUrlAllowed("http://example.com/"), 0);
}

TEST_F(DomainListTest, TheAdvertControlTakesThePlatformsLinksAndFiltersTheRest)
{
    ShellTestApp app;
    LoadKeys(app);
    app.SetIdentity(1001, 3, 1, 0);
    RecordingAdvertCtrl view;
    ASSERT_TRUE(view.CreateChild(0));
    view.SetFilter(1);
    view.SetDomainListFile(WriteList({"example.com"}));

    struct Case {
        const char* address;
        std::vector<std::string> navigated; // after the posted commands ran
    };
    const Case cases[] = {
        {"http://www.example.com/a", {"http://www.example.com/a"}},
        {"http://other.org/", {}},
        // An old-scheme link opens in the view itself, signed for the lobby (none answers here), and
        // is then judged by the filter like any other address.
        {"LQFOLD://www.example.com/shop", {"http://www.example.com/shop?uid=1001&sign="}},
        {"lqfold://other.org/shop", {}},
        // The signature goes to listed hosts only, and a link of the page is never signed.
        {"lqfold://evil.org?.example.com/", {}},
        {"lqfold://javascript:@evil.org/collect", {}},
        {"lqfold://example.com@evil.org/", {}},
        // The change-clothing command without its closing '/' is not claimed: it goes to the filter.
        {"lqfapp://changeclothing", {}},
        {"lqfapp://memberclose/", {}},
        {"about:blank", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        view.navigated.clear();
        view.NavigatePost(c.address, 0, "", "", nullptr, 0);
        platform::PumpUntilIdle();
        EXPECT_EQ(view.navigated, c.navigated);
    }

    // A link the user clicks is signed like the program's own addresses (to listed hosts only); one
    // the program follows for the page never is.
    view.navigated.clear();
    view.FollowLink("lqfold://www.example.com/shop", LinkOrigin::kUserClick);
    view.FollowLink("lqfold://www.example.com/rank", LinkOrigin::kPage);
    view.FollowLink("lqfold://javascript:@evil.org/", LinkOrigin::kUserClick);
    platform::PumpUntilIdle();
    EXPECT_EQ(view.navigated,
              (std::vector<std::string>{"http://www.example.com/shop?uid=1001&sign=", "http://www.example.com/rank"}));

    // With the filter off everything a command does not claim goes through, but only listed hosts
    // get the signature.
    view.SetFilter(0);
    view.navigated.clear();
    view.NavigatePost("http://other.org/", 0, "", "", nullptr, 0);
    view.NavigatePost("lqfapp://becomemember/", 0, "", "", nullptr, 0);
    view.NavigatePost("lqfold://other.org/shop", 0, "", "", nullptr, 0);
    view.NavigatePost("lqfold://javascript:@evil.org/collect", 0, "", "", nullptr, 0);
    platform::PumpUntilIdle();
    EXPECT_EQ(view.navigated, (std::vector<std::string>{"http://other.org/", "http://other.org/shop",
                                                        "http://javascript:@evil.org/collect"}));

    // A posted command whose view goes before the message is read is freed with the message.
    {
        RecordingAdvertCtrl shortLived;
        ASSERT_TRUE(shortLived.CreateChild(0));
        shortLived.NavigatePost("lqfold://www.example.com/", 0, "", "", nullptr, 0);
    }
    platform::PumpUntilIdle();
}

// The page's pictures and the redirects on its way reach only listed hosts. The loopback server
// is reached both as 127.0.0.1 (listed) and as localhost (not listed).
TEST_F(DomainListTest, RedirectsAndPicturesAreHeldToTheListWhileTheFilterIsOn)
{
    ShellTestApp app;
    LoadKeys(app);
    testsupport::LoopbackWebServer server;
    const std::string elsewhere = "http://localhost:" + std::to_string(server.Port());
    testimages::Picture red{4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000)};
    const std::string png = [&] {
        const testimages::Bytes bytes = testimages::EncodePngRgba(red);
        return std::string(bytes.begin(), bytes.end());
    }();
    server.Put("/near.png", png, "image/png");
    server.Put("/far.png", png, "image/png");
    server.Put("/landing.htm", "<p>landed</p>");
    server.Put("/pictures.htm", "<img src='near.png'><img src='" + elsewhere + "/far.png'>");
    server.PutRedirect("/away", elsewhere + "/landing.htm");
    server.PutRedirect("/home", "/landing.htm");
    server.PutRedirect("/round", elsewhere + "/home");

    RecordingAdvertCtrl view;
    ASSERT_TRUE(view.CreateChild(0));
    view.SetPageSize(200, 100);
    view.SetDomainListFile(WriteList({"127.0.0.1"}));
    const auto load = [&](const std::string& path) {
        view.NavigatePost(server.Url(path), 0, "", "", nullptr, 0);
        return testsupport::WaitUntil([&] {
            platform::PumpUntilIdle();
            return !view.IsLoading() && view.PicturesDue() == 0 && view.Loader().Running() == 0;
        });
    };
    const auto requested = [&](const std::string& path) {
        const std::vector<std::string> requests = server.Requests();
        return std::count(requests.begin(), requests.end(), "GET " + path + " HTTP/1.1");
    };

    for (const int on : {1, 0}) {
        SCOPED_TRACE(on != 0 ? "filter on" : "filter off");
        view.SetFilter(on);
        const auto landed = requested("/landing.htm");
        ASSERT_TRUE(load("/home"));
        EXPECT_TRUE(view.GetPageError().empty()) << "a redirect to the same host: " << view.GetPageError();
        ASSERT_TRUE(load("/away"));
        EXPECT_EQ(view.GetPageError().empty(), on == 0) << view.GetPageError();
        ASSERT_TRUE(load("/round"));
        EXPECT_EQ(view.GetPageError().empty(), on == 0) << "off the list and back: " << view.GetPageError();
        EXPECT_EQ(requested("/landing.htm") - landed, on != 0 ? 1 : 3);

        const auto far = requested("/far.png");
        ASSERT_TRUE(load("/pictures.htm"));
        EXPECT_EQ(requested("/far.png") - far, on != 0 ? 0 : 1) << "a picture of a host off the list";
    }
    EXPECT_EQ(requested("/near.png"), 2);
}

// The stand-in browser writes each address it is given as a line beside itself; for a private
// page that forwards the browser, "page " and the address it forwards to, with the page's mode.
class BrowserTest : public DomainListTest {
protected:
    BrowserTest()
    {
        const fs::path opener = folder_.Path() / "opener";
        std::ofstream(opener) << "#!/bin/sh\n"
                                 "case \"$1\" in\n"
                                 "file://*) page=${1#file://}\n"
                                 "  printf 'page %s %s\\n' \"$(stat -c %a \"$page\")\" "
                                 "\"$(sed -n 's/.*url=\\([^\"]*\\)\".*/\\1/p' \"$page\")\" >> \"$0.log\" ;;\n"
                                 "*) printf '%s\\n' \"$1\" >> \"$0.log\" ;;\n"
                                 "esac\n";
        chmod(opener.c_str(), 0700);
        platform::SetUrlOpenerForTesting(opener);
    }
    ~BrowserTest() override { platform::SetUrlOpenerForTesting({}); }

    std::string Opened() const
    {
        std::ifstream in(folder_.Path() / "opener.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(BrowserTest, OnlyTheUsersClickOpensTheBrowserAndTheSignatureOnlyThroughAPrivatePage)
{
    ShellTestApp app;
    LoadKeys(app);
    app.SetIdentity(1001, 3, 1, 0); // with a lobby: program addresses to listed hosts are signed
    AdvertHtmlCtrl view;
    ASSERT_TRUE(view.CreateChild(0));
    view.SetFilter(1);
    view.SetDomainListFile(WriteList({"example.com"}));
    EXPECT_EQ(view.OpenInBrowser(), 0); // no page yet

    // The advert page and pages the server names are shown in the view, never in a browser.
    view.NavigatePost("http://example.com/one", 0, "", "", nullptr, 0);
    EXPECT_EQ(view.GetLocationUrl(), "http://example.com/one");
    view.NavigatePost("javascript:alert(1)", 0, "", "", nullptr, 0);
    EXPECT_EQ(view.GetLocationUrl(), "http://example.com/one");
    // A new-scheme address the server gives, or one the page follows by itself, opens nothing.
    view.NavigatePost("LQFNEW://example.com/server", 0, "", "", nullptr, 0);
    view.FollowLink("lqfnew://example.com/page", LinkOrigin::kPage);
    // A clicked new-scheme link opens in the browser only to a listed host, signed: the signed
    // address goes to the browser in a page of the user's own, never on its command line.
    view.FollowLink("lqfnew://other.org/clicked", LinkOrigin::kUserClick);
    view.FollowLink("lqfnew://javascript:@evil.org/clicked", LinkOrigin::kUserClick);
    view.FollowLink("LQFNEW://example.com/two", LinkOrigin::kUserClick);
    platform::PumpUntilIdle();
    EXPECT_EQ(view.GetLocationUrl(), "http://example.com/one");
    // The user asks for the page shown.
    EXPECT_EQ(view.OpenInBrowser(), 1);
    // A page of another scheme is shown but never handed over.
    view.SetFilter(0);
    view.NavigatePost("ftp://files.example.com/a", 0, "", "", nullptr, 0);
    EXPECT_EQ(view.OpenInBrowser(), 0);

    EXPECT_TRUE(testsupport::WaitUntil([&] {
        const std::string opened = Opened();
        return std::count(opened.begin(), opened.end(), '\n') >= 2;
    })) << Opened();
    app.ExitInstance(); // the page opener's threads are joined
    std::string opened = Opened();
    // The two openers run apart: compare the lines as a set.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < opened.size();) {
        const std::size_t end = opened.find('\n', at);
        lines.push_back(opened.substr(at, end - at));
        at = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"http://example.com/one",
                                               "page 600 http://example.com/two?uid=1001&amp;sign="}));
}

TEST(UrlCommand, OverLongAddressesAreNeitherClaimedNorNavigated)
{
    ShellTestApp app;
    RecordingAdvertCtrl view;
    ASSERT_TRUE(view.CreateChild(0));
    const std::string tail(CFixHtmlView::kMaxAddressBytes, 'a');
    for (const std::string& address :
         {"lqfold://example.com/" + tail, "lqfapp://changeclothing/" + tail, "http://example.com/" + tail}) {
        SCOPED_TRACE(address.substr(0, 24));
        UrlCommand command(view, address);
        EXPECT_EQ(command.Execute(), 0);
        view.NavigatePost(address, 0, "", "", nullptr, 0);
        platform::PumpUntilIdle();
        EXPECT_TRUE(view.navigated.empty());
    }
    // The longest address that is taken.
    const std::string longest = "http://example.com/" + tail.substr(0, CFixHtmlView::kMaxAddressBytes - 19);
    view.NavigatePost(longest, 0, "", "", nullptr, 0);
    EXPECT_EQ(view.navigated, std::vector<std::string>{longest});
}

} // namespace
