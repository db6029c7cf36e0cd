/*
 * Swaps in the wait cursor and keeps the replaced handle for restoring.
 */
#include "framework/core/WaitCursor.h"

WaitCursor::WaitCursor() : previous_(SetCursor(LoadCursor(IDC_WAIT))) {}

WaitCursor::~WaitCursor()
{
    SetCursor(previous_);
}
