// CMrVtVoicePicker: the table view's voice phrases. The "语音" button opens and closes a menu of the
// eleven phrases; a pick is relayed to the server (the view relays game code 19840343 with its own
// chair and the phrase) and then no further pick goes out for 1.5 seconds. The menu is made on its
// first opening, moves when dragged and stays until the view goes. A phrase that comes back from
// the server is played and shown by the view (PlayPhraseVoice, the board's bubble), the own pick
// included.
//
// The menu is registered through the view and reached by id; the view owns this object and hands it
// the events below. User-interface thread.
#pragma once

#include <cstdint>
#include <functional>

struct EventRecord;
class SceneObject;
class CMrVtVoiceMenu;

class CMrVtVoicePicker {
public:
    // The view's events.
    static constexpr std::int32_t kEventToggle = 80000162;     // the "语音" button
    static constexpr std::int32_t kEventPick = 80000163;       // an item; p1 the phrase
    static constexpr std::int32_t kEventDrag = 80000164;       // the menu dragged; p2 the input state
    static constexpr std::int32_t kEventClose = 80000165;      // the menu's close button
    static constexpr std::int32_t kEventCooledDown = 80000166; // the cool-down's end
    static constexpr unsigned kCooldownMs = 1500;
    static constexpr double kMenuZ = 10000;

    // Relays a picked phrase (0-10) to the server.
    using Relay = std::function<void(int phrase)>;

    CMrVtVoicePicker(SceneObject& view, Relay relay);

    // The "语音" button, by id, on which the menu stands.
    void SetVoiceButton(int id) { buttonId_ = id; }
    // Acts on the five events above; false for any other.
    bool OnEvent(const EventRecord& record);

    void Toggle();
    // Nothing while cooling down, or for a phrase outside 0-10.
    void Pick(int phrase);
    void Close();
    // The menu's right edge on the button's right edge, its bottom 8 pixels above the button's top
    // (the view's layout calls it too).
    void PlaceMenu();

    CMrVtVoiceMenu* GetMenu();
    bool IsCoolingDown() const { return coolingDown_; }

    // The phrase of that index; null outside 0-10.
    static const char* Phrase(int index);

private:
    void CreateVoiceMenu();
    void Drag(const EventRecord& record);

    SceneObject& view_;
    Relay relay_;
    int buttonId_ = 0;
    int menuId_ = 0;
    bool coolingDown_ = false;
};
