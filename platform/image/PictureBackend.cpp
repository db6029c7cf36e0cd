/*
 * Passes each DecodeMng call on to the decoder in a backend library, fetched by file and entry
 * name; when no table comes back, the decode fails with the lookup's reason.
 */
#include "platform/image/PictureBackend.h"

#include "platform/BackendLibrary.h"
#include "platform/image/MngDecode.h"

namespace platform::image {

namespace {

const PictureBackend* Backend(std::string* error)
{
    // The cast checks nothing: the entry must really be a PictureBackend.
    return static_cast<const PictureBackend*>(BackendTable(kPictureBackendFile, kPictureBackendEntry, error));
}

} // namespace

bool DecodeMng(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
               std::uint64_t maxBytes, std::chrono::milliseconds budget)
{
    std::string why;
    if (const PictureBackend* backend = Backend(&why)) {
        return backend->decodeMng(data, length, out, error, maxBytes, budget);
    }
    return Fail(error, why);
}

} // namespace platform::image
