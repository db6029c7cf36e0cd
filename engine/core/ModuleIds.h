// Module ids, the results of GameCore, the core's own commands and the error notices.
#pragma once

#include <cstdint>

using ModuleId = std::int32_t;

constexpr ModuleId kCoreModuleId = 0; // GameCore itself: target of the core commands
constexpr ModuleId kResourceModuleId = 1001;
constexpr ModuleId kObjectModuleId = 1002;
constexpr ModuleId kPaintModuleId = 1003;
constexpr ModuleId kMusicModuleId = 1004;
constexpr ModuleId kInputModuleId = 1005;
// Target of the engine's error notices; no module of this system has this id.
constexpr ModuleId ErrorSinkId = 1010;

// ModuleResult codes.
constexpr int kModuleOk = 10000; // also what OnMessage answers for a handled message
constexpr int kModuleInitFailed = -99997;
constexpr int kModuleNotLoaded = -99998;
constexpr int kModuleDuplicate = -99999;

// Core commands (target kCoreModuleId).
constexpr std::int32_t kCoreEnableModule = 1008;  // param: pointer to an int32 module id
constexpr std::int32_t kCoreDisableModule = 1009; // param: pointer to an int32 module id
constexpr std::int32_t kCoreLoadModule = 1010;    // param: an EngineModule*, owned by the core from then on
constexpr std::int32_t kCoreUnloadModule = 1011;  // param: pointer to an int32 module id

// Error notices (target ErrorSinkId; the message number is the kind).
constexpr std::int32_t kNoticeModuleFault = 1002; // sent: pointer to the module id; posted: a heap text
constexpr std::int32_t kNoticeDuplicateModule = 1003;
constexpr std::int32_t kNoticeInitFailed = 1004;
constexpr std::int32_t kNoticeQueueOverflow = 1005; // param: the module id itself
constexpr std::int32_t kNoticeScreenDepth = 1006;
