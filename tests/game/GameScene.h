// The card layer's headless scene with the game's skins added and five seats: the game's sprites,
// boards and view run in it. Test thread.
#pragma once

#include "tests/cardgame/CardScene.h"

class GameScene : public CardScene {
public:
    explicit GameScene(int width = 1280, int height = 800);
};
