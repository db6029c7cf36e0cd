// The side panel in the controls' headless scene: an application with five seats whose identity,
// flag words and match mode the tests set, a connection that writes down the requests the panel
// sends (and answers them as the test says), a dispatcher that writes down the calls it is shown,
// a root object "GameFrame" that writes down what the panel asks of it, and the chat lines the
// application posts. The bars' skins are registered at sizes the tests count with. Test thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/GameFrameLink.h"
#include "framework/panel/SidePanelHost.h"
#include "tests/framework/panel/PanelScene.h"

class PanelConnection : public CGameConnection {
public:
    struct Sent {
        std::int32_t id = 0;
        std::int32_t userId = 0;
        int answer = 0;
    };
    using CGameConnection::CGameConnection;

    int SendCallSeat(std::int32_t userId) override;
    int Send201230(std::int32_t userId) override;
    int Send229560(std::int32_t userId, int answer) override;
    int Send201211(const std::string& text) override;
    int RequestTakeSilver(std::string* text, std::int32_t* amount, std::int32_t* result) override;
    int RequestDepositSilver(std::string* text, std::int32_t amount, std::int32_t answer) override;
    int Request200043(std::string* text, std::array<std::uint8_t, 24>* out, std::int32_t* result) override;
    int RequestSafeBox(std::string* text, std::array<std::uint8_t, 32>* out) override;

    std::vector<std::string> chat;
    // What the silver requests answer: 1 done, 0 failed with the text.
    int silverResult = 1;
    int passwordResult = 0;
    int safeBoxResult = 1;
    std::int32_t safeBoxBalance = 0;

    std::vector<Sent> sent;
    int result = kResultDone;
};

class PanelNotify : public CGameNotify {
public:
    using CGameNotify::CGameNotify;
    int OnPlayerCall(const std::uint8_t* body, std::size_t length) override;
    std::vector<std::vector<std::uint8_t>> calls;
};

// What the application's chat posts reach, and the root object's link for the application.
class ChatJournal : public GameFrameLink {
public:
    BaseObject* GetSubSystem() override { return subSystem; }
    void ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds, int style,
                     const std::string& icon) override;
    BaseObject* subSystem = nullptr;
    std::vector<std::string> boards;
};

class SidePanelApp : public CGameApp {
public:
    SidePanelApp();
    ~SidePanelApp() override;

    int GetSeatCount() override { return 5; }
    CGameConnection* GetConnection() override { return &connection; }
    CGameNotify* GetNotify() override { return &notify; }

    // A player record with a name, silver, score and level text.
    static GamePlayerRecord Player(std::int32_t userId, const char* name, int seat, bool lookOn = false);
    void Seat(const GamePlayerRecord& player) { SeatRecord(player.seat) = player; }
    void AddLooker(int index, const GamePlayerRecord& player)
    {
        LookOnRecords()[static_cast<std::size_t>(index)] = player;
    }

    PanelConnection connection{*this};
    PanelNotify notify{*this};
    ChatJournal link;
};

class PanelRootFrame : public RectObject, public SidePanelHost {
public:
    int GetSidePanelWidth() override { return 250; }
    void SetSidePanelShownWidth(int width) override { (void)width; }
    void RequestPlayerDetail(std::int32_t userId, bool hideFirst) override;
    std::string GetCharacterImage(int characterId, int sizeType) override;
    void StartNoticeDownload() override { ++noticeDownloads; }

    std::vector<std::int32_t> details;
    std::vector<std::pair<int, int>> pictures;
    int noticeDownloads = 0;
};

class SidePanelScene : public PanelScene {
public:
    // Skin sizes.
    static constexpr int kHeaderHeight = 20;
    static constexpr int kRowHeight = 32;
    static constexpr int kBarThickness = 10;
    static constexpr int kInputBarHeight = 40;
    static constexpr int kMatchBarHeight = 400;

    // Canvas text through the glyphs when given (see ControlScene).
    explicit SidePanelScene(std::shared_ptr<platform::GlyphSource> glyphs = nullptr);

    // The texts the application posted to the chat, in order.
    std::vector<std::string> ChatLines() const;

    // A side panel of class T as the frame adds it: named "SubSystem" before it registers, since
    // the bars it makes as it registers address their buttons' records to it by that name.
    template <class T> T* AddPanel()
    {
        auto owned = std::make_unique<T>();
        T* panel = owned.get();
        panel->SetName("SubSystem");
        Root().AddObject(std::move(owned));
        return panel;
    }
    // The same, then given the rectangle.
    template <class T> T* AddPanel(const RECT& rect)
    {
        T* panel = AddPanel<T>();
        panel->SetRect(rect);
        return panel;
    }

    SidePanelApp app;
    PanelRootFrame* root = nullptr;
    ProbeObject* chat = nullptr;

private:
    std::shared_ptr<std::vector<std::string>> chatLines_ = std::make_shared<std::vector<std::string>>();
};
