// ruleprobe: drives one instance of the game's rules from standard input, for tests. One command a
// line, one answer line for each, flushed; it ends at the end of its input. Numbers are decimal,
// fields are separated by single spaces; a command it cannot parse is answered "error <text>" and
// changes nothing.
//
//   deal BANKER ID0 .. ID99   full reset and the deal, the 100 kept cards in the given entry order
//                             -> dealt emperor=E guard=G solo=S bonus=B0,B1,B2,B3,B4
//   play MODE                 the mode, the emperor to throw, no standing throw -> playing current=E
//   throw CHAIR ID ...        a throw of 1-64 ids (-1 the only negative one) -> refused N, or
//                             thrown next=C place=P end=F
//   pass CHAIR                -> refused 0, or passed next=C trick=T winner=W
//   hint CHAIR                the beating search against the standing throw -> hint order=O, hint none
//   hand CHAIR                the chair's cards in hand, ascending -> hand ID ...
//   result                    the scoring with base score 1 -> result places=.. scores=.. win=..
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/CMrVtTable.h"
#include "net/ZekLog.h"

namespace {

// The rules table with the banker and the standing throw in the probe's hands.
class ProbeTable : public CMrVtTable {
public:
    int ChooseFirstChair() override { return banker_; }
    void SetProbeBanker(int chair) { banker_ = chair; }
    void SetProbeBaseScore(int base) { baseScore_ = base; }
    void ClearStandingThrow()
    {
        record_.play.nLastThrowChair = -1;
        record_.play.lastThrow.Clear();
    }

private:
    int banker_ = 0;
};

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = line.find(' ', start);
        fields.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) {
            return fields;
        }
        start = space + 1;
    }
}

std::optional<int> Number(std::string_view field)
{
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<int>> Numbers(const std::vector<std::string_view>& fields, std::size_t from)
{
    std::vector<int> values;
    for (std::size_t i = from; i < fields.size(); ++i) {
        const std::optional<int> value = Number(fields[i]);
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

std::string Joined(const int* values, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += (i > 0 ? "," : "") + std::to_string(values[i]);
    }
    return text;
}

// The cards the deal keeps, ascending: one "3" (id 27) and none of the first deck's "4" of suit 2.
std::vector<int> KeptCards()
{
    std::vector<int> kept;
    for (int id = 0; id < 108; ++id) {
        if ((GetCardValue(id) == 2 && id != kEmperorCardId) || (GetCardValue(id) == 3 && id == 28)) {
            continue;
        }
        kept.push_back(id);
    }
    return kept;
}

class Probe {
public:
    Probe() { table_.ResetTable(true); }

    std::string Answer(std::string_view line)
    {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::vector<std::string_view> fields = Fields(line);
        const std::string_view command = fields[0];
        const std::optional<std::vector<int>> numbers = Numbers(fields, 1);
        if (!numbers) {
            return "error bad number";
        }
        if (command == "deal") {
            return Deal(*numbers);
        }
        if (command == "play") {
            return Play(*numbers);
        }
        if (command == "throw") {
            return Throw(*numbers);
        }
        if (command == "pass") {
            return Pass(*numbers);
        }
        if (command == "hint") {
            return Hint(*numbers);
        }
        if (command == "hand") {
            return Hand(*numbers);
        }
        if (command == "result") {
            return numbers->empty() ? Result() : "error result takes nothing";
        }
        return "error unknown command";
    }

private:
    static bool IsChair(int chair) { return chair >= 0 && chair < kMrVtChairs; }

    std::string Deal(const std::vector<int>& n)
    {
        if (n.size() != 1 + kMrVtCards || !IsChair(n[0])) {
            return "error deal wants a banker 0-4 and 100 ids";
        }
        const std::vector<int> order(n.begin() + 1, n.end());
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        const std::vector<int> kept = KeptCards();
        if (sorted != kept) {
            return "error the ids are not the 100 kept cards";
        }
        // The shuffle draws one key per kept card in ascending order and sorts descending: keys
        // falling with the wanted position give the wanted order.
        std::map<int, std::uint32_t> key;
        for (std::size_t k = 0; k < order.size(); ++k) {
            key[order[k]] = static_cast<std::uint32_t>(1000 - k);
        }
        std::vector<std::uint32_t> keys;
        for (int id : kept) {
            keys.push_back(key[id]);
        }
        std::size_t next = 0;
        table_.ResetTable(true);
        table_.SetProbeBanker(n[0]);
        table_.SetKeySource([&]() { return keys[next++ % keys.size()]; });
        table_.StartHand();
        table_.SetKeySource({});
        ended_ = false;
        int bonus[kMrVtChairs];
        for (int c = 0; c < kMrVtChairs; ++c) {
            bonus[c] = table_.GetBonus(c);
        }
        return "dealt emperor=" + std::to_string(table_.GetEmperorChair()) +
               " guard=" + std::to_string(table_.GetGuardChair()) + " solo=" + std::to_string(table_.GetSolo()) +
               " bonus=" + Joined(bonus, kMrVtChairs);
    }

    std::string Play(const std::vector<int>& n)
    {
        if (n.size() != 1 || n[0] < kModeNone || n[0] > kModeHiddenSolo) {
            return "error play wants a mode 0-4";
        }
        table_.SetMode(n[0]);
        table_.ClearStandingThrow();
        table_.EnterThrowState();
        table_.SetTurn(table_.GetEmperorChair(), table_.GetThrowWait());
        return "playing current=" + std::to_string(table_.GetCurrentChair());
    }

    std::string Throw(const std::vector<int>& n)
    {
        if (n.size() < 2 || n.size() > 1 + kIdListSize ||
            std::any_of(n.begin() + 1, n.end(), [](int id) { return id < -1; })) {
            return "error throw wants a chair and 1-64 ids, -1 the only negative one";
        }
        if (ended_) {
            return "error ended";
        }
        ThrowRecord record;
        record.nChairNO = n[0];
        record.unite.nType = UT_PAIR;
        record.unite.nBeatMask = UT_PAIR;
        record.unite.nCardCount = static_cast<std::int32_t>(n.size() - 1);
        std::copy(n.begin() + 1, n.end(), record.unite.nCardIDs);
        const auto first = std::find_if(n.begin() + 1, n.end(), [](int id) { return id != -1; });
        record.unite.nKey = first != n.end() ? table_.CardOrder(*first, 1) : 0;
        const int check = table_.CheckThrow(record);
        if (check != 0) {
            return "refused " + std::to_string(check);
        }
        table_.ApplyThrow(record);
        ended_ = table_.AfterThrow(record) == 1;
        return "thrown next=" + std::to_string(record.nNextChair) + " place=" + std::to_string(record.nPlace) +
               " end=" + (ended_ ? "1" : "0");
    }

    std::string Pass(const std::vector<int>& n)
    {
        if (n.size() != 1) {
            return "error pass wants a chair";
        }
        if (ended_) {
            return "error ended";
        }
        PassRecord record;
        record.nChairNO = n[0];
        if (!table_.ValidatePass(record)) {
            return "refused 0";
        }
        table_.ApplyPass(record);
        const int winner = record.nTrickOver != 0 ? record.nWinner : -1;
        return "passed next=" + std::to_string(record.nNextChair) + " trick=" + std::to_string(record.nTrickOver) +
               " winner=" + std::to_string(winner);
    }

    std::string Hint(const std::vector<int>& n)
    {
        if (n.size() != 1 || !IsChair(n[0])) {
            return "error hint wants a chair 0-4";
        }
        if (table_.GetLastThrowChair() == -1) {
            return "error free lead";
        }
        std::int32_t hand[kIdListSize];
        const int count = table_.GetChairCards(n[0], hand);
        UniteRecord found;
        if (!table_.SearchGroup(hand, count, &table_.GetLastThrow(), 0, found)) {
            return "hint none";
        }
        return "hint order=" + std::to_string(found.nKey);
    }

    std::string Hand(const std::vector<int>& n)
    {
        if (n.size() != 1 || !IsChair(n[0])) {
            return "error hand wants a chair 0-4";
        }
        std::int32_t hand[kIdListSize];
        const int count = table_.GetChairCards(n[0], hand);
        std::sort(hand, hand + count);
        std::string text = "hand";
        for (int i = 0; i < count; ++i) {
            text += " " + std::to_string(hand[i]);
        }
        return text;
    }

    std::string Result()
    {
        if (!ended_) {
            return "error not ended";
        }
        table_.SetProbeBaseScore(1);
        std::vector<std::uint8_t> bytes(ResultRecord::kBytes, 0);
        table_.BuildGameResult(bytes, 0);
        const ResultRecord r = ResultRecord::Read(bytes.data());
        return "result places=" + Joined(r.nPlaces, kMrVtChairs) +
               " scores=" + Joined(r.result.scoreChange, kMrVtChairs) + " win=" + Joined(r.nWinFlags, kMrVtChairs);
    }

    ProbeTable table_;
    bool ended_ = false;
};

} // namespace

int main()
{
    // The rules' diagnostics stay out of the program folder.
    ZekLogInit("ruleprobe", kZekLogCrLf);
    Probe probe;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << probe.Answer(line) << std::endl;
    }
    return 0;
}
