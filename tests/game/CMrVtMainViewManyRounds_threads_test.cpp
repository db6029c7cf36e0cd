// Many rounds of the real table view in a row at one table, as a player leaves the client playing
// under auto-play (托管) for an evening, closing each round's settlement box and pressing 开始: the
// table server with four robots on the manual clock, the seat's clicks through the engine's input,
// the server's pushes through the game's dispatcher, and the chat lines into the side panel's real
// chat box. Once the chat holds its most lines, the heap the process has in use stays where it is
// from round to round: a block kept for every round (a sprite, a task, a picture, a record never
// freed) breaks the bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <malloc.h>

#include "engine/controls/ButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "framework/panel/ChatBox.h"
#include "framework/panel/ChatTextView.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtNotify.h"
#include "tests/game/GameScene.h"
#include "tests/game/RawBridgeConnection.h"
#include "tests/tools/RawTableClient.h"
#include "tests/tools/TableServerHarness.h"

// The sanitizers' allocators count what is in use themselves; the C library's does not see it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

constexpr int kChair = 2;
// The settlement box's OK button stands on its middle, this far below its top.
constexpr int kSettlementOkBelowTop = 298;
constexpr std::int32_t kUser = 1001 + kChair;
// Rounds played once the chat is full, over which the heap is watched.
constexpr int kWatchedRounds = 24;
constexpr int kMostRounds = 200;
// About 27 lines come into the chat a round.
constexpr int kChatLines = 150;
// The most the heap in use may grow a round, as the straight line through the watched rounds'
// figures rises: the figures move by a few ten KiB with what the table shows as a round ends, a
// line a round keeps the same while a block kept every round lifts it.
constexpr double kMostGrowthPerRound = 4 * 1024;

// The side panel "SubSystem" as far as the chat goes: it hands the chat texts to its chat box.
class SidePanelChat : public BaseObject {
public:
    int OnEvent(EventRecord* record) override
    {
        if (record->code == kChatTextEvent && box != nullptr && record->param1 != 0) {
            box->AppendChat(reinterpret_cast<const char*>(record->param1));
        }
        return 0;
    }

    static constexpr std::int32_t kChatTextEvent = 80000057;
    ChatBox* box = nullptr;
};

// The bytes the program's allocations hold now.
std::size_t HeapInUse()
{
    if (__sanitizer_get_current_allocated_bytes != nullptr) {
        return __sanitizer_get_current_allocated_bytes();
    }
    return mallinfo2().uordblks;
}

// The slope of the least-squares line through the figures, one a round.
double GrowthPerRound(const std::vector<double>& figures)
{
    const double n = static_cast<double>(figures.size());
    const double meanX = (n - 1) / 2;
    double meanY = 0;
    for (double y : figures) {
        meanY += y / n;
    }
    double covariance = 0;
    double variance = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const double dx = static_cast<double>(i) - meanX;
        covariance += dx * (figures[i] - meanY);
        variance += dx * dx;
    }
    return variance > 0 ? covariance / variance : 0;
}

class ManyRounds {
public:
    explicit ManyRounds(int rounds)
        : server_(Settings(rounds)), connection_(scene_.App()), notify_(scene_.App(), data_), client_(server_.Port())
    {
        scene_.App().gameData = &data_;
        scene_.App().connection = &connection_;
        scene_.App().frame.subSystem = &panel_;
        scene_.App().RoomRecord().roomId = RawTableClient::kRoom;
        scene_.App().SetIdentity(kUser, RawTableClient::kTable, kChair, 0);
        scene_.Seat(kChair, kUser, "tester", 0);
        scene_.App().SeatRecord(kChair).seat = kChair;
        view_ = scene_.AddView<CMrVtMainView>(1280, 700);
        panel_.box = scene_.Add<ChatBox>();
        // A full chat drops its first line for each new one whatever its limit: a smaller one than
        // the client's fills in a few rounds, which keeps the test short under the sanitizers.
        panel_.box->GetView()->SetMaxLines(kChatLines);
        connection_.client = &client_;
    }
    ~ManyRounds()
    {
        client_.Close();
        scene_.App().gameData = nullptr;
        scene_.App().connection = nullptr;
        scene_.App().frame.subSystem = nullptr;
    }

    bool Enter()
    {
        if (client_.Enter(kUser, kChair) == 0 || !Step()) {
            return false;
        }
        // The framework tells the view of the seated players once the seat is entered.
        EventRecord seated{view_->GetId(), 80000011, 0, 0};
        view_->OnEvent(&seated);
        return true;
    }

    // One round: the start button, 托管 on the seat's first turn, then the manual clock runs until
    // the result. False when a step of it did not come.
    bool PlayRound()
    {
        started_ = false;
        ended_ = false;
        // What the test's stand-ins write down would grow by itself: the server's log and the
        // fake sound output's plays, which never end by themselves there.
        server_.ForgetLines();
        scene_.Scene().EndSounds();
        // The last round's settlement box closed by its OK, which brings the start button back; then
        // the start button: the table waits for the seat's start.
        if (!StepUntil([&] {
                CanvasObject* box = view_->GetSettlementBox().GetBox();
                if (box != nullptr && box->IsShown() != 0) {
                    Click(static_cast<int>(box->GetX()), static_cast<int>(box->GetTop()) + kSettlementOkBelowTop);
                } else if (Shown(view_->GetStartButton())) {
                    Click(view_->GetStartButton());
                }
                return started_;
            })) {
            return false;
        }
        bool autoPlay = false;
        return StepUntil([&] {
            if (!autoPlay && data_.GetCurrentChair() == kChair && Shown(view_->GetThrowButton()) &&
                Shown(view_->GetAutoPlayButton())) {
                Click(view_->GetAutoPlayButton());
                autoPlay = true;
            }
            return ended_;
        });
    }

    // The chat box's lines and the most it keeps.
    int ChatLines() { return panel_.box->GetView()->GetLineCount(); }
    int ChatMostLines() { return panel_.box->GetView()->GetMaxLines(); }
    TableServerHarness& Server() { return server_; }

private:
    static TableServerSettings Settings(int rounds)
    {
        TableServerSettings settings;
        settings.table.seed = 11;
        settings.table.rounds = rounds;
        settings.table.robotDelayMs = 200;
        return settings;
    }
    static bool Shown(ButtonObject* button) { return button != nullptr && button->IsShown() != 0; }

    // The engine and the server's clock move by 200 ms; then what the server sent is dispatched.
    bool Step()
    {
        scene_.Scene().AdvanceMs(200);
        const bool connected = client_.Sync();
        for (const testsupport::ZekReceived& push : client_.TakeKept()) {
            started_ = started_ || push.header.id == CMrVtNotify::kGameStart;
            ended_ = ended_ || push.header.id == CMrVtNotify::kGameResult;
            notify_.DispatchNotify(push.header.id, push.body.data(), push.body.size());
        }
        return connected;
    }
    // A round takes a few minutes of the manual clock with the robots' second a move.
    bool StepUntil(const std::function<bool()>& done)
    {
        for (int ms = 0; ms < 30 * 60 * 1000 && !done(); ms += 200) {
            if (!Step()) {
                break;
            }
        }
        return done();
    }
    // A click of the engine's input at the place, or on the button.
    void Click(int x, int y)
    {
        scene_.Scene().User().Move(x, y);
        scene_.Scene().User().Click(x, y);
        scene_.Scene().NextUpdate();
    }
    void Click(ButtonObject* button) { Click(static_cast<int>(button->GetX()), static_cast<int>(button->GetY())); }

    GameScene scene_;
    TableServerHarness server_;
    CMrVtGameData data_;
    RawBridgeConnection connection_;
    CMrVtNotify notify_;
    SidePanelChat panel_;
    CMrVtMainView* view_ = nullptr;
    RawTableClient client_;
    bool started_ = false;
    bool ended_ = false;
};

TEST(CMrVtMainViewManyRounds, OnceTheChatIsFullTheHeapStaysLevelFromRoundToRound)
{
    ManyRounds table(kMostRounds);
    ASSERT_TRUE(table.Enter()) << table.Server().Dump();
    int round = 0;
    while (table.ChatLines() < table.ChatMostLines()) {
        ASSERT_LT(round, kMostRounds - kWatchedRounds) << "the chat never filled: " << table.ChatLines() << " lines";
        ASSERT_TRUE(table.PlayRound()) << "round " << round + 1 << "\n" << table.Server().Dump();
        ++round;
    }
    // One more round: pictures that only a round's later turns show are in the cache.
    ASSERT_TRUE(table.PlayRound());
    std::vector<double> heap;
    std::string figures;
    for (int i = 0; i < kWatchedRounds; ++i) {
        ASSERT_TRUE(table.PlayRound()) << "round " << round + 2 + i << "\n" << table.Server().Dump();
        heap.push_back(static_cast<double>(HeapInUse()));
        figures += " " + std::to_string(static_cast<long>(heap.back() / 1024));
    }
    EXPECT_LE(GrowthPerRound(heap), kMostGrowthPerRound)
        << "the heap in use after each round, KiB, the chat full after " << round << " rounds:" << figures;
}

} // namespace
