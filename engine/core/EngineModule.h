// The abstract base of every engine module. GameCore owns the modules, ticks them in load order
// and routes their messages; a module reaches the others only through its core.
// User-interface thread.
#pragma once

#include <cstdint>
#include <list>

#include "engine/core/MessageRing.h"
#include "engine/core/ModuleMessage.h"

class GameCore;

class EngineModule {
public:
    // Flag word bits.
    static constexpr std::uint32_t kEnabled = 0x1;
    static constexpr std::uint32_t kSkipInit = 0x2;   // LoadModule does not call Init
    static constexpr std::uint32_t kProtected = 0x40; // its tick runs under a catch-all guard

    EngineModule() = default;
    // Frees the ring; messages still in it are released.
    virtual ~EngineModule();
    EngineModule(const EngineModule&) = delete;
    EngineModule& operator=(const EngineModule&) = delete;

    // True on success. A module whose Init fails gets Release and is deleted.
    [[nodiscard]] virtual bool Init() = 0;
    // Frees what Init made; must cope with a partly done Init.
    virtual void Release() = 0;
    // The periodic work, run by Tick when the module is enabled and due.
    virtual void Update() = 0;
    virtual ModuleId GetId() const = 0;
    virtual const char* GetName() const = 0;
    // Returns kModuleOk (10000) when the message was handled. A posted message's param belongs
    // to the receiver once it is here.
    virtual int OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra) = 0;
    // The most collected messages tolerated before they are dropped.
    virtual std::uint32_t GetQueueCapacity() const { return 8192; }
    // Calls Update when enabled and more than the interval has passed since the last update
    // (unsigned arithmetic). Returns 0 when disabled, else 1.
    virtual int Tick(std::uint32_t now);
    // How long from now until Update has something to do (0: as soon as the interval allows), or
    // kNoWork. The engine sleeps while no module has work; a module that cannot tell keeps the
    // default and is updated at its interval for ever.
    virtual std::uint32_t WorkDueIn(std::uint32_t /*now*/) const { return 0; }
    static constexpr std::uint32_t kNoWork = 0xFFFFFFFFu;
    // Milliseconds from now until Tick would next call Update with work for it (waiting messages
    // count as work), or kNoWork when it is disabled or has nothing to do.
    std::uint32_t NextUpdateIn(std::uint32_t now) const;

    void Attach(GameCore* core) { core_ = core; } // stores the owner
    void Enable() { flags_ |= kEnabled; }
    void Disable() { flags_ &= ~kEnabled; }
    bool IsEnabled() const { return (flags_ & kEnabled) != 0; }
    void SetProtected(bool on);
    bool IsProtected() const { return (flags_ & kProtected) != 0; }
    std::uint32_t GetFlags() const { return flags_; }
    void SetSkipInit(bool on);
    void SetInterval(std::uint32_t ms) { interval_ = ms; }
    std::uint32_t GetInterval() const { return interval_; }
    std::uint32_t GetLastTickTime() const { return lastUpdate_; }
    GameCore* GetCore() const { return core_; }

    // Moves the posted messages addressed to this module into its ring, in posting order. When
    // more than GetQueueCapacity were waiting, sends notice 1005 and drops them first.
    void CollectMessages(std::list<ModuleMessage>& posted);
    // Hands every waiting message to OnMessage, then clears the ring. Called at the start of Update
    // by the modules that take posted messages.
    void DrainMessages();
    std::uint32_t WaitingMessages() const { return ring_.Waiting(); }

    EngineModule* FindModule(ModuleId id) const;
    bool SendModuleMessage(ModuleId target, std::int32_t message, ModuleParam param, ModuleParam extra = 0);
    std::size_t PostModuleMessage(ModuleId target, std::int32_t message, ModuleParam param, ModuleParam extra = 0,
                                  ModuleParamRelease release = nullptr);

private:
    void DropWaiting();

    std::uint32_t interval_ = 10;
    std::uint32_t lastUpdate_ = 0;
    std::uint32_t flags_ = 0;
    MessageRing ring_;
    GameCore* core_ = nullptr;
};
