// The card layer's objects on the headless engine (ControlScene) with a card application whose root
// object link hands out the table view "MainGame": the skins of the card sprites and the player
// boards are registered (each a plain colour per frame, so a test can tell which image and frame is
// shown), and the seats can be filled with players. Test thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cardgame/CCardApp.h"
#include "engine/core/EngineResourceNames.h"
#include "engine/render/ImageView.h"
#include "engine/scene/RectObject.h"
#include "framework/core/GameFrameLink.h"
#include "tests/engine/controls/ControlScene.h"

class SpriteObject;

// The root object link: "MainGame" is whatever the test made the table view, and the objects it
// would send events to are found by name in the scene.
class CardSceneFrame : public GameFrameLink {
public:
    BaseObject* GetMainGame() override { return mainGame; }
    BaseObject* GetSubSystem() override { return subSystem; }
    BaseObject* FindSubSystemObject(const char* name) override
    {
        const auto found = sidePanel.find(name != nullptr ? name : "");
        return found != sidePanel.end() ? found->second : nullptr;
    }
    // The picture the test registered for the character and size type, else none.
    std::string GetCharacterImage(int characterId, int sizeType) override;
    void PopUpBox(BaseObject* box) override { poppedUp.push_back(box); }
    void ShowAutoPlayIndicator(bool on) override { autoPlayShown = on; }
    EventSequencerObject* GetEventSequencer() override { return sequencer; }
    void HideWaitAnimation() override { ++waitHidden; }
    void HideMatchResult() override { ++resultHidden; }
    void ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds, int style,
                     const std::string& icon) override
    {
        (void)ok, (void)cancel, (void)style, (void)icon;
        boards.push_back(text + "|" + std::to_string(seconds));
    }
    void ShowNotice(const std::string& text, int seconds, int style, const std::string& icon) override
    {
        (void)style, (void)icon;
        notices.push_back(text + "|" + std::to_string(seconds));
    }

    BaseObject* mainGame = nullptr;
    BaseObject* subSystem = nullptr;
    std::vector<BaseObject*> poppedUp;
    // The side panel's bars by name.
    std::map<std::string, BaseObject*> sidePanel;
    bool autoPlayShown = false;
    // The match's sequencer, when the test made one, and how often the match screens were hidden.
    EventSequencerObject* sequencer = nullptr;
    int waitHidden = 0;
    int resultHidden = 0;
    std::vector<std::string> notices;
    std::vector<std::string> boards; // the information boxes' texts and seconds
    std::map<std::pair<int, int>, std::string> characterImages;
};

class CardSceneApp : public CCardApp {
public:
    CardSceneApp();
    ~CardSceneApp() override;

    int GetSeatCount() override { return seats; }
    CGameConnection* GetConnection() override { return connection; }
    CGameData* GetGameData() override { return gameData; }
    CGameNotify* GetNotify() override { return notify; }
    int ForwardsNotifyToView() override { return forwards; }
    using CGameApp::SetProcessCommandLine;

    int seats = 3;
    // Non-zero: the dispatcher hands the view every notification, which it may record.
    int forwards = 0;
    CardSceneFrame frame;
    // What a test gives the application; none by default.
    CGameConnection* connection = nullptr;
    CGameData* gameData = nullptr;
    // The dispatcher a replay panel hands its steps to.
    CGameNotify* notify = nullptr;
};

// A table view that writes down the events it gets.
class RecordingTableView : public RectObject {
public:
    int OnEvent(EventRecord* record) override;

    std::vector<EventRecord> events;
    // The events of that code.
    std::vector<EventRecord> Of(std::int32_t code) const;
};

class CardScene {
public:
    // The view's rectangle: kLeft and kTop from the window's corner, w x h.
    static constexpr int kLeft = 10;
    static constexpr int kTop = 20;

    // A game's own skins, given first, take the place of the card layer's of the same name.
    explicit CardScene(int width = 1280, int height = 800, std::span<const SkinImage> gameSkins = {});
    ~CardScene();

    ControlScene& Scene() { return scene_; }
    CardSceneApp& App() { return app_; }

    // A recording table view named "MainGame" over the rectangle (kLeft, kTop, w, h), made the
    // application's view.
    RecordingTableView* AddRecordingView(int w, int h);
    // A view of class T named "MainGame", registered (its OnCreate has run) and given the rectangle.
    template <class T> T* AddView(int w, int h)
    {
        auto view = std::make_unique<T>();
        T* raw = view.get();
        Name(*raw);
        app_.frame.mainGame = raw;
        scene_.Root().AddObject(std::move(view));
        raw->SetRect(RECT{kLeft, kTop, kLeft + w, kTop + h});
        return raw;
    }
    // A new registered object of class T (its OnCreate has run).
    template <class T> T* Add() { return scene_.Add<T>(); }

    // What the sprite shows: which image (by name, among the card skins) and which frame.
    std::string ImageName(SpriteObject* sprite);
    int Frame(SpriteObject* sprite);

    // A seated player with a name and a character.
    void Seat(int seat, std::int32_t userId, const std::string& name, int characterId);

    // The colour (0x00RRGGBB) of a frame of a registered skin image; 0 for a name not registered.
    std::uint32_t SkinColour(const std::string& name, int frame) const;
    // The size the scene gave a skin image.
    SIZE SkinSize(const std::string& name) const;
    // More skin images (a game's own), registered as the card layer's are.
    void AddSkinImages(std::span<const SkinImage> images);

private:
    struct Skin {
        std::string name;
        int frames = 1;
        int width = 0;
        int height = 0;
    };

    static void Name(BaseObject& view);
    void AddSkins();

    ControlScene scene_;
    CardSceneApp app_;
    std::vector<Skin> skins_;
};
