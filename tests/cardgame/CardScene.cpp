/*
 * Builds a scene in which a test can recognise a sprite's image and frame without real artwork.
 * The constructor registers the game's skins first, then the card layer's and the sounds.
 * AddSkinImages gives each skin a size and one plain colour per frame and notes it in skins_, the
 * list that SkinSize, SkinColour and ImageName search later.
 */
#include "tests/cardgame/CardScene.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cardgame/CardResourceNames.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/scene/SpriteObject.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

// Sizes for the images whose users rely on none: what a small skin would have.
SIZE DefaultSize(const SkinImage& image)
{
    // Both sides must be set; an image with only one of them gets a default by name instead.
    if (image.width != 0 && image.height != 0) {
        return {image.width, image.height};
    }
    const std::string name = image.name;
    if (name == kPlayerBoardSmall) {
        return {150, 40};
    }
    if (name.rfind("btn", 0) == 0) {
        return {60, 30};
    }
    if (name.rfind("digit", 0) == 0) {
        return {12, 16};
    }
    if (name == kGameInfoBox || name == kMatchInfoBox) {
        return {200, 80};
    }
    return {40, 20};
}

} // namespace

std::string CardSceneFrame::GetCharacterImage(int characterId, int sizeType)
{
    const auto found = characterImages.find({characterId, sizeType});
    return found != characterImages.end() ? found->second : std::string();
}

CardSceneApp::CardSceneApp() : CCardApp("mrvt", 21651, 2, 1)
{
    // The base class is constructed before the frame member, so the link is set in the body, once
    // the frame exists.
    SetGameFrame(&frame);
}

CardSceneApp::~CardSceneApp() = default;

int RecordingTableView::OnEvent(EventRecord* record)
{
    if (record != nullptr) {
        events.push_back(*record);
    }
    return 1;
}

std::vector<EventRecord> RecordingTableView::Of(std::int32_t code) const
{
    std::vector<EventRecord> found;
    for (const EventRecord& record : events) {
        if (record.code == code) {
            found.push_back(record);
        }
    }
    return found;
}

CardScene::CardScene(int width, int height, std::span<const SkinImage> gameSkins) : scene_(width, height)
{
    AddSkinImages(gameSkins);
    AddSkins();
}

CardScene::~CardScene()
{
    app_.frame.mainGame = nullptr;
}

void CardScene::AddSkins()
{
    std::vector<SkinImage> images(std::begin(kCardSkinImages), std::end(kCardSkinImages));
    images.push_back({kBitDuan, SkinImageKind::States, 10});
    AddSkinImages(images);
    for (const SkinSound& sound : kCardSkinSounds) {
        scene_.AddSound(sound.name);
    }
    scene_.AddSound(kSndTouchButton);
    scene_.AddSound(kSndHitButton);
}

void CardScene::AddSkinImages(std::span<const SkinImage> images)
{
    for (const SkinImage& image : images) {
        // A zero width means the name is not registered yet, so DefaultSize has to give every
        // image a width.
        if (SkinSize(image.name).cx != 0) {
            continue; // a name both layers list keeps its first skin
        }
        const SIZE size = DefaultSize(image);
        // Must come before the colours are made: SkinColour works from the image's place in skins_
        // and returns 0 for a name not found there.
        skins_.push_back({image.name, image.frames, size.cx, size.cy});
        std::vector<std::uint32_t> colours;
        for (int frame = 0; frame < image.frames; ++frame) {
            colours.push_back(SkinColour(image.name, frame));
        }
        scene_.AddSkin(image.name, size.cx, size.cy, colours);
    }
}

// The image's index is shifted above the low byte and the frame takes steps of 4 inside it, so
// image 2, frame 3 is 0x400000 + 0x200 + 0xC = 0x40020C. That leaves room for 64 frames; frame 64
// would get the next image's first colour.
std::uint32_t CardScene::SkinColour(const std::string& name, int frame) const
{
    for (std::size_t i = 0; i < skins_.size(); ++i) {
        if (skins_[i].name == name) {
            // Apart for every image and frame, and never the window's black.
            return 0x400000u + (static_cast<std::uint32_t>(i) << 8) + static_cast<std::uint32_t>(frame) * 4;
        }
    }
    return 0;
}

SIZE CardScene::SkinSize(const std::string& name) const
{
    for (const Skin& skin : skins_) {
        if (skin.name == name) {
            return {skin.width, skin.height};
        }
    }
    return {};
}

RecordingTableView* CardScene::AddRecordingView(int w, int h)
{
    return AddView<RecordingTableView>(w, h);
}

// AddView calls this before adding the view to the root, so the name is in place when OnCreate
// runs.
void CardScene::Name(BaseObject& view)
{
    view.SetName("MainGame");
}

std::string CardScene::ImageName(SpriteObject* sprite)
{
    if (sprite == nullptr || sprite->GetDrawImage() == nullptr) {
        return {};
    }
    const ImageRecord* record = sprite->GetDrawImage()->GetRecord();
    // Matches by image record, not by colour; "?" means the sprite has an image that is not in
    // skins_, an empty result that it has none.
    for (const Skin& skin : skins_) {
        ImageView view;
        scene_.Paint().GetImage(&view, skin.name.c_str(), 0);
        if (view.record != nullptr && view.record == record) {
            return skin.name;
        }
    }
    return "?";
}

int CardScene::Frame(SpriteObject* sprite)
{
    return sprite != nullptr ? sprite->GetFrame() : -1;
}

void CardScene::Seat(int seat, std::int32_t userId, const std::string& name, int characterId)
{
    GamePlayerRecord& player = app_.SeatRecord(seat);
    // Clears what an earlier player left, and keeps the last byte of the name zero, which strncpy
    // does not write for a long name.
    player = GamePlayerRecord{};
    player.userId = userId;
    std::strncpy(player.name, name.c_str(), sizeof player.name - 1);
    player.character = characterId;
}
