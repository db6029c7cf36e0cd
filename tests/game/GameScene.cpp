/*
 * Adds the skin's sounds to the card scene by name and sets five seats.
 */
#include "tests/game/GameScene.h"

#include "game/GameResourceNames.h"

GameScene::GameScene(int width, int height) : CardScene(width, height, kGameSkinImages)
{
    for (const SkinSound& sound : kGameSkinSounds) {
        Scene().AddSound(sound.name);
    }
    App().seats = 5;
}
