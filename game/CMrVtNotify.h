// CMrVtNotify: the game's dispatcher in front of the card layer's. It takes the game's start,
// result and restore notifications and the game codes that come back as notification ids, checks
// each body (length, chairs, phrases, modes, ids) and hands it to the game data and the game's
// table view; every other id goes on to the card layer, whose throw and pass readers apply the
// game's limits (five chairs, the ids of two decks). A player's leaving and a chat line get the
// game's additions around the framework's handlers.
//
// User-interface thread, under the engine lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cardgame/CCardNotify.h"

class CCardApp;
class CMrVtGameData;
class MrVtViewHandlers;

class CMrVtNotify : public CCardNotify {
public:
    static constexpr std::int32_t kAccepted211090 = 211090;

    CMrVtNotify(CCardApp& app, CMrVtGameData& data);
    ~CMrVtNotify() override;

    void DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override;
    // 211000: the framework's handler, then the notice of who left and what it cost them.
    int OnDisconnectOrder(const std::uint8_t* body, std::size_t length) override;
    // 211200: a bubble on the table, then the line to the side panel.
    int OnChatText(const std::uint8_t* body, std::size_t length) override;
    // The start record that follows a table list is taken as a game start.
    int OnTableListDone(const std::uint8_t* rest, std::size_t length) override;
    // 211040: the game runs, the game data takes the start record, the view starts the game.
    virtual int OnGameStart(const std::uint8_t* body, std::size_t length);

protected:
    CardBodyLimits GetCardBodyLimits() override;
    // The game's table view, when "MainGame" is one.
    virtual MrVtViewHandlers* GetGameView();

private:
    // 1 when the id is the game's and was handled (or dropped) here.
    bool DispatchGame(std::int32_t id, const std::uint8_t* body, std::size_t length);
    int OnGameResult(const std::uint8_t* body, std::size_t length);
    int OnRestore(const std::uint8_t* body, std::size_t length);
    int OnGameCode(std::int32_t id, const std::uint8_t* body, std::size_t length);

    CMrVtGameData& data_;
};
