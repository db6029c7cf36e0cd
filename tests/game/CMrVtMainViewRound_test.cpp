// The role choice and its announcements on the real table view, reached through the game's
// dispatcher: the enthronement at the emperor's seat, the choice taken with a button and timed
// out, the roles each client may know, a card request, the countdown where it can be read, and the
// voices in each player's voice; the voice menu on its button, the cleared table's clock and the
// advert page's ranking at a start.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/panel/AdvertBar.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/CMrVtVoiceMenu.h"
#include "game/CMrVtVoicePicker.h"
#include "game/MrVtChatLines.h"
#include "tests/game/MrVtViewFixture.h"

namespace {

// The relay that carries a choice to the server; its second value is the mode taken.
constexpr std::int32_t kRelayChoice = 19840351;
// The voice names are written as byte escapes, so the encoding of this source cannot change them.
// They follow a prefix to make a sound's name.
constexpr char kGuardAppears[] = "\xB1\xA3\xD7\xD3\xB3\xF6\xCF\xD6\xC1\xCB"; // 保子出现了
constexpr char kOpenPlay[] = "\xC3\xF7\xB4\xF2";                             // 明打
constexpr char kAskCard[] = "\xD2\xAA\xC5\xC6";                              // 要牌

// Joins the posts with nothing between them, so a search in the chat text finds a line only when
// its parts stand together and in order.
std::string Joined(const ChatPosts& posts)
{
    std::string joined;
    for (const std::string& post : posts) {
        joined += post;
    }
    return joined;
}

// Adds the voices' sounds to the scene and two helpers that read the view by chair. The tests send
// the server's messages through the dispatcher, move the time on by hand, and then read sprites,
// chat, sounds and relays.
class CMrVtMainViewRoundTest : public MrVtViewTest {
protected:
    CMrVtMainViewRoundTest()
    {
        // Three voices with four prefixes make twelve sounds, so a test can tell from the name
        // heard whose voice was used.
        for (const char* voice : {kGuardAppears, kOpenPlay, kAskCard}) {
            for (const char* prefix : {"man_vt_", "woman_vt_", "male_auto_", "female_auto_"}) {
                scene.Scene().AddSound(std::string(prefix) + voice);
            }
        }
    }
    // Indexed by chair, not by screen seat, so the expected arrays stay the same whichever chair
    // is the own one.
    std::array<int, 5> Roles()
    {
        std::array<int, 5> roles{};
        for (int chair = 0; chair < 5; ++chair) {
            roles[static_cast<std::size_t>(chair)] = RoleShown(chair);
        }
        return roles;
    }
    // The position must match the seat's anchor exactly. A missing sprite counts as not being
    // there.
    bool AtSeatOf(SpriteObject* sprite, int chair)
    {
        const SeatPoint at = view->GetSeatAnchor(chair);
        return sprite != nullptr && sprite->GetX() == at.x && sprite->GetY() == at.y;
    }
};

TEST_F(CMrVtMainViewRoundTest, TheEnthronementShowsTheEmperorCardAtHisSeatForTwoSecondsAndMarksHim)
{
    struct Case {
        std::int32_t cardId;
        bool shown;
    };
    // Both cases run on the same view. In the second, -1 stands for no card, so nothing is shown,
    // but the line, the role and the plate must still come.
    for (const Case& c : {Case{40, true}, Case{-1, false}}) {
        StartRecord start = MakeStart(3, 1);
        start.nEmperorCardID = c.cardId;
        // Drops the chat of the case before, or its line could satisfy the search below.
        TakeChat();
        Bytes body(StartRecord::kBytes);
        start.Write(body.data());
        Dispatch(CMrVtNotify::kGameStart, body);
        AdvanceMs(30 * 20); // past card 17
        CMrVtCard* asked = view->GetAskedCard();
        EXPECT_EQ(asked->IsShown() != 0, c.shown) << c.cardId;
        if (c.shown) {
            EXPECT_EQ(asked->GetCardState(), CCardSprite::kStateOnTable);
            EXPECT_EQ(asked->GetChair(), 3);
            // The card keeps both numbers: the chair as the server counts it and the seat where
            // this client draws it.
            EXPECT_EQ(asked->GetSeat(), view->ChairToSeat2(3, 0));
            EXPECT_EQ(asked->GetCardId(), 40);
            EXPECT_TRUE(asked->IsFaceUp());
        }
        const std::string chatText = TakeChat();
        EXPECT_NE(chatText.find(Joined(EnthronementLine("P3", c.cardId))), std::string::npos) << chatText;
        // Compares two truths: the picture's tag must be missing exactly when there is no card.
        EXPECT_EQ(c.cardId == -1, chatText.find("<z=") == std::string::npos) << "the card's picture";
        EXPECT_EQ(RoleShown(3), 1);
        EXPECT_EQ(view->GetGameBoard(view->ChairToSeat2(3, 0))->IsRoyalPlate(), 1);
        AdvanceMs(2100);
        EXPECT_EQ(asked->IsShown(), 0) << "two seconds later";
        // Three more seconds pass, so that the next case's round does not start in the middle of
        // this one.
        AdvanceMs(30 * 100);
    }
}

TEST_F(CMrVtMainViewRoundTest, TheChoiceTakenIsAnnouncedWithTheRolesEachClientMayKnow)
{
    struct Case {
        const char* what;
        int mode;
        int emperor, guard, own;
        bool lookingOn;
        // Roles by chair: 1 the emperor, 2 the guard, 3 another player, 4 not known to this
        // client. When the emperor is his own guard he is shown as 1, and he and a solo's
        // onlookers differ only in 3 against 4.
        std::array<int, 5> roles;
        std::string line;                // in the chat; empty: no announcement
        int animationChair;              // -1: none
        bool enthrone;                   // which animation
        std::vector<std::string> sounds; // the voices, in order
    };
    const std::string female = "woman_vt_";
    // Modes 1 and 3 are open: they bring a line, an animation and voices. Modes 2 and 4 are
    // hidden, so line, chair and sounds stay empty, even on the client that chose. In modes 3 and
    // 4 emperor and guard are the same chair. The looker-on sits at the guard's chair and still
    // sees 4 there.
    const Case cases[] = {
        {"明保 by the guard",
         1,
         3,
         1,
         1,
         false,
         {3, 2, 3, 1, 3},
         Joined(OpenGuardLine("P1")),
         1,
         false,
         {std::string("female_auto_") + kGuardAppears, female + kOpenPlay}},
        {"暗保 seen by the guard", 2, 3, 1, 1, false, {3, 2, 3, 1, 3}, "", -1, false, {}},
        {"暗保 seen by another player", 2, 3, 1, 0, false, {3, 4, 4, 1, 4}, "", -1, false, {}},
        {"暗保 seen by a looker-on", 2, 3, 1, 1, true, {4, 4, 4, 1, 4}, "", -1, false, {}},
        {"明独 by the emperor",
         3,
         3,
         3,
         3,
         false,
         {3, 3, 3, 1, 3},
         Joined(OpenSoloLine("P3")),
         3,
         true,
         {std::string("man_vt_") + kOpenPlay}},
        {"暗独 seen by the emperor", 4, 3, 3, 3, false, {3, 3, 3, 1, 3}, "", -1, false, {}},
        {"暗独 seen by another player", 4, 3, 3, 0, false, {3, 4, 4, 1, 4}, "", -1, false, {}},
    };
    for (const Case& c : cases) {
        // The own chair is set before the round starts, because the roles and buttons depend on
        // who is looking.
        SetOwn(c.own, c.lookingOn);
        StartRound(MakeStart(c.emperor, c.guard));
        Dispatch(GM_ENTHRONE, {});
        ASSERT_EQ(view->IsChoiceOpen(), 1) << c.what;
        // The deciding client takes the choice with its button.
        if (c.own == c.guard && !c.lookingOn) {
            // The button must be there to be used, but its command is posted directly, without a
            // click.
            ButtonObject* button = view->GetChoiceButton(c.mode);
            ASSERT_NE(button->IsShown(), 0) << c.what;
            connection.relays.clear();
            Post(CMrVtMainView::kCmdChoice, c.mode);
            ASSERT_EQ(connection.relays.size(), 1u) << c.what;
            EXPECT_EQ(connection.relays[0], (std::pair<std::int32_t, std::int32_t>{kRelayChoice, c.mode}));
        }
        // Empties what the enthronement and the button left, so that what is read below comes from
        // the mode message alone.
        TakeChat();
        TakeSounds();
        // The server's message reaches every client, the chooser too. Roles, announcement and the
        // closing of the choice are checked only after it.
        DispatchInts(GM_MODE, {c.mode});
        EXPECT_EQ(Roles(), c.roles) << c.what;
        EXPECT_EQ(view->IsChoiceOpen(), 0) << c.what;
        const std::string chatText = TakeChat();
        if (c.line.empty()) {
            EXPECT_EQ(chatText, "") << c.what;
        } else {
            EXPECT_NE(chatText.find(c.line), std::string::npos) << c.what << ": " << chatText;
        }
        std::vector<std::string> sounds = TakeSounds();
        // This sound is not a voice, so it is taken out before the lists are compared; the voices
        // keep their order.
        std::erase(sounds, "Snd_Pass");
        EXPECT_EQ(sounds, c.sounds) << c.what;
        SpriteObject* guardAnimation = view->GetGuardAnimation();
        SpriteObject* enthroneAnimation = view->GetEnthroneAnimation();
        // For an open mode only the expected animation is checked, at its chair's seat; for a
        // hidden one both must stay away.
        SpriteObject* shown = c.enthrone ? enthroneAnimation : guardAnimation;
        if (c.animationChair >= 0) {
            EXPECT_NE(shown->IsShown(), 0) << c.what;
            EXPECT_TRUE(AtSeatOf(shown, c.animationChair)) << c.what;
        } else {
            EXPECT_EQ(guardAnimation->IsShown(), 0) << c.what;
            EXPECT_EQ(enthroneAnimation->IsShown(), 0) << c.what;
        }
        // The animation's 1.5 seconds and a little more, after which the lead must be with the
        // emperor.
        AdvanceMs(1600);
        EXPECT_EQ(guardAnimation->IsShown(), 0) << c.what << ": hidden after 1.5 s";
        EXPECT_EQ(enthroneAnimation->IsShown(), 0) << c.what;
        EXPECT_EQ(data.GetCurrentChair(), c.emperor) << c.what << ": the emperor leads";
    }
}

TEST_F(CMrVtMainViewRoundTest, AChoiceTimedOutGoesOutAsTheHiddenDefaultAndTheServersModeHidesTheRoles)
{
    SetOwn(1);
    StartRound(MakeStart(3, 1));
    Dispatch(GM_ENTHRONE, {});
    connection.relays.clear();
    // Long enough for the choice to run out with no button pressed. Exactly one relay may have
    // gone out by then, carrying mode 2.
    AdvanceMs(12 * 1000 + 500);
    ASSERT_EQ(connection.CountRelays(kRelayChoice), 1u);
    EXPECT_EQ(connection.relays.back(), (std::pair<std::int32_t, std::int32_t>{kRelayChoice, 2}));
    DispatchInts(GM_MODE, {2});
    EXPECT_EQ(Roles(), (std::array<int, 5>{3, 2, 3, 1, 3})) << "the guard knows every role";
    EXPECT_EQ(view->GetChoiceButton(1)->IsShown(), 0);
    // A countdown still running after the mode message would send a second relay in this time.
    AdvanceMs(5000);
    EXPECT_EQ(connection.CountRelays(kRelayChoice), 1u) << "nothing more after the choice";
}

TEST_F(CMrVtMainViewRoundTest, ACardRequestShowsTheAskedCardAtTheEmperorsSeatAndRestartsTheChoiceForTheNewGuard)
{
    SetOwn(0);
    // Chair 3 is emperor and guard at once, so the own chair 0 decides nothing until the request
    // makes it the guard.
    StartRound(MakeStart(3, 3));
    Dispatch(GM_ENTHRONE, {});
    // Part of the first countdown passes, and the sounds and chat up to here are dropped, before
    // the request comes.
    AdvanceMs(4000);
    TakeChat();
    TakeSounds();
    // The new guard's chair, then the card asked for: chair 0 becomes guard through card 20.
    DispatchInts(GM_NEW_GUARD, {0, 20});
    CMrVtCard* asked = view->GetAskedCard();
    EXPECT_NE(asked->IsShown(), 0);
    EXPECT_EQ(asked->GetCardId(), 20);
    EXPECT_EQ(asked->GetSeat(), view->ChairToSeat2(3, 0)) << "the emperor shows the card he asked for";
    EXPECT_NE(TakeChat().find(Joined(CardRequestLine("P3", 20))), std::string::npos);
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{std::string("man_vt_") + kAskCard}));
    EXPECT_EQ(view->IsChoiceOpen(), 1);
    EXPECT_EQ(view->GetCountdown()->IsShown(), 1);
    // Chair 3 stays the emperor and chair 0 turns into 2. Being the guard, this client sees 3 and
    // not 4 for the rest.
    EXPECT_EQ(Roles(), (std::array<int, 5>{2, 3, 3, 1, 3})) << "the new guard knows every role";
    EXPECT_NE(view->GetChoiceButton(1)->IsShown(), 0) << "the new guard decides";
    bool marked = false;
    // Looks through all the sprites, because which of them holds card 20 depends on the deal. Id
    // and mark must be on the same sprite.
    for (int i = 0; i < 100; ++i) {
        marked = marked || (view->GetCard(i)->GetCardId() == 20 && view->GetCard(i)->HasGuardMark());
    }
    EXPECT_TRUE(marked) << "the asked card carries the guard mark";
    AdvanceMs(2100);
    EXPECT_EQ(asked->IsShown(), 0);
}

// The countdown of the choice can be read: it stands clear of the own hand, of the choice buttons
// and of the prompt in the middle, for the guard and for the others.
TEST_F(CMrVtMainViewRoundTest, TheChoiceCountdownStandsAboveTheOwnHandClearOfTheButtons)
{
    // Two rectangles are apart when one ends before the other starts, across or down. Edges that
    // touch count as apart.
    const auto apart = [](BaseObject* a, BaseObject* b) {
        return a->GetRight() <= b->GetLeft() || b->GetRight() <= a->GetLeft() || a->GetBottom() <= b->GetTop() ||
               b->GetBottom() <= a->GetTop();
    };
    // Guard 0 is the own chair, which gets the buttons; guard 1 leaves it waiting with the
    // countdown only.
    for (const int guard : {0, 1}) {
        SCOPED_TRACE(guard == 0 ? "the own choice" : "another's choice");
        SetOwn(0);
        StartRound(MakeStart(3, guard));
        Dispatch(GM_ENTHRONE, {});
        AdvanceMs(100);
        ImageNumberObject* countdown = view->GetCountdown();
        ASSERT_NE(countdown->IsShown(), 0);
        // The face is what gets measured, so it must exist and have a width: an empty one could
        // pass the checks below without showing anything.
        CanvasObject* face = countdown->GetFace();
        ASSERT_NE(face, nullptr);
        ASSERT_GT(face->GetWidth(), 0);
        for (int i = 0; i < 100; ++i) {
            CMrVtCard* card = view->GetCard(i);
            if (card->GetChair() == 0 && card->GetCardState() == CCardSprite::kStateInHand) {
                EXPECT_LE(face->GetBottom(), card->GetMainSprite()->GetTop()) << "above the own card " << i;
            }
        }
        for (const int mode : {1, 2}) {
            ButtonObject* button = view->GetChoiceButton(mode);
            EXPECT_EQ(button->IsShown() != 0, guard == 0) << mode;
            // Checked for hidden buttons as well, so the countdown's place must be clear in both
            // cases.
            EXPECT_TRUE(apart(face, button)) << "clear of the choice button " << mode;
        }
        EXPECT_TRUE(apart(face, view->GetChoicePrompt())) << "clear of the prompt";
        // Closes this choice, so that the next pass starts its round with none open.
        DispatchInts(GM_MODE, {2});
    }
}

TEST_F(CMrVtMainViewRoundTest, APhraseIsHeardInTheSpeakersVoiceAndAChairOutOfRangeIsQuiet)
{
    const std::string phrase = CMrVtVoicePicker::Phrase(3);
    scene.Scene().AddSound("woman_vt_" + phrase);
    scene.Scene().AddSound("man_vt_" + phrase);
    TakeSounds();
    // The chair, then the phrase: chair 1 speaks with the woman's voice and chair 4 with the
    // man's. Chairs run from 0 to 4, so 5 is nobody's, and the exact list below shows that it
    // added no sound.
    DispatchInts(GM_VOICE, {1, 3});
    DispatchInts(GM_VOICE, {4, 3});
    DispatchInts(GM_VOICE, {5, 3});
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"woman_vt_" + phrase, "man_vt_" + phrase}));
}

// The voice menu that its button opened stays on the button when the table is resized.
TEST_F(CMrVtMainViewRoundTest, TheVoiceMenuKeepsToItsButtonWhenTheTableIsResized)
{
    // The voice button is one of the extra controls, so they are shown before it is clicked.
    view->ShowExtraControls(1);
    ButtonObject* voice = view->GetVoiceButton();
    ASSERT_NE(voice, nullptr);
    const int x = static_cast<int>(voice->GetX());
    const int y = static_cast<int>(voice->GetY());
    scene.Scene().User().Move(x, y);
    scene.Scene().User().Click(x, y);
    // The click is handled in the scene's updates, so they run before the menu is looked at.
    scene.Scene().NextUpdate();
    scene.Scene().NextUpdate();
    BaseObject* menu = view->GetVoicePicker()->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->IsShown(), 0) << "the button opened it";
    view->SetRect(RECT{CardScene::kLeft, CardScene::kTop, CardScene::kLeft + 1000, CardScene::kTop + 600});
    view->Layout();
    // The menu hangs on the button: right edges level, and its bottom 8 above the button's top.
    // Both are read after the layout, so the menu must have moved with the button.
    EXPECT_EQ(menu->GetRight(), voice->GetRight());
    EXPECT_EQ(menu->GetBottom(), voice->GetTop() - 8);
}

// A clock left standing after the table was cleared does not count: nothing ticks it.
TEST_F(CMrVtMainViewRoundTest, AClearedTableRunsNoClock)
{
    StartRound(MakeStart(0, 1));
    Post(80000154); // the play's start, which starts the clock and its watchdog
    view->ClearTable();
    ImageNumberObject* clock = view->GetClock();
    // Set and shown by hand after the clearing, so only a timer left from the start of play could
    // change it. One still ticking would take it below 10 within the five seconds.
    clock->SetValue(10);
    clock->Show();
    AdvanceMs(5000);
    EXPECT_EQ(clock->GetValue(), 10);
}

// With a room notice, each round's start has the advert page reload its ranking.
class RankingProbe : public AdvertBar {
public:
    // Notes the element's id in place of the page's own action, so a test can see what was asked
    // and how often.
    void ClickPageElement(const char* id) override { clicked.emplace_back(id); }
    std::vector<std::string> clicked;
};

TEST_F(CMrVtMainViewRoundTest, ARoundsStartReloadsTheAdvertPagesRankingWhenTheRoomHasANotice)
{
    RankingProbe advert;
    // The panel map holds a plain pointer to this local probe, while the scene belongs to the
    // fixture and outlives it. The entry is therefore erased before the test ends.
    scene.App().frame.sidePanel["AdvertBar"] = &advert;
    StartRound(MakeStart(0, 1));
    EXPECT_TRUE(advert.clicked.empty()) << "no notice, no ranking";
    scene.App().SetNoticeText("notice");
    // The same start as before, with only the notice added. The list must hold one entry, so a
    // round asks for a single reload.
    StartRound(MakeStart(0, 1));
    EXPECT_EQ(advert.clicked, std::vector<std::string>{"\xCB\xA2\xD0\xC2\xC5\xC5\xC3\xFB"}); // 刷新排名
    scene.App().frame.sidePanel.erase("AdvertBar");
}

} // namespace

namespace {

// The emperor's first throw comes before the view's pause after the choice is over (a replay
// stepped or played past it, a server quicker than the pause): play starts first, and the thrown
// cards stay on the table, out of the hand, when the pause would have run out.
TEST_F(CMrVtMainViewRoundTest, AThrowBeforeTheStartOfPlaysPauseStartsPlayFirstAndLeavesTheCardsOnTheTable)
{
    // The own client is the emperor, so the thrown card has to leave the hand this client sees.
    SetOwn(3);
    StartRound(MakeStart(3, 1));
    Dispatch(GM_ENTHRONE, {});
    DispatchInts(GM_MODE, {2});
    ThrowRecord record;
    // Chair 3 throws the single card 12, and chair 2 is next with twenty seconds.
    record.nChairNO = 3;
    record.nNextChair = 2;
    record.nSeconds = 20;
    record.unite.nType = 1;
    record.unite.nCardCount = 1;
    record.unite.nCardIDs[0] = 12;
    // No time passes between the mode message and this throw, so the pause before play is still
    // running when it arrives.
    Dispatch(221170, record.ToBody());
    // Long enough for the pause to run out. A start of play coming now would put the card back
    // into the hand or the turn back to the emperor.
    AdvanceMs(3000);
    int inHand = 0;
    for (int k = 0; k < CMrVtMainView::kCards; ++k) {
        CMrVtCard* card = view->GetCard(k);
        if (card->GetCardId() == 12) {
            EXPECT_EQ(card->GetCardState(), CCardSprite::kStateOnTable) << "the thrown card stays thrown";
        } else if (card->GetChair() == 3 && card->GetCardState() == CCardSprite::kStateInHand) {
            ++inHand;
        }
    }
    // A hand of twenty less the one card thrown.
    EXPECT_EQ(inHand, 19);
    EXPECT_EQ(data.GetCurrentChair(), 2) << "the throw's next chair plays";
}

} // namespace
