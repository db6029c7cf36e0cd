/*
 * Replaces the side panel's surroundings with objects that note calls and answer at once. The
 * connection stores each request's number and arguments, then returns a result the test can change
 * beforehand. The application gives itself a fixed identity, while the scene registers skins and
 * sounds, adds the root object and hooks a probe into the application's link to collect chat
 * posts. A test acts on the panel and then reads these lists.
 */
#include "tests/framework/panel/SidePanelScene.h"

#include <cstring>
#include <memory>
#include <utility>

#include "engine/controls/ControlResourceNames.h"
#include "framework/core/RecordFields.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"

int PanelConnection::SendCallSeat(std::int32_t userId)
{
    sent.push_back({201200, userId, 0});
    return result;
}

int PanelConnection::Send201230(std::int32_t userId)
{
    sent.push_back({201230, userId, 0});
    return result;
}

int PanelConnection::Send229560(std::int32_t userId, int answer)
{
    sent.push_back({229560, userId, answer});
    return result;
}

int PanelConnection::Send201211(const std::string& text)
{
    // A Sent entry has no field for text, so the nth 201211 entry pairs with the nth string in
    // chat.
    sent.push_back({201211, 0, 0});
    chat.push_back(text);
    return result;
}

int PanelConnection::RequestTakeSilver(std::string* text, std::int32_t* amount, std::int32_t* result)
{
    // The amount takes the entry's userId field. The failure text is filled in even when
    // silverResult is 1, and the result parameter hides the member of that name.
    sent.push_back({200042, *amount, 0});
    *result = 0;
    *text = "take failed";
    return silverResult;
}

int PanelConnection::RequestDepositSilver(std::string* text, std::int32_t amount, std::int32_t answer)
{
    sent.push_back({200041, amount, answer});
    *text = "deposit failed";
    return silverResult;
}

int PanelConnection::Request200043(std::string* text, std::array<std::uint8_t, 24>* out, std::int32_t* result)
{
    (void)out;
    // The caller's 24 bytes in out stay as they were, and the answer is 0 unless a test changes
    // passwordResult.
    sent.push_back({200043, 0, 0});
    *result = 0;
    *text = "no password";
    return passwordResult;
}

int PanelConnection::RequestSafeBox(std::string* text, std::array<std::uint8_t, 32>* out)
{
    sent.push_back({200040, 0, 0});
    *text = "closed";
    out->fill(0);
    // The balance fills bytes 4 to 7, lowest byte first: 1000 becomes E8 03 00 00. The other bytes
    // stay zero.
    platform::StoreLe32(out->data() + 4, safeBoxBalance);
    return safeBoxResult;
}

void ChatJournal::ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                              int style, const std::string& icon)
{
    (void)ok, (void)cancel, (void)seconds, (void)style, (void)icon;
    // Only the text is kept; neither the ok nor the cancel record is posted from here.
    boards.push_back(text);
}

int PanelNotify::OnPlayerCall(const std::uint8_t* body, std::size_t length)
{
    calls.emplace_back(body, body + length);
    return 1;
}

SidePanelApp::SidePanelApp() : CGameApp("mrvt", 21651, 2, 1)
{
    SetProcessCommandLine("7|127.0.0.1|3|0|0|1001|3|1|0|0|Table|0|0|0|0");
    ParseCommandLine();
    SetIdentity(1001, 3, 1, 0);
    SetFlags12(0);
    SetFlags13(0);
    RoomRecord().roomId = 31;
    SetGameFrame(&link);
}

SidePanelApp::~SidePanelApp() = default;

// Numbers follow from the id, so a test can work them out: user 1002 gets silver 10020, score 2004
// and character 2. Ids 100 apart share a character, and an id above 214748364 would overflow the
// silver.
GamePlayerRecord SidePanelApp::Player(std::int32_t userId, const char* name, int seat, bool lookOn)
{
    GamePlayerRecord player;
    player.userId = userId;
    recordfields::SetFieldText(player.name, name);
    recordfields::SetFieldText(player.levelTitle, "Lv");
    player.seat = seat;
    player.table = 3;
    player.silver = userId * 10;
    player.score = userId * 2;
    player.lookOn = lookOn ? 1 : 0;
    player.character = static_cast<std::int32_t>(userId % 100);
    return player;
}

void PanelRootFrame::RequestPlayerDetail(std::int32_t userId, bool hideFirst)
{
    (void)hideFirst;
    details.push_back(userId);
}

std::string PanelRootFrame::GetCharacterImage(int characterId, int sizeType)
{
    pictures.emplace_back(characterId, sizeType);
    // Has to match the name of the 32 by 32 skin that the scene registers.
    return "avatar";
}

SidePanelScene::SidePanelScene(std::shared_ptr<platform::GlyphSource> glyphs) : PanelScene(800, 600, std::move(glyphs))
{
    const std::vector<std::uint32_t> three = {0x102030, 0x203040, 0x304050};
    AddSkin(kSystemUserListBar, 400, kHeaderHeight, {0x808080});
    AddSkin(kUserListBlock, 40, kRowHeight, three);
    AddSkin(kSystemDivide, 2, kHeaderHeight - 4, {0x000000});
    AddSkin(kScrollCorner, kBarThickness, kBarThickness, {0x111111});
    AddSkin(kBitLookOn, 16, 16, {0x00FF00});
    AddSkin(kBitSystemBar, 10, 10, three);
    AddSkin(kSystemInputBar, 250, kInputBarHeight, {0x404040});
    AddSkin(kSystemMatchListBar, 250, kMatchBarHeight, {0x505050});
    AddSkin("avatar", 32, 32, {0x0000FF});
    for (const char* name : kScrollBarSkinNames) {
        AddSkin(name, kBarThickness, kBarThickness, {0x202020, 0x303030, 0x404040, 0x505050});
    }
    AddSound(kSndSelectBlock);
    AddSound(kSndFa);
    root = Add<PanelRootFrame>();
    root->SetName("GameFrame");
    chat = AddProbe();
    // The hook shares ownership of the list instead of capturing the scene, because chatLines_ is
    // destroyed before the base scene is.
    auto store = chatLines_;
    chat->SetHook([store](ProbeObject&, EventRecord& record) {
        // param1 is read as a pointer to text, so zero is passed over. Other records are ignored
        // but still get the answer 1.
        if (record.code == 80000057 && record.param1 != 0) {
            store->push_back(EventParamAs<const char>(record.param1));
        }
        return 1;
    });
    app.link.subSystem = chat;
}

std::vector<std::string> SidePanelScene::ChatLines() const
{
    return *chatLines_;
}
