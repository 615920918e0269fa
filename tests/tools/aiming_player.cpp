#include "aiming_player.h"

#include "board/shot.h"
#include "platform/buttons.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr double Win = 1e6;

// Every place of the shooter.
const std::array<Aim, 40> aims = [] {
    std::array<Aim, 40> all{};
    int n = 0;
    for (int side = 0; side < 4; ++side)
        for (int index = 1; index <= 10; ++index) all[n++] = {ShooterSide(side), index};
    return all;
}();

int quopsOn(const Board& b) {
    int n = 0;
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) n += b[x][y].kind != 0;
    return n;
}

int largestSet(const ShotSummary& shot) {
    int largest = 0;
    for (int g = 0; g < shot.groupCount; ++g) largest = std::max(largest, shot.groupSizes[g]);
    return largest;
}

// A shot as the goal sees it: the points it brings (a miss costs the misses before it),
// the quops it explodes, whether it meets a goal of one shot, and what it is worth.
struct Outcome {
    bool hit = false;
    int points = 0, quops = 0;
    bool meetsAtOnce = false;
    double value = 0;
};

Outcome judge(const ShotSummary& shot, int misses, const AimGoal& goal, bool thinning) {
    Outcome o;
    o.hit = shot.groupCount > 0;
    o.points = o.hit ? shot.score : -misses;
    o.quops = shot.quops;
    switch (goal.kind) {
        case AimGoal::ShotPoints: o.meetsAtOnce = o.hit && shot.score >= goal.target; break;
        case AimGoal::SetSize: o.meetsAtOnce = largestSet(shot) >= goal.target; break;
        case AimGoal::Sets: o.meetsAtOnce = shot.groupCount > goal.target; break;
        case AimGoal::Points:
        case AimGoal::Quops: break;
    }
    if (goal.kind == AimGoal::SetSize && !thinning) {
        // Only the large set counts: small ones use up quops it may need, and a miss costs
        // nothing that matters.
        o.value = -0.1 * shot.quops;
    } else if (!o.hit) {
        // A first miss in a row costs nothing but the shot.
        o.value = -misses - 0.5;
    } else if (thinning || goal.kind == AimGoal::Quops) {
        o.value = shot.quops;
    } else {
        o.value = shot.score;
    }
    return o;
}

// What a large set could grow from: the most quops of one kind that a quop of that kind
// would join if it came to an empty cell, as a shot pushes one into a gap.
int latentSet(const Board& b) {
    int most = 0;
    GroupList group;
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) {
            if (b[x][y].kind != 0) continue;
            // Each neighbouring group once: a group is known by its first listed cell.
            std::array<int, 4> seenStart{-1, -1, -1, -1};
            std::array<int, 7> joined{};
            const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
            for (int d = 0; d < 4; ++d) {
                const int nx = x + dx[d], ny = y + dy[d];
                if (nx < 0 || nx >= BoardSize || ny < 0 || ny >= BoardSize || b[nx][ny].kind == 0) continue;
                collectGroup(b, nx, ny, group);
                const int start = group.cells[0].column * 10 + group.cells[0].row;
                bool again = false;
                for (int e = 0; e < d; ++e) again = again || seenStart[e] == start;
                seenStart[d] = start;
                if (!again) joined[b[nx][ny].kind] += group.length;
            }
            for (int k = 1; k <= 6; ++k) most = std::max(most, 1 + joined[k]);
        }
    return most;
}

// Whether shots bringing `points` and `quops` in all meet a goal of many shots.
bool meetsInAll(int points, int quops, const AimGoal& goal) {
    if (goal.target <= 0) return false;
    if (goal.kind == AimGoal::Points) return points >= goal.target;
    if (goal.kind == AimGoal::Quops) return quops >= goal.target;
    return false;
}

// The best a single shot of each kind still on `b` could do, averaged over the kinds (the
// next quop is drawn among them). In No-Miss a kind that cannot hit anything is the end.
double bestToFollow(const Board& b, int misses, const AimGoal& goal, bool thinning) {
    std::array<bool, 7> present{};
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) present[b[x][y].kind] = true;
    double sum = 0, most = -Win;
    int kinds = 0;
    Board copy;
    for (int kind = 1; kind <= 6; ++kind) {
        if (!present[kind]) continue;
        double best = goal.missEnds ? -Win / 4 : -Win;
        for (const Aim& a : aims) {
            copy = b;
            const ShotSummary shot = thinkShot(copy, a.side, a.index, kind);
            const Outcome o = judge(shot, misses, goal, thinning);
            if (goal.missEnds && !o.hit) continue;
            const double value = goal.kind == AimGoal::SetSize && !thinning ? largestSet(shot) : o.value;
            best = std::max(best, o.meetsAtOnce ? Win / 4 : value);
        }
        sum += best;
        most = std::max(most, best);
        ++kinds;
    }
    if (kinds == 0) return 0;
    // A large set waits for its kind to come: the best kind counts most.
    if (goal.kind == AimGoal::SetSize && !thinning) return most + 0.25 * sum / kinds;
    return sum / kinds;
}

// A first shot and the next quop's shot after it: what they are worth now, whether they
// meet the goal, and what a miss after them would cost.
struct Pair {
    int first, second;  // indexes of `aims`; second -1: nothing follows the first
    double now;
    bool wins;
    int missesAfter;
};

}  // namespace

Aim chooseAim(const Board& board, int current, int next, int missesInARow, const AimGoal& goal) {
    const bool thinning = goal.thinTo > 0 && quopsOn(board) > goal.thinTo;
    std::vector<Pair> pairs;
    pairs.reserve(aims.size() * aims.size());
    std::vector<Board> afterFirst(aims.size());
    Board second;
    for (int i = 0; i < int(aims.size()); ++i) {
        afterFirst[i] = board;
        const Outcome o1 = judge(thinkShot(afterFirst[i], aims[i].side, aims[i].index, current), missesInARow, goal,
                                 thinning);
        if (o1.meetsAtOnce || meetsInAll(o1.points, o1.quops, goal)) return aims[i];
        // In No-Miss a miss is the end: nothing after it counts.
        if (goal.missEnds && !o1.hit) {
            pairs.push_back({i, -1, -Win, false, 0});
            continue;
        }
        const int misses = o1.hit ? 0 : missesInARow + 1;
        for (int j = 0; j < int(aims.size()); ++j) {
            second = afterFirst[i];
            const Outcome o2 = judge(thinkShot(second, aims[j].side, aims[j].index, next), misses, goal, thinning);
            const int missesAfter = o2.hit ? 0 : misses + 1;
            const bool wins = o2.meetsAtOnce || meetsInAll(o1.points + o2.points, o1.quops + o2.quops, goal);
            double now = o1.value + (goal.missEnds && !o2.hit ? -Win / 2 : o2.value);
            // A large set is built before it is fired: how much one quop could join counts now.
            if (goal.kind == AimGoal::SetSize && !thinning) now += latentSet(second);
            pairs.push_back({i, j, now, wins, missesAfter});
        }
    }
    // The pairs worth most now, and each first shot's best pair, are weighed by what could
    // follow them.
    std::vector<Pair> bestOfFirst(aims.size(), Pair{-1, -1, -4 * Win, false, 0});
    for (const Pair& p : pairs) {
        Pair& best = bestOfFirst[p.first];
        if ((p.wins && !best.wins) || (p.wins == best.wins && p.now > best.now)) best = p;
    }
    std::vector<Pair> weighed = pairs;
    const std::size_t top = std::min<std::size_t>(24, weighed.size());
    std::partial_sort(weighed.begin(), weighed.begin() + long(top), weighed.end(),
                      [](const Pair& a, const Pair& b) { return a.now > b.now; });
    weighed.resize(top);
    for (const Pair& p : bestOfFirst)
        if (p.first >= 0) weighed.push_back(p);

    double bestValue = -8 * Win;
    Aim best = aims[0];
    for (const Pair& p : weighed) {
        double value = p.now;
        if (p.wins) {
            value = Win + p.now;
        } else if (p.second >= 0) {
            second = afterFirst[p.first];
            thinkShot(second, aims[p.second].side, aims[p.second].index, next);
            value += 0.8 * bestToFollow(second, p.missesAfter, goal, thinning);
        }
        if (value > bestValue) {
            bestValue = value;
            best = aims[p.first];
        }
    }
    return best;
}

int keyTowards(const Aim& aim) {
    const PlayState& p = playState;
    if (p.shooterSide == aim.side) {
        if (p.shooterIndex == aim.index) return -1;
        const bool further = p.shooterIndex < aim.index;
        if (aim.side == Top || aim.side == Bottom) return further ? Buttons::Right : Buttons::Left;
        return further ? Buttons::Down : Buttons::Up;
    }
    switch (aim.side) {
        case Top: return Buttons::Up;
        case Bottom: return Buttons::Down;
        case Left: return Buttons::Left;
        default: return Buttons::Right;
    }
}
