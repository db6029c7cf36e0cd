/*
 * Supplies the panel tests with an application, a journal of message boxes and a scene stocked
 * with made-up skins. PanelTestApp parses a prepared command line and links the journal as its
 * game frame, so boxes asked of that frame end up in a list. PanelScene registers its pictures and
 * sounds in its constructor, before a test can add a widget that loads them.
 */
#include "tests/framework/panel/PanelScene.h"

#include <utility>

#include "engine/controls/ControlResourceNames.h"
#include "framework/shell/ShellResourceNames.h"

void BoxJournal::ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                             int style, const std::string& icon)
{
    Box box;
    box.text = text;
    box.withOk = ok != nullptr;
    // The record is copied, so a test can send it after the caller's own is gone. Without one it
    // stays at its defaults, and withOk tells the two cases apart.
    box.ok = ok != nullptr ? *ok : EventRecord{};
    box.withCancel = cancel != nullptr;
    box.seconds = seconds;
    box.style = style;
    box.icon = icon;
    boxes.push_back(box);
}

PanelTestApp::PanelTestApp(const std::string& title) : CGameApp("mrvt", 21651, 2, 1)
{
    // Not looking on, flag word 12 bit 2 and flag word 13 bit 24: the safe box may move silver.
    SetProcessCommandLine("7|127.0.0.1|3|0|0|1001|3|1|0|0|" + title + "|0|4|16777216|0");
    // Reads the line set just above, so the two calls keep this order.
    ParseCommandLine();
    SetGameFrame(&frame);
}

PanelTestApp::~PanelTestApp() = default;

PanelScene::PanelScene(int width, int height, std::shared_ptr<platform::GlyphSource> glyphs)
    : ControlScene(width, height, std::move(glyphs))
{
    AddFrameSkin(kInfoBoxSkin);
    AddFrameSkin(kNoticeBoxSkin);
    const std::vector<std::uint32_t> states = {0x202020, 0x404040, 0x606060, 0x808080};
    for (const char* name : {kInfoBoxOk, kInfoBoxCancel, kBtnAgree, kBtnRefuse, kNoticeBoxButton, kSafeBoxButton}) {
        AddSkin(name, kButtonWidth, kButtonHeight, states);
    }
    AddSkin(kInfoBoxClose, kCloseSide, kCloseSide, states);
    AddSkin(kBtnQuickChat, kDropButtonSide, kDropButtonSide, states);
    testimages::Picture input{kInputFrameWidth, kInputFrameHeight, {}};
    for (int y = 0; y < kInputFrameHeight; ++y) {
        for (int x = 0; x < kInputFrameWidth; ++x) {
            const bool edgeX = x == 0 || x == kInputFrameWidth - 1;
            const bool edgeY = y == 0 || y == kInputFrameHeight - 1;
            // Pixel (0, 0) is a corner, (5, 0) belongs to the ring and (5, 5) is white.
            const std::uint32_t colour =
                edgeX && edgeY ? kInputFrameCorner : (edgeX || edgeY ? kInputFrameRing : 0xFFFFFF);
            input.argb.push_back(0xFF000000u | colour);
        }
    }
    AddPicture(kInputBoxBkg, input);
    AddSkin(kNoticeBoxAvatarFrame, 36, 36, {0x00C000});
    AddSound(kSndTouchButton);
    AddSound(kSndHitButton);
}

void PanelScene::AddFrameSkin(const std::string& name)
{
    constexpr int kSide = 30;
    testimages::IndexedPicture frame{kSide, kSide, {}, {}};
    testimages::IndexedPicture client{kSide, kSide, {}, {}};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // With a side of 30 and a border of 8, the hole runs from 8 to 21 both ways, 14 by 14
            // pixels.
            const bool hole = x >= kBorder && x < kSide - kBorder && y >= kBorder && y < kSide - kBorder;
            frame.indices.push_back(hole ? 0 : 1);
            client.indices.push_back(2);
        }
    }
    // Entry 0 is transparent; 1 the border, 2 the client's picture.
    frame.palette = {0, 0, 0, 0x30, 0x60, 0x90, 0xE0, 0xF0, 0xE8};
    const testimages::Bytes file = testimages::EncodeGif({frame, client}, {10, 10}, 0);
    Resources().RegisterMemory(name + ".gif", file.data(), static_cast<std::uint32_t>(file.size()));
}

void PanelScene::ClickOn(BaseObject* object)
{
    // The click goes to a place on the screen, so an object lying over this centre can get it
    // instead; overlapping dialogs have to be hidden first. Fractions of a pixel are cut off.
    const int x = static_cast<int>(object->GetX());
    const int y = static_cast<int>(object->GetY());
    User().Move(x, y);
    User().Click(x, y);
    NextUpdate();
}

testimages::Picture PanelScene::CaptureObject(BaseObject& object)
{
    Redraw();
    return Capture(static_cast<int>(object.GetLeft()), static_cast<int>(object.GetTop()),
                   static_cast<int>(object.GetWidth()), static_cast<int>(object.GetHeight()));
}
