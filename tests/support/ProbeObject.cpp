/*
 * Lets a test watch and steer a scene object from within the calls it receives. Events, task ends
 * and the destruction pass through Record into the shared log, before any hook or base handler
 * runs; draw and hit calls leave no entry and only run their step first.
 */
#include "tests/support/ProbeObject.h"

#include "engine/core/GameCore.h"
#include "engine/render/ImageRef.h"
#include "engine/scene/ObjectModule.h"

// Zero means no filter for receiver and code, so Of(kind, 0, 5) gives the entries with code 5 of
// every probe.
std::vector<ProbeLog::Entry> ProbeLog::Of(Kind kind, int receiver, int code) const
{
    std::vector<Entry> out;
    for (const Entry& e : entries) {
        if (e.kind == kind && (receiver == 0 || e.receiver == receiver) && (code == 0 || e.record.code == code)) {
            out.push_back(e);
        }
    }
    return out;
}

ProbeObject::ProbeObject(std::shared_ptr<ProbeLog> log) : log_(std::move(log)), ownImage_(std::make_unique<ImageRef>())
{
}

ProbeObject::~ProbeObject()
{
    // The base part still exists here, so the id can be read; the entry's record keeps its default
    // values.
    Record(ProbeLog::Kind::Destroyed, nullptr);
}

int ProbeObject::OnEvent(EventRecord* record)
{
    Record(ProbeLog::Kind::Event, record);
    if (hook_ && record != nullptr) {
        return hook_(*this, *record);
    }
    return BaseObject::OnEvent(record);
}

int ProbeObject::OnTaskEnded(EventRecord* record)
{
    Record(ProbeLog::Kind::TaskEnd, record);
    return BaseObject::OnTaskEnded(record);
}

ImageRef* ProbeObject::GetDrawImage()
{
    if (drawStep_) {
        drawStep_(*this);
    }
    // Read after the step, so an image the step sets is returned by this same call.
    return image_;
}

bool ProbeObject::HitTest(int x, int y)
{
    if (hitStep_) {
        hitStep_(*this);
    }
    return BaseObject::HitTest(x, y);
}

ImageRef* ProbeObject::FakeImage()
{
    alignas(16) static unsigned char storage[64];
    return reinterpret_cast<ImageRef*>(storage);
}

void ProbeObject::Record(ProbeLog::Kind kind, const EventRecord* record)
{
    ProbeLog::Entry entry;
    entry.kind = kind;
    entry.receiver = GetId();
    if (record != nullptr) {
        entry.record = *record;
    }
    entry.time = GetCore() != nullptr ? GetCore()->GetTime() : 0;
    log_->entries.push_back(entry);
}

ProbeObject* AddShownProbe(ObjectModule& objects, std::shared_ptr<ProbeLog> log, ImageRef* image, double x, double y,
                           double w, double h)
{
    auto probe = std::make_unique<ProbeObject>(std::move(log));
    // Taken before the move: the module owns the probe afterwards, and the caller gets a plain
    // pointer that must not be deleted through.
    ProbeObject* raw = probe.get();
    raw->SetDrawImage(image);
    objects.AddObject(std::move(probe), nullptr);
    raw->SetSize(w, h);
    raw->SetPos(x, y);
    raw->Show();
    raw->Invalidate();
    return raw;
}
