// CMrVtConnection: the card layer's connection with the game's two requests of its own, each a
// 16-byte body {own user, room, table, own chair} sent without waiting: the end of the deal
// animation and the request for the list of every card's holder (answered as a notification).
//
// User-interface thread.
#pragma once

#include "cardgame/CCardConnection.h"

class CMrVtConnection : public CCardConnection {
public:
    using CCardConnection::CCardConnection;
    ~CMrVtConnection() override;

    // 19840341: the deal animation has ended. 1 when sent.
    int SendDealDone();
    // 19840344: the holders of all cards, to compare with the own sprites. 1 when sent.
    int SendHandCheck();

private:
    int SendSeatRequest(int code);
};
