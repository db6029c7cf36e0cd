/*
 * Runs the engine's modules tick by tick and carries messages between them. RunTick lets the
 * modules collect their messages and update, then runs the commands addressed to the core, and
 * last applies the loads and unloads put off meanwhile. inTick_ decides whether LoadModule,
 * UnloadModule and UnloadAll may change the module list at once. A sent message is handled before
 * the call returns; a posted one waits in posted_ for a tick.
 */
#include "engine/core/GameCore.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <mutex>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineMessageBox.h"
#include "engine/core/EngineResourceNames.h"

namespace {

constexpr const char* kEngineBuildDate = "Dec 23 2014";
constexpr const char* kEngineBuildTime = "17:26:25";
constexpr double kEngineVersion = 1.0;

// Ends a tick on every way out, an exception from an unprotected module included.
class TickScope {
public:
    // Made only after RunTick has seen the flag false, so a nested call that returns early cannot
    // clear the outer tick's flag.
    explicit TickScope(bool& inTick) : inTick_(inTick) { inTick_ = true; }
    ~TickScope() { inTick_ = false; }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

private:
    bool& inTick_;
};

void ReleaseMessage(const ModuleMessage& message)
{
    if (message.release != nullptr) {
        message.release(message.param, message.extra);
    }
}

} // namespace

GameCore::GameCore() : timer_(std::make_unique<FrameTimer>()) {}

GameCore::~GameCore()
{
    // Modules go first, while the queue and the timer still exist: a Release may still post or ask
    // the time, and what it posts is freed below.
    UnloadAll();
    for (const ModuleMessage& message : posted_) {
        if (message.target == kCoreModuleId && message.message == kCoreLoadModule && message.release == nullptr) {
            // The core owns a module handed to it by command 1010 whether or not the command ran.
            std::unique_ptr<EngineModule> never(ModuleParamAs<EngineModule>(message.param));
            continue;
        }
        ReleaseMessage(message);
    }
    posted_.clear();
    timer_.reset();
}

void GameCore::Init(HWND hostWindow)
{
    // The call is virtual and made here, not in the constructor, so a derived class's defaults are
    // loaded too.
    SetDefaults();
    hostWindow_ = hostWindow;
    WriteRunLogStart();
    WriteRunLog("VelorinVesion:%f", kEngineVersion);
    WriteRunLog("VelorinLastBulid:<%s>,<%s>", kEngineBuildDate, kEngineBuildTime);
}

// Counts modules waiting in pendingLoads_ but not those marked unloading, so an id unloaded during
// a tick can be loaded again in that same tick.
bool GameCore::HasModule(ModuleId id) const
{
    if (FindModule(id) != nullptr) {
        return true;
    }
    for (const auto& pending : pendingLoads_) {
        if (pending->GetId() == id) {
            return true;
        }
    }
    return false;
}

int GameCore::LoadModule(std::unique_ptr<EngineModule> module, bool enable, bool protect)
{
    assert(module != nullptr);
    if (module == nullptr) {
        return kModuleInitFailed;
    }
    ModuleId id = module->GetId();
    // The test comes before Attach and Init: a duplicate is deleted on return without either
    // having run, and so without Release.
    if (HasModule(id)) {
        // The notice carries the address of a local. That works because SendModuleMessage finishes
        // before it returns; a posted notice would outlive id.
        if (!SendModuleMessage(ErrorSinkId, kNoticeDuplicateModule, ToModuleParam(&id))) {
            WriteDailyLog("GameCore::LoadModule---->VELORIN_RETURN_MODULE_CRASH");
        }
        return kModuleDuplicate;
    }
    module->Attach(this);
    if ((module->GetFlags() & EngineModule::kSkipInit) == 0 && !module->Init()) {
        if (!SendModuleMessage(ErrorSinkId, kNoticeInitFailed, ToModuleParam(&id))) {
            WriteDailyLog("GameCore::LoadModule---->VELORIN_RETURN_MODULE_INITIAL_FAILD");
            WriteDailyLog("ErrorModule%s", module->GetName());
        }
        // Whatever the failed Init made before it gave up is freed with the module.
        module->Release();
        return kModuleInitFailed;
    }
    if (enable) {
        module->Enable();
    }
    module->SetProtected(protect);
    // A module held back here is already initialised, but FindModule does not see it before
    // FinishTick, so messages sent to it during this tick answer false.
    if (inTick_) {
        pendingLoads_.push_back(std::move(module));
    } else {
        modules_.push_back(ModuleNode{std::move(module)});
    }
    WakeUp();
    return kModuleOk;
}

void GameCore::DestroyModule(std::unique_ptr<EngineModule> module)
{
    // The core is a module's only owner: nothing else can keep it, so it is released and deleted.
    module->Release();
}

int GameCore::UnloadModule(ModuleId id)
{
    for (auto it = modules_.begin(); it != modules_.end(); ++it) {
        // A node already marked is passed over, so a second unload of the id reaches a waiting
        // replacement or answers kModuleNotLoaded.
        if (it->unloading || it->module->GetId() != id) {
            continue;
        }
        if (inTick_) {
            it->unloading = true;
            return kModuleOk;
        }
        // The node leaves the list before Release runs, so calls made from Release no longer find
        // the module.
        std::unique_ptr<EngineModule> module = std::move(it->module);
        modules_.erase(it);
        DestroyModule(std::move(module));
        return kModuleOk;
    }
    // Waiting modules are not part of the tick's walk, so they can be destroyed at once even
    // inside a tick.
    for (auto it = pendingLoads_.begin(); it != pendingLoads_.end(); ++it) {
        if ((*it)->GetId() == id) {
            std::unique_ptr<EngineModule> module = std::move(*it);
            pendingLoads_.erase(it);
            DestroyModule(std::move(module));
            return kModuleOk;
        }
    }
    return kModuleNotLoaded;
}

void GameCore::UnloadAll()
{
    if (inTick_) {
        for (ModuleNode& node : modules_) {
            node.unloading = true;
        }
        // This ends because every listed node is marked by now: UnloadModule skips them all and
        // takes the front waiting module out on each pass.
        while (!pendingLoads_.empty()) {
            UnloadModule(pendingLoads_.front()->GetId());
        }
        return;
    }
    // The front is read afresh on each pass, so a Release that changes the list does not upset the
    // loop.
    while (!modules_.empty()) {
        std::unique_ptr<EngineModule> module = std::move(modules_.front().module);
        modules_.pop_front();
        DestroyModule(std::move(module));
    }
}

EngineModule* GameCore::FindModule(ModuleId id) const
{
    for (const ModuleNode& node : modules_) {
        if (!node.unloading && node.module->GetId() == id) {
            return node.module.get();
        }
    }
    return nullptr;
}

std::size_t GameCore::ModuleCount() const
{
    std::size_t n = 0;
    for (const ModuleNode& node : modules_) {
        n += node.unloading ? 0 : 1;
    }
    return n;
}

bool GameCore::SendModuleMessage(ModuleId target, std::int32_t message, ModuleParam param, ModuleParam extra)
{
    if (target == kCoreModuleId) {
        // The answer is true whatever the command did, even for an unknown command or an unload of
        // an absent id.
        HandleCoreCommand(ModuleMessage{target, message, param, extra, nullptr});
        return true;
    }
    EngineModule* module = FindModule(target);
    if (module == nullptr) {
        return false;
    }
    return module->OnMessage(message, param, extra) == kModuleOk;
}

std::size_t GameCore::PostModuleMessage(ModuleId target, std::int32_t message, ModuleParam param, ModuleParam extra,
                                        ModuleParamRelease release)
{
    posted_.push_back(ModuleMessage{target, message, param, extra, release});
    // The message is queued before the wake, so a handler that asks NextTickIn gets 0.
    WakeUp();
    return posted_.size();
}

std::uint32_t GameCore::NextTickIn()
{
    if (!posted_.empty() || !pendingLoads_.empty()) {
        return 0;
    }
    const std::uint32_t now = GetTime();
    // As the starting minimum, kNoWork is also the answer when no module reports anything sooner.
    std::uint32_t next = EngineModule::kNoWork;
    for (const ModuleNode& node : modules_) {
        if (!node.unloading) {
            next = std::min(next, node.module->NextUpdateIn(now));
        }
    }
    return next;
}

void GameCore::WakeUp()
{
    if (wakeHandler_) {
        wakeHandler_();
    }
}

void GameCore::HandleCoreCommand(const ModuleMessage& message)
{
    if (message.message == kCoreLoadModule) {
        auto* module = ModuleParamAs<EngineModule>(message.param);
        if (module != nullptr) {
            // A module loaded by command starts disabled and protected; kCoreEnableModule has to
            // follow before it is enabled by the core.
            LoadModule(std::unique_ptr<EngineModule>(module), false, true);
        }
        return;
    }
    // The other commands pass a pointer to an id, read when the command runs. For a posted command
    // the id must therefore live until that tick.
    const auto* id = ModuleParamAs<const ModuleId>(message.param);
    if (id == nullptr) {
        return;
    }
    switch (message.message) {
    case kCoreEnableModule:
        if (EngineModule* module = FindModule(*id)) {
            module->Enable();
        }
        break;
    case kCoreDisableModule:
        if (EngineModule* module = FindModule(*id)) {
            module->Disable();
        }
        break;
    case kCoreUnloadModule:
        UnloadModule(*id);
        break;
    default:
        break;
    }
}

void GameCore::TickModule(EngineModule& module, std::uint32_t now)
{
    // Messages are collected before the update, so the module has them in the same tick.
    module.CollectMessages(posted_);
    module.Tick(now);
}

void GameCore::ReportFault(EngineModule& module)
{
    // The module is disabled before anyone is told. The message box appears only when no sink
    // accepts the notice, and inTick_ is still set then, so ticks from the box's message loop
    // return at once.
    module.Disable();
    ModuleId id = module.GetId();
    if (SendModuleMessage(ErrorSinkId, kNoticeModuleFault, ToModuleParam(&id))) {
        return;
    }
    char text[256];
    // snprintf cuts a long module name so that the text fits the 256 bytes.
    std::snprintf(text, sizeof text,
                  "\xC4\xA3\xBF\xE9:<%s>\xD2\xF2\xB9\xCA\xD5\xCF\xB9\xD8\xB1\xD5!", // 模块:<%s>因故障关闭!
                  module.GetName());
    ShowEngineMessageBox(text);
    WriteDailyLog("%s", text);
}

void GameCore::RunTick()
{
    // The lock lets its owner in again, so it keeps out other threads only; re-entry on the same
    // thread is stopped by inTick_.
    std::lock_guard<platform::CriticalSection> guard(runLock_);
    // A modal box that a module shows runs the window's message loop, and with it the engine's
    // timer: the modules are not entered again while one of them waits inside its update.
    if (inTick_) {
        return;
    }
    {
        TickScope scope(inTick_);
        const std::uint32_t now = GetTime();
        for (ModuleNode& node : modules_) {
            if (node.unloading) {
                continue;
            }
            EngineModule& module = *node.module;
            if (!module.IsProtected()) {
                // An exception from here leaves RunTick: the later modules, the core commands and
                // FinishTick then wait for another tick.
                TickModule(module, now);
                continue;
            }
            try {
                TickModule(module, now);
            } catch (...) {
                ReportFault(module);
            }
        }
        // Still inside the scope, so loads and unloads made by commands are deferred like those of
        // the modules.
        RunCoreMessages();
    }
    FinishTick();
    // Runs after FinishTick, so an error sink loaded during this tick already counts and keeps its
    // notices.
    DropUnclaimedNotices();
}

void GameCore::RunCoreMessages()
{
    // Commands appended while this walk runs are visited too: each handler runs before its node
    // is erased, so erase() hands back whatever was appended meanwhile.
    for (auto it = posted_.begin(); it != posted_.end();) {
        if (it->target != kCoreModuleId) {
            ++it;
            continue;
        }
        const ModuleMessage message = *it;
        HandleCoreCommand(message);
        it = posted_.erase(it);
    }
}

// Unloads are applied before loads, so an old module is released before its replacement with the
// same id joins the list. Loaded modules go to the end and get their first update in the next
// tick.
void GameCore::FinishTick()
{
    for (auto it = modules_.begin(); it != modules_.end();) {
        if (!it->unloading) {
            ++it;
            continue;
        }
        std::unique_ptr<EngineModule> module = std::move(it->module);
        it = modules_.erase(it);
        DestroyModule(std::move(module));
    }
    std::vector<std::unique_ptr<EngineModule>> loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (auto& module : loads) {
        modules_.push_back(ModuleNode{std::move(module)});
    }
}

void GameCore::DropUnclaimedNotices()
{
    // Nobody takes the error notices unless a module holds the sink's id: a posted notice would
    // otherwise keep its text for the life of the core.
    if (FindModule(ErrorSinkId) != nullptr) {
        return;
    }
    for (auto it = posted_.begin(); it != posted_.end();) {
        if (it->target == ErrorSinkId) {
            ReleaseMessage(*it);
            it = posted_.erase(it);
        } else {
            ++it;
        }
    }
}

std::uint32_t GameCore::GetTime()
{
    // The low 32 bits wrap after about 49.7 days. Take differences in unsigned arithmetic, which
    // stay right across the wrap, and do not compare two times directly.
    return timer_ ? static_cast<std::uint32_t>(timer_->GetMilliseconds()) : 0;
}

void GameCore::SetIntValue(std::int32_t key, std::int32_t value)
{
    intValues_[key] = value;
}

std::int32_t GameCore::GetIntValue(std::int32_t key) const
{
    const auto it = intValues_.find(key);
    // A stored -1 cannot be told from an absent key.
    return it == intValues_.end() ? -1 : it->second;
}

void GameCore::SetStringValue(std::int32_t key, const std::string& text)
{
    stringValues_[key] = text;
}

const char* GameCore::GetStringValue(std::int32_t key) const
{
    const auto it = stringValues_.find(key);
    return it == stringValues_.end() ? nullptr : it->second.c_str();
}

void GameCore::SetDefaults()
{
    static constexpr std::pair<std::int32_t, std::int32_t> kInts[] = {
        {3, 22},
        {4, 16},
        {5, 14},
        {6, 12},
        {7, 40},
        {8, 0xFFFFFF},
        {9, 0x8000},
        {10, 0},
        {11, 0xFF0080},
        {kSettingNotifyTarget, 0},
        {kSettingNotifyCode, 19840388},
    };
    // Values set earlier under these keys are overwritten, so settings of the host's own belong
    // after Init.
    for (const auto& [key, value] : kInts) {
        SetIntValue(key, value);
    }
    // The names take consecutive keys from 22 in array order: the first gets 22, the second 23.
    // Reordering the array changes what each key means.
    std::int32_t key = 22;
    for (const char* name : kScrollBarSkinNames) {
        SetStringValue(key++, name);
    }
}
