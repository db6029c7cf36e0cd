/*
 * Gives modules their timing and their message queue. Posted messages move from the core's list
 * into the module's ring through CollectMessages, and leave it either through DrainMessages, which
 * hands them to OnMessage, or through DropWaiting, which releases them. Tick and NextUpdateIn
 * share one interval rule and must be changed together.
 */
#include "engine/core/EngineModule.h"

#include <algorithm>

#include "engine/core/GameCore.h"

EngineModule::~EngineModule()
{
    DropWaiting();
}

int EngineModule::Tick(std::uint32_t now)
{
    if (!IsEnabled()) {
        return 0;
    }
    // The unsigned difference stays right when the clock wraps past zero. With interval 10 an
    // update comes at 11 ms, not at 10.
    if (now - lastUpdate_ > interval_) {
        lastUpdate_ = now;
        Update();
    }
    return 1;
}

std::uint32_t EngineModule::NextUpdateIn(std::uint32_t now) const
{
    if (!IsEnabled()) {
        return kNoWork;
    }
    const std::uint32_t work = WaitingMessages() > 0 ? 0 : WorkDueIn(now);
    // Returned before the max below, so that "no work" is not mixed up with a delay.
    if (work == kNoWork) {
        return kNoWork;
    }
    // Tick updates once more than the interval has passed.
    const std::uint32_t since = now - lastUpdate_;
    // With interval 10, last update 100 and now 104, since is 4 and cadence 7: at 111 the
    // difference is 11, the first value Tick accepts.
    const std::uint32_t cadence = since > interval_ ? 0 : interval_ + 1 - since;
    return std::max(work, cadence);
}

void EngineModule::SetProtected(bool on)
{
    flags_ = on ? (flags_ | kProtected) : (flags_ & ~kProtected);
}

void EngineModule::SetSkipInit(bool on)
{
    flags_ = on ? (flags_ | kSkipInit) : (flags_ & ~kSkipInit);
}

void EngineModule::CollectMessages(std::list<ModuleMessage>& posted)
{
    // Counts only messages left from earlier rounds; the ones collected below are still taken
    // after a drop.
    if (ring_.Waiting() > GetQueueCapacity()) {
        SendModuleMessage(ErrorSinkId, kNoticeQueueOverflow, GetId());
        DropWaiting();
    }
    const ModuleId id = GetId();
    for (auto it = posted.begin(); it != posted.end();) {
        if (it->target == id) {
            ring_.Push(*it);
            it = posted.erase(it);
        } else {
            ++it;
        }
    }
}

void EngineModule::DrainMessages()
{
    // Only the messages collected before the drain: one posted meanwhile waits in the core's list.
    while (ring_.Waiting() > 0) {
        const ModuleMessage message = ring_.Pop();
        // release is not called here, because the receiver now owns the param.
        OnMessage(message.message, message.param, message.extra);
    }
    ring_.Clear();
}

void EngineModule::DropWaiting()
{
    while (ring_.Waiting() > 0) {
        const ModuleMessage message = ring_.Pop();
        if (message.release != nullptr) {
            message.release(message.param, message.extra);
        }
    }
    ring_.Clear();
}

EngineModule* EngineModule::FindModule(ModuleId id) const
{
    return core_ == nullptr ? nullptr : core_->FindModule(id);
}

bool EngineModule::SendModuleMessage(ModuleId target, std::int32_t message, ModuleParam param, ModuleParam extra)
{
    return core_ != nullptr && core_->SendModuleMessage(target, message, param, extra);
}

std::size_t EngineModule::PostModuleMessage(ModuleId target, std::int32_t message, ModuleParam param, ModuleParam extra,
                                            ModuleParamRelease release)
{
    if (core_ == nullptr) {
        // Without a core nobody will receive the message, so the param is released here and the
        // caller must not free it again.
        if (release != nullptr) {
            release(param, extra);
        }
        return 0;
    }
    return core_->PostModuleMessage(target, message, param, extra, release);
}
