// The network library reads and writes the 32-bit words of its wire records through the platform's
// byte-order helpers, field by field, never by casting outside bytes.
#pragma once

#include "platform/ByteOrder.h"

using platform::LoadLe32;
using platform::LoadLe32Signed;
using platform::StoreLe32;
