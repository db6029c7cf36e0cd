// The card view records a game it is handed the notifications of (an application that forwards them
// to the view), reached through the card layer's dispatcher as the server's notifications reach it:
// a table game from its start to its result, saved below the platform's folder and named in the
// chat, and a match game from its match info, saved without a word; the saved file is a replay the
// replay file reads, whose steps are the notifications that make the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cardgame/CCardNotify.h"
#include "cardgame/GameDataHeader.h"
#include "cardgame/PassRecord.h"
#include "cardgame/ThrowRecord.h"
#include "framework/shell/ReplayFile.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The replay files below a folder.
std::vector<fs::path> Replays(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (!fs::exists(folder)) {
        return files;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".lqrep") {
            files.push_back(entry.path());
        }
    }
    return files;
}

// The ids of a saved replay's steps, in order.
std::vector<std::int32_t> StepIds(const fs::path& file, ReplayLayout layout, const std::string& appName)
{
    ReplayFile replay(layout);
    const Bytes bytes = testsupport::ReadTestFileBytes(file);
    std::string why;
    if (replay.Load(bytes, appName, &why) != ReplayLoadResult::Loaded) {
        ADD_FAILURE() << "the saved replay does not read: " << why;
        return {};
    }
    std::vector<std::int32_t> ids;
    std::int32_t at = replay.GetStepsOffset();
    for (int i = 0; i < replay.GetStepCount(); ++i) {
        const auto step = replay.GetStep(at);
        if (!step) {
            break;
        }
        ids.push_back(step->id);
        at = step->next;
    }
    return ids;
}

class CardViewRecording : public ::testing::Test {
protected:
    CardViewRecording()
    {
        folders.SetPlatformProgram();
        f.scene.App().notify = &notify;
        f.scene.App().forwards = 1;
    }
    ~CardViewRecording() override { f.scene.App().notify = nullptr; }

    // The notifications of a game, each as the server sends it.
    void Dispatch(std::int32_t id, const Bytes& body) { notify.DispatchNotify(id, body.data(), body.size()); }
    void PlayAGame()
    {
        ThrowRecord thrown;
        thrown.nChairNO = 1;
        thrown.nNextChair = 0;
        thrown.unite.nCardCount = 1;
        thrown.unite.nCardIDs[0] = 7;
        PassRecord passed;
        passed.nChairNO = 0;
        Bytes pass(PassRecord::kBytes);
        passed.Write(pass.data());
        GameDataHeader relay;
        relay.nCode = 19840331;
        Dispatch(CCardNotify::kGameStart, Bytes(64, 0));
        Dispatch(CCardNotify::kPlayerStarted, Bytes(32, 0));
        Dispatch(CCardNotify::kThrow, thrown.ToBody());
        Dispatch(CCardNotify::kPass, pass);
        Dispatch(CCardNotify::kGameData, relay.ToBody({}));
        Dispatch(CCardNotify::kRestore, Bytes(16, 0));
        Dispatch(CCardNotify::kGameResult, Bytes(64, 0));
    }
    fs::path ReplaysFolder() const { return fs::path(folders.Platform()) / "replays"; }

    SettingsFolders folders;
    CardViewFixture f;
    CCardNotify notify{f.scene.App()};
};

TEST_F(CardViewRecording, ATableGameIsSavedFromItsStartToItsResultAndItsFolderNamedInTheChat)
{
    ASSERT_EQ(f.view->CreateTableChild(), 1);
    PlayAGame();
    const std::vector<fs::path> files = Replays(ReplaysFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(StepIds(files[0], ReplayLayout::Table, f.scene.App().GetAppName()),
              (std::vector<std::int32_t>{CCardNotify::kGameStart, CCardNotify::kThrow, CCardNotify::kPass,
                                         CCardNotify::kGameData, CCardNotify::kGameResult}));
    EXPECT_EQ(fs::path(folders.Platform()) / "replays" / std::to_string(f.scene.App().GetUserId()),
              files[0].parent_path().parent_path())
        << "below the player's own folder";
    ASSERT_FALSE(f.chat.texts.empty());
    // " <z=lq系统通知><c=255> 游戏录像已保存到<url_text=FOLDER,录像目录><c=255>"
    const std::string line = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA><c=255> "
                             "\xD3\xCE\xCF\xB7\xC2\xBC\xCF\xF1\xD2\xD1\xB1\xA3\xB4\xE6\xB5\xBD<url_text=" +
                             files[0].parent_path().string() + "/,\xC2\xBC\xCF\xF1\xC4\xBF\xC2\xBC><c=255>\r\n";
    EXPECT_EQ(f.chat.texts.back(), line);
    // Notifications outside a game record nothing more.
    f.chat.texts.clear();
    Dispatch(CCardNotify::kThrow, Bytes(8, 0));
    Dispatch(CCardNotify::kGameResult, Bytes(64, 0));
    EXPECT_EQ(Replays(ReplaysFolder()).size(), 1u);
    EXPECT_TRUE(f.chat.texts.empty());
}

TEST_F(CardViewRecording, AMatchGameIsSavedFromItsMatchInfoWithoutAWord)
{
    f.scene.App().SetMatchMode(true);
    ASSERT_EQ(f.view->CreateTableChild(), 1);
    Dispatch(CCardNotify::kMatchInfo, Bytes(16, 0));
    PlayAGame();
    const std::vector<fs::path> files = Replays(ReplaysFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(StepIds(files[0], ReplayLayout::Match, f.scene.App().GetAppName()),
              (std::vector<std::int32_t>{CCardNotify::kGameStart, CCardNotify::kGameData, CCardNotify::kRestore,
                                         CCardNotify::kGameResult}));
    EXPECT_TRUE(f.chat.texts.empty());
}

// Without a recorder (an application that does not forward made none) nothing is recorded.
TEST_F(CardViewRecording, WithoutARecorderNothingIsSaved)
{
    PlayAGame();
    EXPECT_TRUE(Replays(ReplaysFolder()).empty());
    EXPECT_TRUE(f.chat.texts.empty());
}

// The folder comes from the settings and the room's title: one that would close or split the
// link's tag is named as plain text, not as a link whose rest reads as markup.
TEST_F(CardViewRecording, AFolderThatWouldReadAsMarkupIsNamedAsText)
{
    f.scene.App().SetProcessCommandLine("\"7|127.0.0.1|3|0|5|1000|3|0|0|0|a><url_load=x,y>|0|0|0|0\"");
    ASSERT_EQ(f.scene.App().ParseCommandLine(), 1);
    ASSERT_EQ(f.view->CreateTableChild(), 1);
    PlayAGame();
    const std::vector<fs::path> files = Replays(ReplaysFolder());
    ASSERT_EQ(files.size(), 1u);
    ASSERT_FALSE(f.chat.texts.empty());
    const std::string folder = files[0].parent_path().string() + "/";
    ASSERT_NE(folder.find("a><url_load=x,y>"), std::string::npos) << folder;
    std::string literal = folder;
    literal.replace(literal.find("a><url_load=x,y>"), 16, "a#>#<url_load=x,y#>");
    // " <z=lq系统通知><c=255> 游戏录像已保存到FOLDER"
    EXPECT_EQ(f.chat.texts.back(), " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA><c=255> "
                                   "\xD3\xCE\xCF\xB7\xC2\xBC\xCF\xF1\xD2\xD1\xB1\xA3\xB4\xE6\xB5\xBD" +
                                       literal + "\r\n");
}

} // namespace
