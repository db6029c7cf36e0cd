// GameFrameEvents: the codes of the application events that the root object "GameFrame", the
// application and the frame window send the table view "MainGame", the side panel "SubSystem" and
// its bars, and those the root object answers itself. They are one code space: a view switches on the same
// name its sender uses. The root object takes them as a base, so its own code names them
// unqualified and others as GameFrame::kEvent...; the views write GameFrameEvents::kEvent....
//
// A view's own controls and a bar's events to its panel keep their codes in their own class
// (InputBar::kSubmit, FacePanel::kLeftChoice, CCardMainView::kCmdStart): those codes are spoken only
// between the control and the one object it notifies, and may repeat a number used here.
// User-interface thread.
#pragma once

#include <cstdint>

struct GameFrameEvents {
    // --- The root object's own events (GameFrame::OnEvent) ---
    static constexpr std::int32_t kEventForceQuitOk = 80000008; // param1: the reason (a text block)
    static constexpr std::int32_t kEventForceQuitCancel = 80000009;
    static constexpr std::int32_t kEventQuitAnswer = 80000010; // param1 user id, param2 1 agree / 0 refuse
    static constexpr std::int32_t kEventBuyCharacter = 80000041;
    static constexpr std::int32_t kEventPlayerHover = 80000047;   // param1 user id, param2 input state
    static constexpr std::int32_t kEventPlayerUnhover = 80000048; // param1 user id, param2 input state
    static constexpr std::int32_t kEventDetailEnter = 80000049;
    static constexpr std::int32_t kEventDetailLeave = 80000050;
    static constexpr std::int32_t kEventDetailClose = 80000051;
    static constexpr std::int32_t kEventSettings = 80000086;
    static constexpr std::int32_t kEventHelp = 80000087;
    static constexpr std::int32_t kEventShop = 80000088;
    static constexpr std::int32_t kEventClose = 80000089;
    static constexpr std::int32_t kEventQuitConfirmed = 80000090;
    static constexpr std::int32_t kEventCloseWindow = 80000091;
    static constexpr std::int32_t kEventToggleFit = 80000094;
    static constexpr std::int32_t kEventMinimise = 80000095;
    static constexpr std::int32_t kEventDragMove = 80000096;
    static constexpr std::int32_t kEventBeginDrag = 80000097;
    static constexpr std::int32_t kEventEndDrag = 80000098;

    // --- Room and table events the root object sends "MainGame" and "SubSystem" ---
    static constexpr std::int32_t kEventResetMainGame = 80000003;
    static constexpr std::int32_t kEventEnterReply1 = 80000011;
    static constexpr std::int32_t kEventEnterReply2 = 80000012;
    static constexpr std::int32_t kEventEnterReply3 = 80000013;
    static constexpr std::int32_t kEventUserEntered = 80000014; // param1 the player record
    static constexpr std::int32_t kEventLookerOnEntered = 80000015;
    static constexpr std::int32_t kEventUserLeft = 80000016;
    static constexpr std::int32_t kEventLookerOnLeft = 80000017;
    static constexpr std::int32_t kEventRandomTable = 80000018;
    static constexpr std::int32_t kEventRefreshUserLists = 80000019;
    static constexpr std::int32_t kEventTableChanged = 80000020;
    static constexpr std::int32_t kEventSilverNotice = 80000021; // param1 the body
    static constexpr std::int32_t kEventSeatNames = 80000062;    // param1 the body
    static constexpr std::int32_t kEventOpenSettings = 80000084;
    static constexpr std::int32_t kEventRecharge = 80000104; // param1 the body

    // --- The match screens' own events (GameFrame::OnEvent) ---
    static constexpr std::int32_t kEventMatchReady = 80000006;  // the start animation has faded: 201221
    static constexpr std::int32_t kEventWashoutDone = 80000024; // 201161 when a game is going on
    static constexpr std::int32_t kEventMatchEnd = 80000027;    // from the sequencer; param1 the 40-byte body
    static constexpr std::int32_t kEventMatchResult = 80000029; // from the sequencer; param1 the 224-byte record
    static constexpr std::int32_t kEventSignUp = 80000039;
    static constexpr std::int32_t kEventGiveUp = 80000040;
    static constexpr std::int32_t kEventMatchTick = 80000045; // the start countdown's second
    static constexpr std::int32_t kEventAwardPage = 80000099;
    static constexpr std::int32_t kEventExchangePage = 80000100;

    // --- Match events the root object sends "MainGame" and "SubSystem" ---
    static constexpr std::int32_t kEventWashoutRound = 80000002;  // to "MainGame"
    static constexpr std::int32_t kEventMatchStarts = 80000025;   // to "SubSystem"
    static constexpr std::int32_t kEventSignedUpCount = 80000028; // param1 the count
    static constexpr std::int32_t kEventMatchSignedUp = 80000030;
    static constexpr std::int32_t kEventMatchResultShown = 80000052; // to "MainGame"
    static constexpr std::int32_t kEventMatchResultCame = 80000053;  // to "MainGame"
    // To "SubSystem": the chat box is emptied (before the match's welcome line).
    static constexpr std::int32_t kEventClearChat = 80000083;

    // --- Events the application and the frame window send the views ---
    // The match's ranking list was sorted again: to "SubSystem", then "MainGame".
    static constexpr std::int32_t kEventRankListSorted = 80000022;
    static constexpr std::int32_t kEventMatchEnded = 80000026; // to "SubSystem"
    // To "SubSystem": param1 a text in chat markup for the chat box.
    static constexpr std::int32_t kEventChatText = 80000057;
    // To "SubSystem": param1 a chat line record (+0 sender, +48 text), a system notice or the game's own.
    static constexpr std::int32_t kEventChatLine = 80000058;
    static constexpr std::int32_t kEventPlayerChat = 80000059; // to "SubSystem": param1 a player's chat body
    // To "SubSystem": param1 a heap text, the address the advert bar opens; the receiver frees it.
    static constexpr std::int32_t kEventNoticeText = 80000060;
    static constexpr std::int32_t kEventMemberAmulet = 80000061; // to both: param1 the body
    static constexpr std::int32_t kEventTableText = 80000063;    // to "MainGame": param1 the body
    static constexpr std::int32_t kEventSeatState = 80000064;    // to both: param1 the body
    static constexpr std::int32_t kEventMembership = 80000065;   // to both: param1 the body
    // The lottery and task notices, to both with the body as param1.
    static constexpr std::int32_t kEventLotteryStatus = 80000066;
    static constexpr std::int32_t kEventLotteryStatus2 = 80000067;
    static constexpr std::int32_t kEventLotteryDrawn = 80000068;
    static constexpr std::int32_t kEventLotteryBroadcast = 80000069;
    static constexpr std::int32_t kEventErrorText = 80000070; // an error text from the server
    static constexpr std::int32_t kEventTaskRewardFailed = 80000071;
    // The frame window's room notice, downloaded: to "SubSystem", param1 the notice text.
    static constexpr std::int32_t kEventRoomNotice = 80000072;

    // --- Events the application sends the side panel's bars ---
    static constexpr std::int32_t kEventAdvertNewRound = 80000054;  // to "AdvertBar": a new round
    static constexpr std::int32_t kEventUserListRefresh = 80000055; // to "UserListBar": players came or went
    // To "UserListBar": the looker-on permissions are forgotten.
    static constexpr std::int32_t kEventUserListForgetPermissions = 80000056;
    static constexpr std::int32_t kEventSetSilver = 80000082; // to "InputBar": param1 the amount to set
};
