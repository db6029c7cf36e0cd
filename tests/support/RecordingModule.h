// An engine module stub for tests: it records every message it takes, its updates and its
// release in a log that outlives it (the core deletes modules), and can be told what to answer,
// to fail Init, to drain its posted messages, or to run a step inside Update.
// User-interface (test) thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"

class RecordingModule : public EngineModule {
public:
    struct Message {
        std::int32_t message = 0;
        ModuleParam param = 0;
        ModuleParam extra = 0;
        std::uint32_t time = 0; // core time when it was taken
    };
    struct Log {
        std::vector<Message> messages;
        std::vector<std::uint32_t> updates; // core time of each Update
        int inits = 0;
        int releases = 0;
        bool destroyed = false;
    };

    RecordingModule(ModuleId id, std::string name = "RecordingModule");
    ~RecordingModule() override;

    std::shared_ptr<Log> GetLog() const { return log_; }

    // Settings, before loading.
    RecordingModule& SetInitResult(bool ok);
    RecordingModule& SetAnswer(int answer);  // what OnMessage returns; kModuleOk by default
    RecordingModule& SetDrains(bool drains); // Update starts with DrainMessages; true by default
    RecordingModule& SetCapacity(std::uint32_t capacity);
    RecordingModule& SetUpdateInterval(std::uint32_t ms); // applied in Init; 10 by default
    RecordingModule& OnUpdate(std::function<void(RecordingModule&)> step);
    RecordingModule& OnEachMessage(std::function<void(RecordingModule&, const Message&)> step);

    bool Init() override;
    void Release() override;
    void Update() override;
    ModuleId GetId() const override { return id_; }
    const char* GetName() const override { return name_.c_str(); }
    int OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra) override;
    std::uint32_t GetQueueCapacity() const override { return capacity_; }

private:
    std::uint32_t Now() const;

    ModuleId id_;
    std::string name_;
    std::shared_ptr<Log> log_ = std::make_shared<Log>();
    bool initResult_ = true;
    int answer_ = kModuleOk;
    bool drains_ = true;
    std::uint32_t capacity_ = 8192;
    std::uint32_t interval_ = 10;
    std::function<void(RecordingModule&)> onUpdate_;
    std::function<void(RecordingModule&, const Message&)> onMessage_;
};
