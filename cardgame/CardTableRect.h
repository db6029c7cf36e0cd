// Where the card table's objects are placed: the rectangle of the table view "MainGame" as the
// application reaches it, by which every card, board and button is laid out; an empty rectangle
// while there is no application or no view. User-interface thread.
#pragma once

#include "platform/WinTypes.h"

RECT CardTableRect();
