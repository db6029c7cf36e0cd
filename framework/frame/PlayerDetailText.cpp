/*
 * Makes the texts of the player detail box. Each rate function adds up the games and answers the
 * case of none itself, since Percent divides without a test; LobbyDetailLines puts those rates
 * among the other lines in a fixed order.
 */
#include "framework/frame/PlayerDetailText.h"

#include "framework/core/FrameworkUtils.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/shell/ShellTexts.h"

namespace {

// A share in percent with two decimals; counts come from outside, so they are summed wide.
std::string Percent(std::int64_t part, std::int64_t whole)
{
    // The counts become double before the division, as whole numbers would cut the share to 0: 1
    // of 3 gives "33.33%".
    return FormatText("%.2f%%", static_cast<double>(part) / static_cast<double>(whole) * 100.0);
}

} // namespace

std::string WinRateText(std::int64_t won, std::int64_t lost, std::int64_t drawn)
{
    const std::int64_t played = won + lost + drawn;
    return played == 0 ? std::string("100%") : Percent(won, played);
}

std::string BreakRateText(std::int64_t breaks, std::int64_t won, std::int64_t lost, std::int64_t drawn)
{
    const std::int64_t played = won + lost + drawn;
    // Breaks are not part of the games counted here, so the rate can pass 100: 3 breaks against 2
    // games give "150.00%".
    return played == 0 ? std::string("0.00%") : Percent(breaks, played);
}

std::vector<std::string> LobbyDetailLines(const GamePlayerRecord& player, bool silverRoom)
{
    const std::string silver = FormatText(kLineSilver, player.silver);
    const std::string wealth = FormatText(kLineWealth, GetWealthTitle(player.silver).c_str());
    const std::string score = FormatText(kLineScore, player.score);
    const std::string level = FormatText(kLineLevel, player.LevelTitle().c_str());
    std::vector<std::string> lines;
    // The room kind reorders just these four lines; the seven that follow keep their places, so
    // either way there are eleven.
    if (silverRoom) {
        lines = {silver, wealth, score, level};
    } else {
        lines = {score, level, silver, wealth};
    }
    lines.push_back(FormatText(kLineExperience, player.experience));
    lines.push_back(FormatText(kLineBreakRate,
                               BreakRateText(player.disconnections, player.won, player.lost, player.drawn).c_str()));
    lines.push_back(FormatText(kLineNetSpeed, player.netSpeed));
    lines.push_back(FormatText(kLineWon, player.won));
    lines.push_back(FormatText(kLineLost, player.lost));
    lines.push_back(FormatText(kLineDrawn, player.drawn));
    lines.push_back(FormatText(kLineWinRate, WinRateText(player.won, player.lost, player.drawn).c_str()));
    return lines;
}
