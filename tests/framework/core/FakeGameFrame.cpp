/*
 * Stands in for the frame so tests can see what the core asked of it. Link calls and events
 * received by the recording objects end up in one shared journal, so a test can check their order
 * across objects. An object also keeps its events as structures, for checks on parameters and
 * texts.
 */
#include "tests/framework/core/FakeGameFrame.h"

#include "framework/core/GamePlayerRecord.h"

RecordingObject::RecordingObject(int id, std::vector<std::string>* journal, std::string name)
    : id_(id), journal_(journal), name_(std::move(name))
{
}

int RecordingObject::OnEvent(EventRecord* record)
{
    Event event;
    event.code = record->code;
    event.param1 = record->param1;
    constexpr std::int32_t kNoticeText = 80000060;
    // The text has to be copied before the block is freed below; the stored param1 of a notice is
    // afterwards only a number and must not be read through.
    if ((readsTextParam || record->code == kNoticeText) && record->param1 != 0) {
        event.text = EventParamAs<const char>(record->param1) + textOffset;
    }
    if (record->code == kNoticeText) {
        FreeEventBlock(record->param1);
    }
    events.push_back(event);
    journal_->push_back("event|" + name_ + "|" + std::to_string(record->code));
    return answer;
}

// The recording objects hold the address of journal, which is declared before them in the class
// and so exists first. The bars get ids 601, 602 and 603, since id is raised before use.
FakeGameFrame::FakeGameFrame() : mainGame(501, &journal, "MainGame"), subSystem(502, &journal, "SubSystem")
{
    int id = 600;
    for (const char* name : {"AdvertBar", "UserListBar", "InputBar"}) {
        bars[name] = std::make_unique<RecordingObject>(++id, &journal, name);
    }
}

BaseObject* FakeGameFrame::FindSubSystemObject(const char* name)
{
    if (!withSubSystem) {
        return nullptr;
    }
    // Looks up with find because operator[] would add an empty entry for an unknown name.
    auto it = bars.find(name);
    return it == bars.end() ? nullptr : it->second.get();
}

void FakeGameFrame::ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                                int style, const std::string& icon)
{
    // Without an ok event the record is zeroed, so one left by an earlier box can't pass for this
    // one's.
    lastOk = ok != nullptr ? *ok : EventRecord{};
    Note("ShowInfoBox|" + text + "|" + std::to_string(seconds) + "|" + std::to_string(style) + "|" + icon +
         (cancel != nullptr ? "|cancel" : ""));
}

void FakeGameFrame::ShowNotice(const std::string& text, int seconds, int style, const std::string& icon)
{
    Note("ShowNotice|" + text + "|" + std::to_string(seconds) + "|" + std::to_string(style) + "|" + icon);
}

void FakeGameFrame::ShowChoiceBoard(const std::string& text, const std::string& linkUrl, int linkKind, int seconds,
                                    int style, const std::string& icon, const std::string& okImage,
                                    const std::string& cancelImage)
{
    Note("ShowChoiceBoard|" + text + "|" + linkUrl + "|" + std::to_string(linkKind) + "|" + std::to_string(seconds) +
         "|" + std::to_string(style) + "|" + icon + "|" + okImage + "|" + cancelImage);
}

void FakeGameFrame::ShowSystemBoard(const std::string& text, COLORREF colour, int fontSize)
{
    // The colour is written as a decimal COLORREF: RGB(1, 2, 3) gives 197121.
    Note("ShowSystemBoard|" + text + "|" + std::to_string(colour) + "|" + std::to_string(fontSize));
}

void FakeGameFrame::PlaySound(const char* name, int loops)
{
    Note(std::string("PlaySound|") + name + "|" + std::to_string(loops));
}

void FakeGameFrame::OnLookerOnLeft(const GamePlayerRecord& player)
{
    Note("OnLookerOnLeft|" + std::to_string(player.userId));
}

void FakeGameFrame::OnUserEntered(const GamePlayerRecord& player)
{
    Note("OnUserEntered|" + std::to_string(player.userId));
}

void FakeGameFrame::OnUserLeft(const GamePlayerRecord& player)
{
    Note("OnUserLeft|" + std::to_string(player.userId));
}

std::vector<std::string> FakeGameFrame::Lines(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& line : journal) {
        // Matches only at position 0. A prefix such as "event|MainGame|" picks one object's
        // events; an empty prefix returns the whole journal.
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}
