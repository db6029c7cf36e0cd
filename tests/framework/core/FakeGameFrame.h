// A stand-in for the root object "GameFrame" and the scene objects the framework core talks to:
// "MainGame", "SubSystem" and the side panel's bars are recording objects, and every call of the
// link is written down as one line ("ShowNotice|text|10|48|icon") in call order. Test thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/BaseObject.h"
#include "framework/core/GameFrameLink.h"

// An engine object that writes down the events it gets; not registered, with an id of its own. As the
// side panel does, it takes over and frees the heap text of the notice event (80000060).
class RecordingObject : public BaseObject {
public:
    struct Event {
        std::int32_t code = 0;
        EventParam param1 = 0;
        std::string text; // param1 read as a text, for the codes that carry one
    };

    RecordingObject(int id, std::vector<std::string>* journal, std::string name);

    int OnEvent(EventRecord* record) override;
    int GetId() override { return id_; }

    std::vector<Event> events;
    int answer = 0;              // what OnEvent returns
    bool readsTextParam = false; // copy param1 as a text into the journal
    std::size_t textOffset = 0;  // where in param1 the text is read

private:
    int id_;
    std::vector<std::string>* journal_;
    std::string name_;
};

class FakeGameFrame : public GameFrameLink {
public:
    FakeGameFrame();

    BaseObject* GetMainGame() override { return withMainGame ? &mainGame : nullptr; }
    BaseObject* GetSubSystem() override { return withSubSystem ? &subSystem : nullptr; }
    BaseObject* FindSubSystemObject(const char* name) override;

    void ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds, int style,
                     const std::string& icon) override;
    void ShowNotice(const std::string& text, int seconds, int style, const std::string& icon) override;
    void ShowChoiceBoard(const std::string& text, const std::string& linkUrl, int linkKind, int seconds, int style,
                         const std::string& icon, const std::string& okImage, const std::string& cancelImage) override;
    void ShowSystemBoard(const std::string& text, COLORREF colour, int fontSize) override;
    void PlaySound(const char* name, int loops) override;
    void RefreshDetailBox() override { Note("RefreshDetailBox"); }
    void ClearAutoClose() override { Note("ClearAutoClose"); }
    void ShowMessageBox(const std::string& text) override { Note("ShowMessageBox|" + text); }
    void OnSilverNotice(const std::uint8_t*, std::size_t) override { Note("OnSilverNotice"); }
    void OnRecharge(const std::uint8_t*, std::size_t) override { Note("OnRecharge"); }
    void BroadcastEvent62(const std::uint8_t*, std::size_t) override { Note("BroadcastEvent62"); }
    void OnLookerOnLeft(const GamePlayerRecord& player) override;
    void OnUserEntered(const GamePlayerRecord& player) override;
    void OnUserLeft(const GamePlayerRecord& player) override;
    void OnRandomTableAssigned() override { Note("OnRandomTableAssigned"); }
    void OnTableChanged() override { Note("OnTableChanged"); }
    void ShowQuitRequest(const std::uint8_t*, std::size_t) override { Note("ShowQuitRequest"); }
    void OnEnterReply1() override { Note("OnEnterReply1"); }
    void OnEnterReply2() override { Note("OnEnterReply2"); }
    void OnEnterReply3() override { Note("OnEnterReply3"); }
    void OnMatchSignedUp() override { Note("OnMatchSignedUp"); }
    void OnMatchNotSignedUp() override { Note("OnMatchNotSignedUp"); }
    void OnMatchWashout() override { Note("OnMatchWashout"); }
    void OnMatchEnded() override { Note("OnMatchEnded"); }
    void OnMatchLate() override { Note("OnMatchLate"); }
    void OnMatchStarted() override { Note("OnMatchStarted"); }
    void OnMatchSelfCancel() override { Note("OnMatchSelfCancel"); }
    void OnMatchWaitCheck() override { Note("OnMatchWaitCheck"); }
    void OnMatchRejected() override { Note("OnMatchRejected"); }
    void ShowWashoutRound() override { Note("ShowWashoutRound"); }
    void OnMatchBegin(const std::uint8_t*, std::size_t) override { Note("OnMatchBegin"); }
    void ShowTablesLeft(const std::uint8_t*, std::size_t) override { Note("ShowTablesLeft"); }
    void ShowDetailBoxFor(const std::uint8_t*, std::size_t) override { Note("ShowDetailBoxFor"); }
    void ScheduleMatchEnd(const std::uint8_t*, std::size_t) override { Note("ScheduleMatchEnd"); }
    void ScheduleMatchResult(const std::uint8_t*, std::size_t) override { Note("ScheduleMatchResult"); }
    void OnMatchSystemCancel() override { Note("OnMatchSystemCancel"); }
    void OnSignUpOk() override { Note("OnSignUpOk"); }
    void OnGiveUpOk() override { Note("OnGiveUpOk"); }

    void Note(const std::string& line) { journal.push_back(line); }
    // The journal lines that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const;

    std::vector<std::string> journal;
    EventRecord lastOk{};
    bool withMainGame = true;
    bool withSubSystem = true;
    RecordingObject mainGame;
    RecordingObject subSystem;
    std::map<std::string, std::unique_ptr<RecordingObject>> bars;
};
