/*
 * Stands in for an engine module and writes down how it is driven. Setters return the module, so
 * settings can be chained; Init, Update, OnMessage and Release fill the shared log. A test takes
 * the log through GetLog while the module lives and may read it afterwards.
 */
#include "tests/support/RecordingModule.h"

#include "engine/core/GameCore.h"

RecordingModule::RecordingModule(ModuleId id, std::string name) : id_(id), name_(std::move(name)) {}

RecordingModule::~RecordingModule()
{
    log_->destroyed = true;
}

RecordingModule& RecordingModule::SetInitResult(bool ok)
{
    initResult_ = ok;
    return *this;
}

RecordingModule& RecordingModule::SetAnswer(int answer)
{
    answer_ = answer;
    return *this;
}

RecordingModule& RecordingModule::SetDrains(bool drains)
{
    drains_ = drains;
    return *this;
}

RecordingModule& RecordingModule::SetCapacity(std::uint32_t capacity)
{
    capacity_ = capacity;
    return *this;
}

RecordingModule& RecordingModule::SetUpdateInterval(std::uint32_t ms)
{
    interval_ = ms;
    SetInterval(ms);
    return *this;
}

RecordingModule& RecordingModule::OnUpdate(std::function<void(RecordingModule&)> step)
{
    onUpdate_ = std::move(step);
    return *this;
}

RecordingModule& RecordingModule::OnEachMessage(std::function<void(RecordingModule&, const Message&)> step)
{
    onMessage_ = std::move(step);
    return *this;
}

std::uint32_t RecordingModule::Now() const
{
    return GetCore() == nullptr ? 0 : GetCore()->GetTime();
}

bool RecordingModule::Init()
{
    // Counted before the result is given, so an Init told to fail shows up too.
    ++log_->inits;
    SetInterval(interval_);
    return initResult_;
}

void RecordingModule::Release()
{
    ++log_->releases;
}

void RecordingModule::Update()
{
    // Logged first, ahead of the drain and the step, so the entry is there whatever those do.
    log_->updates.push_back(Now());
    if (drains_) {
        DrainMessages();
    }
    if (onUpdate_) {
        onUpdate_(*this);
    }
}

int RecordingModule::OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra)
{
    // A local copy: the step's reference stays valid even if a nested message makes the log's
    // vector grow.
    const Message taken{message, param, extra, Now()};
    log_->messages.push_back(taken);
    if (onMessage_) {
        onMessage_(*this, taken);
    }
    // Read after the step, which can therefore change the answer to this very message with
    // SetAnswer.
    return answer_;
}
