/*
 * Turns the stored text into numbers, trying two exact words before falling back to ParseInt.
 */
#include "engine/core/ParamValue.h"

#include "engine/core/EngineText.h"

int ParamValue::ToInt() const
{
    return ParseInt(text_);
}

int ParamValue::ToBool() const
{
    if (text_ == "TRUE") {
        return 1;
    }
    if (text_ == "FALSE") {
        return 0;
    }
    return ParseInt(text_);
}
