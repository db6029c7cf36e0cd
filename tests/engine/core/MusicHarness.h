// The music module's test bench: a headless engine with a resource module, an object-module stand-in
// that keeps the end records (message 1019) it is posted, and a music module on a fake audio output
// and a recording MIDI output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/EventRecord.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ResourceModule.h"
#include "tests/support/FakeAudioOutput.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/RecordingMidiOutput.h"

// Takes message 1019 as the object module does: keeps a copy of the record and frees the heap one.
class SoundEndSink final : public EngineModule {
public:
    bool Init() override { return true; }
    void Release() override {}
    void Update() override { DrainMessages(); }
    ModuleId GetId() const override { return kObjectModuleId; }
    const char* GetName() const override { return "ObjectModule"; }
    int OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra) override
    {
        if (message == MusicModule::kSoundEndedMessage) {
            std::unique_ptr<EventRecord> record(ModuleParamAs<EventRecord>(param));
            ended.push_back(*record);
            extras.push_back(extra);
        }
        return kModuleOk;
    }

    std::vector<EventRecord> ended;
    std::vector<ModuleParam> extras;
};

class MusicHarness {
public:
    MusicHarness()
    {
        resources = engine.Load(std::make_unique<ResourceModule>());
        sink = engine.Load(std::make_unique<SoundEndSink>());
        music = engine.Load(std::make_unique<MusicModule>(std::make_unique<testsupport::FakeAudioOutput>(audio), midi));
    }

    // Registers bytes as the resource of that file name ("SndHit.wav" is the sound "SndHit").
    void Register(const std::string& file, const std::vector<std::uint8_t>& bytes)
    {
        resources->RegisterMemory(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    void Register(const std::string& file, const std::string& bytes)
    {
        Register(file, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    // One music update and the sink's delivery after it.
    void NextUpdate() { engine.AdvanceMs(MusicUpdateMs); }
    testsupport::FakeAudioOutput::Stream& Stream(std::uint32_t channel) { return audio->streams.at(channel); }

    static constexpr std::uint32_t MusicUpdateMs = 105;

    HeadlessEngine engine;
    std::shared_ptr<testsupport::FakeAudioOutput::Log> audio = std::make_shared<testsupport::FakeAudioOutput::Log>();
    std::shared_ptr<testsupport::RecordingMidiOutput> midi = std::make_shared<testsupport::RecordingMidiOutput>();
    ResourceModule* resources = nullptr;
    SoundEndSink* sink = nullptr;
    MusicModule* music = nullptr;
};
