// A test object that records every event and every task end it gets, with the engine time, in a
// log that outlives it (the object module deletes objects). A test may give it a hook to run inside
// its event handler (to delete itself, send further events, ...), steps to run inside the calls the
// object module makes while it builds a frame or picks, and an image so that it is drawn.
// User-interface (test) thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/BaseObject.h"

class ObjectModule;

struct ProbeLog {
    enum class Kind { Event, TaskEnd, Destroyed };
    struct Entry {
        Kind kind = Kind::Event;
        int receiver = 0; // id of the probe that got it
        EventRecord record;
        std::uint32_t time = 0; // core time when it came
    };
    std::vector<Entry> entries;

    // The entries of one kind, optionally only those of one receiver and one code.
    std::vector<Entry> Of(Kind kind, int receiver = 0, int code = 0) const;
    std::size_t Count(Kind kind, int receiver = 0, int code = 0) const { return Of(kind, receiver, code).size(); }
};

class ProbeObject : public BaseObject {
public:
    using Hook = std::function<int(ProbeObject& self, EventRecord& record)>;
    using Step = std::function<void(ProbeObject& self)>;

    explicit ProbeObject(std::shared_ptr<ProbeLog> log);
    ~ProbeObject() override;

    // Records the event, then runs the hook (its result is the answer) or the base handler.
    int OnEvent(EventRecord* record) override;
    int OnTaskEnded(EventRecord* record) override;
    // The draw step first, then the image.
    ImageRef* GetDrawImage() override;
    // The hit step first, then the base answer.
    bool HitTest(int x, int y) override;

    void SetHook(Hook hook) { hook_ = std::move(hook); }
    void SetDrawStep(Step step) { drawStep_ = std::move(step); }
    void SetHitStep(Step step) { hitStep_ = std::move(step); }
    void SetDrawImage(ImageRef* image) { image_ = image; }
    // An image that lives inside the probe, as a sprite's does: reading it once the probe is freed
    // is a use after free.
    ImageRef* OwnImage() { return ownImage_.get(); }
    // A stand-in image pointer for objects that must be drawn; never dereferenced by the module.
    static ImageRef* FakeImage();
    const std::shared_ptr<ProbeLog>& Log() const { return log_; }

private:
    void Record(ProbeLog::Kind kind, const EventRecord* record);

    std::shared_ptr<ProbeLog> log_;
    Hook hook_;
    Step drawStep_;
    Step hitStep_;
    ImageRef* image_ = nullptr;
    std::unique_ptr<ImageRef> ownImage_;
};

// A new probe logging into log, drawing the image, registered with the module, w x h centred on
// (x, y), shown and invalidated: a test scene's plain drawn object.
ProbeObject* AddShownProbe(ObjectModule& objects, std::shared_ptr<ProbeLog> log, ImageRef* image, double x, double y,
                           double w, double h);
