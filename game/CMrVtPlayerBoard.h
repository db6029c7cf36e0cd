// CMrVtPlayerBoard: one seat of the five-seat table. Beside the card layer's name plate, status
// mark, sign and cards-left counter it shows the large character picture of its own (135 x 270),
// the role word (皇, 保, 反 or ？) on the plate, the finishing place, a chat bubble with animated
// emoticons that hides after five seconds, and the count of the player's bomb sets.
//
// Seats are screen positions fixed at creation: 0 the own seat at the bottom centre, 1 the left
// edge, 2 the top left, 3 the top right, 4 the right edge; the boards at seats 1 and 4 are turned
// by 270 and 90 degrees. Positions are centres in the table view's rectangle (L, T, W, H); bh is
// the height of "PlayerBoardSmall"; S is the view settings 50019 + 50016.
//
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cardgame/CCardPlayerBoard.h"

class CMrVtPlayerBoard : public CCardPlayerBoard {
public:
    // Sent to the board by the bubble's hide task.
    static constexpr std::int32_t kEventHideBubble = 80000173;
    // Roles of the role word.
    static constexpr int kRoleEmperor = 1;
    static constexpr int kRoleGuard = 2;
    static constexpr int kRoleRebel = 3;
    static constexpr int kRoleUnknown = 4;
    static constexpr unsigned kBubbleMs = 5000;

    // One piece of a chat line in a bubble: an emoticon's name, or a run of text.
    struct ChatToken {
        bool emoticon = false;
        std::string text;
    };

    CMrVtPlayerBoard();
    ~CMrVtPlayerBoard() override;

    // kEventHideBubble hides the bubble and drops its emoticons; others go to the card layer.
    int OnEvent(EventRecord* record) override;
    void CreateBoard(int seat) override;
    // Binds the chair with the plate in its plain frames.
    void SetChair(int chair) override;
    void ClearChair() override;
    // The per-round reset: no highlight, role word, counter, ready mark, place or bomb count.
    void ResetState() override;
    // The plate's frame (hovered, royal), the small character picture and the name; then the role
    // word as last set.
    void DrawNamePlate() override;
    void PlaceBoard() override;
    void PlaceSign() override;
    void GetThrowAnchor(POINT* out, int mode) override;
    // The status mark blinks three times; off shows the rank badge again, or nothing.
    void ShowAutoPlay(int on) override;
    void ShowOffline(int on) override;
    void UpdateAvatar() override;
    void HideAvatar() override;
    int IsAvatarShown() override;

    // The finishing place 1-5; other values change nothing.
    void ShowPlace(int place);
    void HidePlace();
    // Shows (role 1-4) or hides the role word.
    void SetRoleWord(int shown, int role);
    // The bubble with the line for five seconds; a later line replaces it.
    void ShowChatBubble(const std::string& text);
    // The bubble goes before its time, its emoticons with it.
    void HideChatBubble();
    // The bomb icon and the count; 0 or less hides them.
    void ShowBombCount(int count);
    // Set by the view for the emperor and the guard; the plate is drawn in its royal frames.
    void SetRoyalPlate(int on) { royal_ = on; }
    int IsRoyalPlate() const { return royal_; }

    // Whether the line holds one of the bubble's emoticon names.
    static bool HasEmoticon(std::string_view text);
    // The line cut into emoticons and the text between them.
    static std::vector<ChatToken> SplitChatLine(std::string_view text);

    int GetRole() const { return role_; }
    int IsRoleShown() const { return roleShown_; }
    CanvasObject* GetAvatarCanvas();
    SpriteObject* GetPlaceSprite();
    SpriteObject* GetRoleWordSprite();
    CanvasObject* GetBubble();
    CanvasObject* GetBubbleText();
    CanvasObject* GetBombCanvas();
    // The emoticon sprites of the bubble, in line order.
    std::vector<SpriteObject*> GetBubbleEmoticons();

private:
    void PlaceChatBubble();
    void PlacePlace();
    void ClearEmoticons();
    void LayOutEmoticonLine(const std::string& text);
    void HideBomb();
    int RankValueOfChair();

    int royal_ = 0;
    int avatarId_ = 0;
    int placeId_ = 0;
    int roleWordId_ = 0;
    int roleShown_ = 0;
    int role_ = -1;
    int bubbleId_ = 0;
    int bubbleTextId_ = 0;
    std::uint64_t bubbleTask_ = 0;
    std::vector<int> emoticonIds_;
    int bombId_ = 0;
};
