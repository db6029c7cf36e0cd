// The host of the engine: owns the modules (ticked in load order), the posted module messages, the
// run lock, the engine clock and the settings. The host window embeds one, calls Init, loads the
// modules and calls RunTick from its 5 ms timer.
//
// Loading or unloading a module while a tick runs (from inside an Update or a message handler)
// takes effect when the tick is over: the module list never changes under the tick's walk.
//
// User-interface thread; the run lock is re-entrant for its owner.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/FrameTimer.h"
#include "engine/core/ModuleMessage.h"
#include "platform/CriticalSection.h"
#include "platform/WinTypes.h"

class GameCore {
public:
    // Integer setting keys read inside the engine.
    static constexpr std::int32_t kSettingFontSize = 5;
    static constexpr std::int32_t kSettingNotifyTarget = 16;
    static constexpr std::int32_t kSettingNotifyCode = 17;
    static constexpr std::int32_t kSettingGdiPaint = 18;

    GameCore();
    // Unloads every module; messages still posted are released.
    virtual ~GameCore();
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    // SetDefaults, stores the window, starts the run log with the engine's version lines.
    void Init(HWND hostWindow);
    // Takes ownership in every outcome. kModuleOk, kModuleDuplicate or kModuleInitFailed.
    int LoadModule(std::unique_ptr<EngineModule> module, bool enable, bool protect);
    // kModuleOk or kModuleNotLoaded.
    int UnloadModule(ModuleId id);
    void UnloadAll();
    // The first loaded module with that id, or null.
    EngineModule* FindModule(ModuleId id) const;
    // Target 0 runs a core command and answers true; otherwise true only when the module's
    // OnMessage answered kModuleOk.
    bool SendModuleMessage(ModuleId target, std::int32_t message, ModuleParam param, ModuleParam extra = 0);
    // Queues the message for the target's next tick; never fails. Returns the number of messages
    // now posted. release frees param if the message is dropped undelivered.
    std::size_t PostModuleMessage(ModuleId target, std::int32_t message, ModuleParam param, ModuleParam extra = 0,
                                  ModuleParamRelease release = nullptr);
    // One engine tick under the run lock.
    void RunTick();
    // Milliseconds from now until a module has work for a tick (0: at once), or
    // EngineModule::kNoWork while nothing is due until something new arrives, which WakeUp tells.
    std::uint32_t NextTickIn();
    // Called whenever new work reaches the engine (a posted message, a dirty area, a task, a sound
    // to watch), so that a host that sleeps while nothing is due ticks again. The handler may be
    // called inside a tick and must not tick from there.
    void SetWakeHandler(std::function<void()> handler) { wakeHandler_ = std::move(handler); }
    void WakeUp();
    // Milliseconds since the core was made (low 32 bits).
    std::uint32_t GetTime();

    void SetIntValue(std::int32_t key, std::int32_t value);
    std::int32_t GetIntValue(std::int32_t key) const; // -1 when absent
    void SetStringValue(std::int32_t key, const std::string& text);
    const char* GetStringValue(std::int32_t key) const; // null when absent; valid until replaced

    void Lock() { runLock_.Lock(); }
    void Unlock() { runLock_.Unlock(); }
    HWND GetHostWindow() const { return hostWindow_; }

    std::size_t PostedCount() const { return posted_.size(); }
    std::size_t ModuleCount() const;
    bool InTick() const { return inTick_; }

    // Loads the default settings; the upper layers may add their own.
    virtual void SetDefaults();

private:
    struct ModuleNode {
        std::unique_ptr<EngineModule> module;
        bool unloading = false; // unloaded during a tick; goes when the tick is over
    };

    void HandleCoreCommand(const ModuleMessage& message);
    void TickModule(EngineModule& module, std::uint32_t now);
    void ReportFault(EngineModule& module);
    void RunCoreMessages();
    void DropUnclaimedNotices();
    void FinishTick();
    void DestroyModule(std::unique_ptr<EngineModule> module);
    bool HasModule(ModuleId id) const;

    std::unique_ptr<FrameTimer> timer_;
    std::list<ModuleNode> modules_;
    std::vector<std::unique_ptr<EngineModule>> pendingLoads_;
    std::list<ModuleMessage> posted_;
    platform::CriticalSection runLock_;
    std::map<std::int32_t, std::int32_t> intValues_;
    std::map<std::int32_t, std::string> stringValues_;
    HWND hostWindow_ = 0;
    bool inTick_ = false;
    std::function<void()> wakeHandler_;
};
