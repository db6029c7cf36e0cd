/*
 * Draws one rank entry as a row of three columns and passes the row's pointer events to the list.
 * Setup makes the canvas, subscribes the list to it and copies the entry's bytes into the row; the
 * getters read fields out of that copy, and Draw paints from them. SetHighlighted and a resize
 * change only the look and call Draw again, so the row does not need the rank list after Setup.
 */
#include "framework/panel/MatchListBlock.h"

#include <cstdio>

#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/GameRankEntry.h"
#include "framework/core/RecordFields.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"

namespace {

// The entry as this row reads it.
constexpr std::size_t kUserId = 0;
constexpr std::size_t kValue = 4;
constexpr std::size_t kRank = 12;
constexpr std::size_t kStatus = 16;
constexpr std::size_t kOut = 20;
constexpr std::size_t kName = 32;
// A player knocked out with this status still shows his value.
constexpr std::int32_t kStatusShowsValue = -4;

constexpr char kOutWord[] = "\xB3\xF6\xBE\xD6"; // 出局

} // namespace

// Reads a signed little-endian word from the copied entry. The offset is not checked and must be
// at most 60, as the copy has 64 bytes.
std::int32_t MatchListBlock::Field(std::size_t offset) const
{
    return platform::LoadLe32Signed(entry_.data() + offset);
}

std::int32_t MatchListBlock::GetUserId()
{
    return Field(kUserId);
}

std::int32_t MatchListBlock::GetRank() const
{
    return Field(kRank);
}

std::int32_t MatchListBlock::GetStatus() const
{
    return Field(kStatus);
}

std::int32_t MatchListBlock::GetValue() const
{
    return Field(kValue);
}

bool MatchListBlock::IsOut() const
{
    return Field(kOut) != 0;
}

std::string MatchListBlock::GetName()
{
    // The name field runs from byte 32 to the end of the entry, so at most 32 bytes are read.
    return recordfields::FieldText(reinterpret_cast<const char*>(entry_.data() + kName), entry_.size() - kName);
}

CanvasObject* MatchListBlock::GetCanvas()
{
    return dynamic_cast<CanvasObject*>(GetMainElement());
}

void MatchListBlock::Setup(int listId, int width, int height, const GameRankEntry& entry, int style)
{
    CanvasObject* canvas = CreateCanvas(width, height, CanvasObject::kColourKey);
    if (canvas == nullptr) {
        return;
    }
    canvas->SetTextColour(0, 1.0);
    SetMainElement(canvas, LinkFlags::kDecoration);
    // The row is named by its id, so a list that outlives it finds nothing.
    const struct {
        int input;
        int code;
    } subscriptions[] = {
        {VELORIN_EVENT_LBUTTON_DOWN, kLeftPress},
        {VELORIN_EVENT_RBUTTON_DOWN, kRightPress},
        {VELORIN_EVENT_MOUSE_ENTER, kEnter},
        {VELORIN_EVENT_MOUSE_LEAVE, kLeave},
    };
    for (const auto& s : subscriptions) {
        canvas->SubscribeTo(s.input, listId, s.code, GetId(), 0);
    }
    // The bytes and the style must be in place before Draw, which reads both.
    entry.Write(entry_.data());
    style_ = style;
    Draw();
}

void MatchListBlock::Draw()
{
    CanvasObject* canvas = GetCanvas();
    if (canvas == nullptr) {
        return;
    }
    const int width = canvas->GetCanvasWidth();
    const int height = canvas->GetCanvasHeight();
    canvas->Clear();
    ImageView band;
    // Picture 0 is the highlight. The own style 5 has no picture of its own and shares picture 1
    // with style 1; bold type tells it apart. Styles 1 to 4 are their own picture numbers.
    GetImage(&band, kMatchListBlock, highlighted_ ? 0 : (style_ == kOwnStyle ? 1 : style_));
    if (band.height > 0) {
        canvas->DrawImage(&band, 0, 0, width, height, 0, 0, 1.0);
    }
    canvas->SetTextColour(highlighted_ ? kHighlightTextColour : kTextColour, 1.0);
    canvas->SetFont(12, style_ == kOwnStyle ? 700 : 400, kSongTi);
    char text[32];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(GetRank()));
    // The columns are centred at an eighth, a half and seven eighths of the width: 25, 100 and 175
    // on a row 200 wide.
    canvas->DrawTextCentred(width / 8, height / 2, text);
    canvas->DrawTextCentred(width / 2, height / 2, GetName().c_str());
    if (IsOut() && GetStatus() != kStatusShowsValue) {
        canvas->DrawTextCentred(7 * width / 8, height / 2, kOutWord);
    } else {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(GetValue()));
        canvas->DrawTextCentred(7 * width / 8, height / 2, text);
    }
    canvas->Invalidate();
}

// Repaints the whole row, since both the band and the text colour depend on the flag.
void MatchListBlock::SetHighlighted(int on)
{
    highlighted_ = on != 0;
    Draw();
}

int MatchListBlock::OnEvent(EventRecord* record)
{
    if (record != nullptr && record->code == RichTextObject::kBoxResizedEvent) {
        CanvasObject* canvas = GetCanvas();
        const int width = static_cast<int>(record->param1);
        if (canvas != nullptr && width > 0) {
            // The same canvas object is created anew at the new width, with its height and
            // renderer kept, so it stays the row's main element. The row is then painted again
            // from the copied entry. A width of 0 or less changes nothing, though the event still
            // counts as handled.
            canvas->Create(width, canvas->GetCanvasHeight(), CanvasObject::kColourKey, canvas->GetRenderer());
            Draw();
        }
        return 1;
    }
    return InlineElementObject::OnEvent(record);
}
