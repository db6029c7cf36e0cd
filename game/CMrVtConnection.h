// CMrVtConnection: the card layer's connection with the game's requests of its own, each a
// 16-byte body of the own user, room, table and chair in the code's order, sent without waiting: the end of the deal
// animation, the request for the list of every card's holder (answered as a notification) and the
// sign-in claim.
//
// User-interface thread.
#pragma once

#include "cardgame/CCardConnection.h"

class CMrVtConnection : public CCardConnection {
public:
    using CCardConnection::CCardConnection;
    ~CMrVtConnection() override;

    // 19840340: the result display's wait for the next round has ended. 1 when sent.
    int SendResultShown();
    // 19840341: the deal animation has ended. 1 when sent.
    int SendDealDone();
    // 19840344: the holders of all cards, to compare with the own sprites. 1 when sent.
    int SendHandCheck();
    // 19840347: today's sign-in reward is claimed. 1 when sent.
    int SendSignInClaim();

private:
    int SendSeatRequest(int code);
};
