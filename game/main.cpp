// The client's entry. The lobby starts it with one '|'-separated argument; a replay file path plays the replay.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::puts(
        "usage: mrvt \"GAMEID|HOST|ROOM|LOBBYWND|USER|TABLE|SEAT|LOOKON|TITLE[|PORT|FLAGS...]\" | mrvt REPLAY.lqrep");
    return 0;
}
