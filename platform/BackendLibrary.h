// The backends whose libraries a start does not need (the sound mixer and the MIDI synthesiser, the
// web clients and the page layout, the rarer picture formats) are shared objects of their own that
// stand beside the executable and are opened by the first call that needs one: a start neither
// loads nor relocates their libraries and what those bring in. Each object has one entry function
// (extern "C", no arguments) that answers its table of functions; the tables are in SoundBackend.h,
// WebBackend.h and image/PictureBackend.h. An object that cannot be opened makes its calls fail
// the way they fail without a device or a network: silence, or an error with the loader's reason.
// Any thread. An object is opened once and stays open for the life of the process.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The table the entry of the object `file` (a name in the executable's folder) answers, the object
// opened on the first call; null with *error set when the object or its entry cannot be had. Every
// later call gives the same answer without trying again.
[[nodiscard]] const void* BackendTable(const char* file, const char* entry, std::string* error);

// The executable's own folder, where the objects and the worker programs stand, whatever the
// program folder is pointed at (tests point it at a folder of their own); empty when it cannot be
// found: code is never looked for in the working folder, which anyone may own.
std::filesystem::path ExecutableFolder();

} // namespace platform
