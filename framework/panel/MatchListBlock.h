// MatchListBlock: one row of the match's ranking list, an object in the list's rich text standing
// for one 64-byte rank entry: the rank, the name and the score (or "出局" for a player out of the
// match), drawn on a canvas over a row picture of its style (5 the own row, in bold; 1 and 2
// favoured rows; 3 and 4 the others) or the highlight. The canvas sends its pointer events to the
// list with the row's id in param1: 1052 left press, 1053 right press, 1058 enter, 1059 leave.
// User-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/controls/richtext/InlineElementObject.h"

class CanvasObject;
struct GameRankEntry;

class MatchListBlock : public InlineElementObject {
public:
    static constexpr int kLeftPress = 1052;
    static constexpr int kRightPress = 1053;
    static constexpr int kEnter = 1058;
    static constexpr int kLeave = 1059;
    static constexpr int kOwnStyle = 5;
    static constexpr COLORREF kTextColour = 0x415928;
    static constexpr COLORREF kHighlightTextColour = 0x407382;

    MatchListBlock() = default;
    ~MatchListBlock() override = default;

    // The box's resize (1050, param1 the new width): the row takes the width and is drawn again.
    int OnEvent(EventRecord* record) override;

    virtual void Setup(int listId, int width, int height, const GameRankEntry& entry, int style);
    virtual void Draw();
    virtual void SetHighlighted(int on);
    virtual std::string GetName();
    virtual std::int32_t GetUserId();

    int GetStyle() const { return style_; }
    bool IsHighlighted() const { return highlighted_; }
    std::int32_t GetRank() const;
    std::int32_t GetStatus() const;
    std::int32_t GetValue() const;
    bool IsOut() const;
    CanvasObject* GetCanvas();

private:
    std::int32_t Field(std::size_t offset) const;

    std::array<std::uint8_t, 64> entry_{};
    int style_ = 3;
    bool highlighted_ = false;
};
