// The entry of mrvt-pictures.so (image/PictureBackend.h): the MNG decoder on libmng.
#include "platform/image/MngDecode.h"
#include "platform/image/PictureBackend.h"

extern "C" [[gnu::visibility("default")]] const void* mrvt_picture_backend()
{
    static const platform::image::PictureBackend table{&platform::image::DecodeMng};
    return &table;
}
