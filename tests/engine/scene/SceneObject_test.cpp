/*
 * Drives the service calls of SceneObject against a headless engine and checks what they changed.
 * The fixture loads an ObjectModule, registers one SceneObject and hands out probe objects; a test
 * calls a service on that scene object, then reads the result back from the shared probe log, the
 * run log, the paint module's background or the files of a temporary folder. Nothing here waits on
 * real time: a test moves the engine forward with NextUpdate, so an effect that is queued can be
 * pinned to the update in which it shows. The input and music modules are loaded only by the tests
 * that need them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/EventCodes.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputModule.h"
#include "engine/core/MusicModule.h"
#include "engine/core/NameKey.h"
#include "engine/core/PackBuilder.h"
#include "engine/core/ResourceCategories.h"
#include "engine/render/pps/PpsCodec.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SpriteObject.h"
#include "platform/Cursor.h"
#include "platform/null/NullPresenter.h"
#include "tests/support/FakeAudioOutput.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/RecordingMidiOutput.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"

namespace {

using testsupport::WriteTestFile;

// Pixels are written as alpha, red, green, blue from the high byte down, so this is alpha FF and
// red FF.
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000u;

// An image file of 2 x 2 pixels, each of its own colour.
testimages::Bytes CardPng()
{
    // Four different colours let a byte comparison notice pixels that changed places, which a
    // plain image would hide.
    return testimages::EncodePngRgba({2, 2, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}});
}

// Counts the lines of a log text that are exactly `line`.
int CountLines(const std::string& log, const std::string& line)
{
    int count = 0;
    // The search goes on one character past the last hit, so overlapping hits count separately. A
    // hit inside a longer line counts as well.
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        ++count;
    }
    return count;
}

// The engine as the host window starts it, without the music and input modules: resources, objects
// and the GDI paint module over a 100 x 100 view; one registered service object to call.
class SceneServices : public ::testing::Test {
protected:
    // The order matters: Register and the view calls go through objects_, so the module is loaded
    // first. A view 100 wide centred on 50 runs from 0 to 100, which makes scene positions equal
    // to pixel positions.
    SceneServices()
    {
        objects_ = harness_.Engine().Load(std::make_unique<ObjectModule>(), true, true);
        harness_.Paint().Resize(100, 100);
        objects_->SetViewCentre(50, 50);
        objects_->SetViewSize(100, 100);
        scene_ = Register(std::make_unique<SceneObject>());
    }

    // Hands the object over to the object module and keeps a plain pointer for the test. That
    // pointer is good only until the module deletes the object.
    template <class T> T* Register(std::unique_ptr<T> object)
    {
        // Read before the move, because the unique_ptr gives up its object there.
        T* raw = object.get();
        objects_->AddObject(std::move(object), nullptr);
        return raw;
    }

    // Probes write to the one shared log, which outlives them, so a test can still count the
    // Destroyed entry of a probe that is gone.
    ProbeObject* AddProbe() { return Register(std::make_unique<ProbeObject>(log_)); }
    std::string RunLog() const { return harness_.Folder().ReadLog(kRunLogFileName); }

    // Enough time for exactly one more object-module update to run.
    void NextUpdate()
    {
        // Steps tick by tick until the module's own tick time changes, so the caller need not know
        // how many ticks lie between two updates. The loop ends only if the object module keeps
        // updating.
        const std::uint32_t before = objects_->GetLastTickTime();
        while (objects_->GetLastTickTime() == before) {
            harness_.Engine().AdvanceMs(HeadlessEngine::kTickMs);
        }
    }

    // Declared before harness_, which takes its address: members are built in this order and
    // destroyed in reverse, so the presenter outlives the harness.
    platform::NullPresenter presenter_;
    std::shared_ptr<ProbeLog> log_ = std::make_shared<ProbeLog>();
    PaintHarness harness_{&presenter_, 100, 100};
    // Both pointers only refer: the engine owns the module and the module owns the scene object.
    // The constructor body fills them in once the harness exists.
    ObjectModule* objects_ = nullptr;
    SceneObject* scene_ = nullptr;
};

// NotifyHost takes its receiver and its event code from two engine settings, so the test changes
// one at a time and counts the events that reach the probe.
TEST_F(SceneServices, NotifyHostSendsAtOnceOnlyOnceATargetIsStored)
{
    ProbeObject* host = AddProbe();
    EXPECT_EQ(scene_->GetIntSetting(GameCore::kSettingNotifyTarget), 0);
    scene_->NotifyHost(NewEventText("nobody"), 7); // the text is freed, not lost
    EXPECT_EQ(log_->Count(ProbeLog::Kind::Event), 0u);

    // The stored target is an object id, not a pointer, which is why an id that matches nothing
    // can be tried further down.
    scene_->SetIntSetting(GameCore::kSettingNotifyTarget, host->GetId());
    scene_->NotifyHost(NewEventText("hello"), 7);
    const auto got = log_->Of(ProbeLog::Kind::Event, host->GetId());
    ASSERT_EQ(got.size(), 1u); // before any update
    // The code setting has not been touched yet, so this is the value the engine starts with.
    EXPECT_EQ(got[0].record.code, VELORIN_EVENT_TEXT);
    EXPECT_EQ(got[0].record.param2, 7);

    // With the code at 0 nothing is sent, although the target is still the live probe.
    scene_->SetIntSetting(GameCore::kSettingNotifyCode, 0);
    scene_->NotifyHost(8, 8);
    // The code is put back so that the unknown target alone decides the next call.
    scene_->SetIntSetting(GameCore::kSettingNotifyCode, VELORIN_EVENT_TEXT);
    scene_->SetIntSetting(GameCore::kSettingNotifyTarget, 999); // no such object: dropped, text freed
    scene_->NotifyHost(NewEventText("gone"), 9);
    // Still the single "hello" event: neither the zero code nor the unknown target added one.
    EXPECT_EQ(log_->Count(ProbeLog::Kind::Event), 1u);
}

TEST_F(SceneServices, AnObjectWithoutACoreHasNoSettingsAndNoServices)
{
    // Never handed to the object module, so it has no core to ask. Each service must then return
    // its empty value instead of reaching through a null pointer.
    SceneObject loose;
    // -2 stands for no core, while the last line of this test gets -1 from a connected object
    // asked for an unknown setting.
    EXPECT_EQ(loose.GetIntSetting(3), -2);
    EXPECT_EQ(loose.GetStringSetting(22), nullptr);
    loose.SetIntSetting(3, 5);
    EXPECT_EQ(scene_->GetIntSetting(3), 22); // the engine's own value is untouched
    loose.NotifyHost(1, 2);
    EXPECT_EQ(loose.CreateCanvas(4, 4, CanvasObject::kColourKey), nullptr);
    EXPECT_EQ(loose.GetObjectModule(), nullptr);
    EXPECT_EQ(loose.BeginTaskGroup(), 0u);
    ImageView view;
    // A value other than 0 beforehand proves that the call resets the view and does not just leave
    // it alone.
    view.serial = 9;
    EXPECT_EQ(loose.GetImage(&view, "card", 0)->record, nullptr);
    EXPECT_EQ(view.serial, 0);
    EXPECT_EQ(scene_->GetIntSetting(12345), -1);
}

// GetImage returns the view it was given even on failure, so callers must test the record, not the
// returned pointer.
TEST_F(SceneServices, AMissingImageGivesAnEmptyViewAndOneRunLogLine)
{
    ImageView view;
    view.serial = 5;
    EXPECT_EQ(scene_->GetImage(&view, "nothere", 0), &view);
    EXPECT_EQ(view.record, nullptr);
    EXPECT_EQ(view.serial, 0);
    EXPECT_EQ(CountLines(RunLog(), "res \"nothere\" does not exists!"), 1);

    // The file is added after the engine has started and is asked for without its extension. The
    // same view is used again, so a failed lookup must not spoil a later one.
    harness_.AddFile("card.png", CardPng());
    scene_->GetImage(&view, "card", 0);
    EXPECT_NE(view.record, nullptr);
    EXPECT_EQ(CountLines(RunLog(), "res \"card\" does not exists!"), 0);
}

// The image is written, read back from disk, decoded and compared with the pixels the engine
// holds, so a true result is checked against the file itself.
TEST_F(SceneServices, SaveImageAsPpsReportsWhatTheWriteDid)
{
    harness_.AddFile("card.png", CardPng());
    const std::filesystem::path good = harness_.Folder().Path() / "card.pps";
    EXPECT_TRUE(scene_->SaveImageAsPps("card", harness_.Folder().SystemFolder().append("card.pps").c_str()));
    const std::vector<std::uint8_t> file = testsupport::ReadTestFileBytes(good);
    ImageRecord decoded;
    // PpsDecode gives 0 on failure, and then there would be no pixels to compare.
    ASSERT_NE(PpsDecode(file.data(), file.size(), decoded), 0u);
    ImageView view;
    scene_->GetImage(&view, "card", 0);
    // Equal sizes come first, since memcmp reads that many bytes from both buffers.
    ASSERT_EQ(decoded.dataSize, view.record->dataSize);
    EXPECT_EQ(std::memcmp(decoded.pixels.get(), view.record->pixels.get(), decoded.dataSize), 0);

    // A folder that does not exist: the write fails, and so does the service.
    EXPECT_FALSE(scene_->SaveImageAsPps("card", harness_.Folder().SystemFolder().append("no/such/card.pps").c_str()));
    // The missing parent folder is not created on the way to the failed write.
    EXPECT_FALSE(std::filesystem::exists(harness_.Folder().Path() / "no"));
    // An unknown image fails before any file appears, so no empty x.pps is left behind.
    EXPECT_FALSE(scene_->SaveImageAsPps("nothere", harness_.Folder().SystemFolder().append("x.pps").c_str()));
    EXPECT_FALSE(std::filesystem::exists(harness_.Folder().Path() / "x.pps"));
}

// The flag separates two levels: FALSE drops only the decoded image from the paint cache, TRUE
// also removes the resource it was decoded from.
TEST_F(SceneServices, UnloadImageForgetsTheResourceOnlyWhenAsked)
{
    harness_.AddFile("card.png", CardPng());
    ImageView view;
    scene_->GetImage(&view, "card", 0);
    ASSERT_NE(view.record, nullptr);
    // Taken after the first load, so the count includes the card and must fall by exactly one.
    const std::size_t cached = harness_.Paint().CachedImageCount();
    scene_->UnloadImage("card", FALSE);
    EXPECT_EQ(harness_.Paint().CachedImageCount(), cached - 1);
    EXPECT_NE(scene_->GetImage(&view, "card", 0)->record, nullptr); // loaded again from its resource
    scene_->UnloadImage("card", TRUE);
    // The GetImage above had put the card back in the cache, so the count fell from `cached` once
    // more.
    EXPECT_EQ(harness_.Paint().CachedImageCount(), cached - 1);
    EXPECT_EQ(scene_->GetImage(&view, "card", 0)->record, nullptr);
    // An image file is registered under its base name with the ending .imge, so this is the key
    // that card.png had.
    EXPECT_EQ(scene_->GetResourceData("card.imge"), nullptr);
}

// Goes through the ways to add resources, from a folder, a pack in memory, a pack file and a
// single file, each with a case that adds nothing and must report it.
TEST_F(SceneServices, ResourceServicesSayWhetherAnythingWasRegistered)
{
    testsupport::TempFolder folder("mrvt-scene-");
    const std::filesystem::path images = folder.Path() / "images";
    std::filesystem::create_directory(images);
    WriteTestFile(images / "one.png", CardPng());
    WriteTestFile(images / "two.png", CardPng());
    const std::filesystem::path empty = folder.Path() / "empty";
    std::filesystem::create_directory(empty);
    EXPECT_TRUE(scene_->AddResourceFolder(images.string().c_str()));
    // The folder exists but holds no file: the result tells whether something was registered, not
    // whether the folder could be opened.
    EXPECT_FALSE(scene_->AddResourceFolder(empty.string().c_str()));
    EXPECT_NE(scene_->GetResourceData("two.imge"), nullptr);

    PackBuilder builder;
    // The entry carries its final .imge name, while the type hash keeps the original extension of
    // the bytes.
    ASSERT_TRUE(builder.Add("packed.imge", TypeHash(".png"), CardPng()));
    const std::vector<std::uint8_t> pack = *builder.Build();
    EXPECT_TRUE(scene_->LoadResourcePackFromMemory(pack.data(), pack.size()));
    const std::vector<std::uint8_t> garbage(64, 0x5A);
    EXPECT_FALSE(scene_->LoadResourcePackFromMemory(garbage.data(), garbage.size()));
    // The same pack bytes as above, this time read from disk.
    WriteTestFile(folder.Path() / "skin.qvr", pack);
    EXPECT_TRUE(scene_->LoadResourcePack((folder.Path() / "skin.qvr").string().c_str()));
    EXPECT_FALSE(scene_->LoadResourcePack((folder.Path() / "missing.qvr").string().c_str()));

    const std::vector<std::uint8_t> png = CardPng();
    WriteTestFile(folder.Path() / "loose.png", png);
    // Without a name the key comes from the file name, so loose.png becomes loose.imge. A given
    // name replaces the base name and gets the same ending. The return value is the hash of that
    // key, and 0 means that nothing was registered.
    EXPECT_EQ(scene_->RegisterResourceFile((folder.Path() / "loose.png").string().c_str(), nullptr),
              RSHash("loose.imge"));
    EXPECT_EQ(scene_->RegisterResourceFile((folder.Path() / "loose.png").string().c_str(), "named"),
              RSHash("named.imge"));
    EXPECT_EQ(scene_->RegisterResourceFile((folder.Path() / "missing.png").string().c_str(), nullptr), 0u);
    const std::uint8_t* bytes = scene_->GetResourceData("named.imge");
    ASSERT_NE(bytes, nullptr);
    // The stored data is the PNG file byte for byte, so it is not decoded at registration.
    EXPECT_EQ(std::memcmp(bytes, png.data(), png.size()), 0);
    EXPECT_EQ(scene_->GetResourceData("nope.imge"), nullptr);
}

TEST_F(SceneServices, DrawToBackgroundTakesTheScreensSizeForAMissingOne)
{
    ImageRecord red = SolidImage(2, 2, kOpaqueRed);
    const ImageView view = WholeView(red);
    // Width 0 and height -5 both count as missing, so each is replaced by the 100 of the view.
    scene_->DrawToBackground(&view, 10, 20, 0, -5, 0.0);
    const std::uint32_t* background = harness_.Paint().BackgroundBuffer();
    // The buffer holds rows of 100 pixels, so pixel (x, y) sits at y * 100 + x; here x is 10 and y
    // is 20. The two checks for other colours look one row above and one column left of that
    // corner.
    EXPECT_EQ(background[20 * 100 + 10], kOpaqueRed);
    EXPECT_EQ(background[99 * 100 + 99], kOpaqueRed); // 100 x 100 from (10, 20), cut at the edge
    EXPECT_NE(background[19 * 100 + 10], kOpaqueRed);
    EXPECT_NE(background[20 * 100 + 9], kOpaqueRed);
    scene_->ClearBackground(RGB(0, 0, 255));
    // RGB keeps blue in its third byte, while the buffer has blue lowest and needs an alpha, so
    // the clear must reorder the bytes and set alpha to FF. The pointer fetched before the clear
    // still shows the new contents.
    EXPECT_EQ(background[99 * 100 + 99], 0xFF0000FFu);
}

TEST_F(SceneServices, DelayedDeletionHidesAtOnceAndDeletesAtALaterUpdate)
{
    ProbeObject* later = AddProbe();
    later->Show();
    // The id is saved because the object cannot be asked for it once it is deleted.
    const int laterId = later->GetId();
    scene_->DeleteObject(later, TRUE);
    EXPECT_EQ(later->IsShown(), 0);
    EXPECT_EQ(scene_->GetObject(laterId), later);
    // The Delete task's step, at the next update, posts the deletion; the update after does it.
    NextUpdate();
    EXPECT_EQ(scene_->GetObject(laterId), later);
    NextUpdate();
    EXPECT_EQ(scene_->GetObject(laterId), nullptr);
    EXPECT_EQ(log_->Count(ProbeLog::Kind::Destroyed, laterId), 1u);

    ProbeObject* now = AddProbe();
    const int nowId = now->GetId();
    // Without the delay the object is gone when the call returns, with no update in between.
    scene_->DeleteObject(now, FALSE);
    EXPECT_EQ(scene_->GetObject(nowId), nullptr);
    // A null object is accepted and ignored.
    scene_->DeleteObject(nullptr, FALSE);
}

// A task that finishes at its first step, or runs until it is ended; it reports its end to the
// target with `code`.
std::uint64_t PostTask(ObjectModule& objects, int target, int code, bool endless)
{
    std::unique_ptr<TaskRecord> task = objects.NewTaskRecord();
    task->target = target;
    // The step's return value decides: 0 keeps the task for the next update, 1 finishes it. The
    // lambdas capture nothing, so they can serve as plain function pointers.
    task->step = endless ? [](BaseObject*, void*, GameCore*, std::uint32_t) { return 0; }
                         : [](BaseObject*, void*, GameCore*, std::uint32_t) { return 1; };
    InitEventRecord(&task->endRecord, target, code, 0, 0);
    return objects.PostTask(std::move(task));
}

std::uint64_t PostEndlessTask(ObjectModule& objects, int target, int code)
{
    return PostTask(objects, target, code, true);
}

// Tasks posted between BeginTaskGroup and EndTaskGroup belong to the group, and NextTaskStage
// makes later ones wait for those before it. The probe log tells the two endings apart: a finished
// task arrives as Event, an ended one as TaskEnd.
TEST_F(SceneServices, TaskGroupsAndTaskEndsArePostedInOrderWithTheTasks)
{
    ProbeObject* probe = AddProbe();
    const std::uint64_t group = scene_->BeginTaskGroup();
    const std::uint64_t first = PostEndlessTask(*objects_, probe->GetId(), 80000001);
    const std::uint64_t stage = scene_->NextTaskStage();
    PostTask(*objects_, probe->GetId(), 80000002, false);
    scene_->EndTaskGroup();
    EXPECT_NE(group, 0u);
    EXPECT_NE(stage, group);
    // Five updates are far more than the second task needs, so only the endless first stage can be
    // holding it back.
    for (int i = 0; i < 5; ++i) {
        NextUpdate();
    }
    EXPECT_EQ(log_->Count(ProbeLog::Kind::Event, probe->GetId(), 80000002), 0u); // its stage waits
    // Only the low 32 bits travel: the object module widens them back to the first task's id.
    scene_->EndTask(first | (std::uint64_t{1} << 32));
    // These updates let the first task end and then the waiting second stage run its one step.
    NextUpdate();
    NextUpdate();
    EXPECT_EQ(log_->Count(ProbeLog::Kind::TaskEnd, probe->GetId(), 80000001), 1u);
    EXPECT_EQ(log_->Count(ProbeLog::Kind::Event, probe->GetId(), 80000001), 0u); // ended, not finished
    EXPECT_EQ(log_->Count(ProbeLog::Kind::Event, probe->GetId(), 80000002), 1u);

    PostEndlessTask(*objects_, probe->GetId(), 80000003);
    NextUpdate();
    // A count of 1 also shows that both tasks of the first group have left the module.
    EXPECT_EQ(objects_->GetTaskCount(), 1u);
    scene_->EndObjectTasks(probe->GetId());
    NextUpdate();
    EXPECT_EQ(objects_->GetTaskCount(), 0u);
    EXPECT_EQ(log_->Count(ProbeLog::Kind::TaskEnd, probe->GetId(), 80000003), 1u);

    // The group id is kept so that its tasks can be ended together, without their own ids.
    const std::uint64_t another = scene_->BeginTaskGroup();
    PostEndlessTask(*objects_, probe->GetId(), 80000004);
    scene_->EndTaskGroup();
    NextUpdate();
    scene_->EndGroupTasks(another);
    NextUpdate();
    EXPECT_EQ(log_->Count(ProbeLog::Kind::TaskEnd, probe->GetId(), 80000004), 1u);
}

// New objects take the owner of the scene object that creates them, not the scene object itself.
TEST_F(SceneServices, CreatedObjectsAreRegisteredWithTheCreatorsOwner)
{
    ProbeObject* owner = AddProbe();
    scene_->SetOwner(owner);
    ImageRecord red = SolidImage(3, 2, kOpaqueRed);
    const ImageView view = WholeView(red);
    SpriteObject* sprite = scene_->CreateSprite(&view);
    CanvasObject* canvas = scene_->CreateCanvas(5, 4, CanvasObject::kColourKey);
    BaseObject* plain = scene_->CreateObject();
    // The casts give the list one element type, which a braced list in a range loop needs.
    for (BaseObject* object : {static_cast<BaseObject*>(sprite), static_cast<BaseObject*>(canvas), plain}) {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(scene_->GetObject(object->GetId()), object);
        EXPECT_EQ(object->GetOwner(), owner);
    }
    EXPECT_EQ(sprite->GetWidth(), 3);
    EXPECT_EQ(canvas->GetCanvasWidth(), 5);
    // A new colour-key canvas starts fully transparent.
    EXPECT_EQ(canvas->GetPixelAlpha(0, 0), 0);
    canvas->SetName("pad");
    // The name was set after registration, so the lookup must see the current name.
    EXPECT_EQ(scene_->FindObject("pad"), canvas);
}

TEST_F(SceneServices, ACursorFileBecomesTheInputModulesCursorAndAMissingOneNoCursor)
{
    // The cursor is stored in the input module, which the fixture leaves out.
    InputModule* input = harness_.Engine().Load(std::make_unique<InputModule>());
    ASSERT_NE(input, nullptr);
    const std::filesystem::path file = harness_.Folder().Path() / "pointer.ico";
    // Width and height differ, so a mix-up of the two would show.
    WriteTestFile(file, testimages::EncodeIco32({3, 2, std::vector<std::uint32_t>(6, 0xFF00FF00u)}));
    scene_->SetCursorFromFile(harness_.Folder().SystemFolder().append("pointer.ico").c_str());
    platform::CursorShape shape;
    ASSERT_TRUE(platform::GetCursorShape(input->GetCursor(), &shape));
    EXPECT_EQ(shape.width, 3);
    EXPECT_EQ(shape.height, 2);
    // A failed load does not keep the old cursor: it replaces it with none.
    scene_->SetCursorFromFile(harness_.Folder().SystemFolder().append("missing.cur").c_str());
    EXPECT_EQ(input->GetCursor(), 0u);
}

TEST_F(SceneServices, SoundsPlayThroughTheMusicModuleAndTheirEndsReachTheirTargets)
{
    ProbeObject* probe = AddProbe();
    // Channel 0 means that nothing is playing, and the stop call below must also cope without the
    // module.
    EXPECT_EQ(scene_->PlaySound("SndHit", 1, nullptr), 0u); // no music module: nothing plays
    scene_->StopAllSounds();

    // The log is shared because the output itself is moved into the module, where the test can no
    // longer reach it.
    auto audio = std::make_shared<testsupport::FakeAudioOutput::Log>();
    MusicModule* music = harness_.Engine().Load(std::make_unique<MusicModule>(
        std::make_unique<testsupport::FakeAudioOutput>(audio), std::make_shared<testsupport::RecordingMidiOutput>()));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(scene_->GetMusicModule(), music);
    harness_.AddFile("SndHit.wav", {'R', 'I', 'F', 'F'});
    EventRecord end;
    // The caller's record is passed by pointer and used again for later sounds, so it must still
    // be intact after each call.
    InitEventRecord(&end, probe->GetId(), 80000009, 0, 0);
    const std::uint32_t channel = scene_->PlaySound("SndHit", 0, &end);
    ASSERT_NE(channel, 0u);
    const std::string c = std::to_string(channel);
    scene_->PauseSound(channel);
    // TRUE asks for a start from the beginning, which the fake output logs as "restart".
    scene_->ResumeSound(channel, TRUE);
    scene_->StopSound(channel);
    EXPECT_EQ(audio->Count("pause " + c), 1);
    EXPECT_EQ(audio->Count("play " + c + " restart"), 1);
    EXPECT_EQ(audio->Count("stop " + c), 1);
    // The end event of a stopped sound is not there at once; it is checked after an update.
    NextUpdate();
    EXPECT_EQ(log_->Count(ProbeLog::Kind::Event, probe->GetId(), 80000009), 1u);

    scene_->PlaySound("SndHit", 0, &end);
    scene_->StopAllSounds();
    NextUpdate();
    // Stopping everything reports to the target just as stopping one channel does, which makes the
    // second event.
    EXPECT_EQ(log_->Count(ProbeLog::Kind::Event, probe->GetId(), 80000009), 2u);

    scene_->SetSoundOff(TRUE);
    EXPECT_EQ(scene_->PlaySound("SndHit", 0, &end), 0u);
    scene_->UnloadSound("SndHit"); // muted: kept
    // The sound was played twice but is cached once.
    EXPECT_EQ(music->CachedCount(), 1u);
    scene_->SetSoundOff(FALSE);
    scene_->UnloadSound("SndHit");
    EXPECT_EQ(music->CachedCount(), 0u);
}

} // namespace
