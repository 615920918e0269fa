#include "board/shot.h"

#include "audio/audio.h"
#include "board/board_view.h"
#include "gfx/draw.h"
#include "board/records.h"

namespace {

// One column or row of a board (the game's, or a copy thought on) seen from the shooter.
struct Line {
    Board* cells;
    LineKind kind;
    int index;    // the column (Top, Bottom) or row (Left, Right)
    int away;     // +1 when positions grow away from the shooter, -1 otherwise
    int endValue; // where a quop leaving the board stops being drawn

    Cell& at(int position) const {
        return kind == LineKind::Column ? (*cells)[index][position] : (*cells)[position][index];
    }
    // The coordinate that runs along the line, and its target.
    int32_t& along(Cell& c) const { return kind == LineKind::Column ? c.y : c.x; }
    int32_t& alongTarget(Cell& c) const { return kind == LineKind::Column ? c.targetY : c.targetX; }
    // Whether a quop moving away from the shooter has reached coordinate v.
    bool reached(int coordinate, int v) const { return away > 0 ? coordinate >= v : coordinate <= v; }
};

Line lineFacing(Board& cells, ShooterSide side, int shooterIndex) {
    const int i = shooterIndex - 1;
    switch (side) {
        case Top: return {&cells, LineKind::Column, i, +1, 240};
        case Right: return {&cells, LineKind::Row, i, -1, 0};
        case Bottom: return {&cells, LineKind::Column, i, -1, 0};
        case Left: return {&cells, LineKind::Row, i, +1, 240};
    }
    return {&cells, LineKind::Column, i, +1, 240};
}

// Where a fired quop meets its line: the first quop from the shooter (hit), the last one
// (far), and the first gap from the hit quop on (gap); -1 for none.
struct Landing {
    int hit = -1, far = -1, gap = -1;
};

Landing landingOn(const Line& line) {
    Landing l;
    for (int step = 0; step < BoardSize; ++step) {
        const int pos = line.away > 0 ? step : BoardSize - 1 - step;
        if (line.at(pos).kind == 0) continue;
        if (l.hit < 0) l.hit = pos;
        l.far = pos;
    }
    if (l.hit < 0) return l;
    for (int pos = l.hit;; pos += line.away) {
        if (line.at(pos).kind == 0) {
            l.gap = pos;
            break;
        }
        if (pos == l.far) break;
    }
    return l;
}

void shotFrame() {
    drawPlayFrame();
    finishFrame();
}

void flyUntil(const Line& line, int coordinate) {
    Cell& quop = playState.currentQuop;
    while (!line.reached(line.along(quop), coordinate)) shotFrame();
}

void takeMissPenalty() {
    playState.scores[playState.currentPlayer] -= playState.consecutiveMisses;
    playState.consecutiveMisses += 1;
}

// Moves kinds one cell away from the shooter, from `last` back to the cell after the hit
// quop, puts the fired quop in the hit quop's cell, and sets them all at rest.
void shiftLine(const Line& line, int hit, int last, int firedKind) {
    for (int p = last; p != hit; p -= line.away) {
        Cell& cell = line.at(p);
        const Cell& from = line.at(p - line.away);
        cell.kind = from.kind;
        cell.explosionDone = from.explosionDone;
        line.along(cell) = line.alongTarget(cell) = restPosition(p);
    }
    Cell& hitCell = line.at(hit);
    hitCell.kind = firedKind;
    hitCell.explosionDone = false;
    line.along(hitCell) = line.alongTarget(hitCell) = restPosition(hit);
}

void collectFrom(const Board& cells, int column, int row, int kind, GroupList& list,
                 std::array<std::array<bool, 10>, 10>& seen) {
    seen[column][row] = true;
    static constexpr int dx[4] = {0, 1, 0, -1};  // up, right, down, left
    static constexpr int dy[4] = {-1, 0, 1, 0};
    for (int d = 0; d < 4; ++d) {
        const int c = column + dx[d], r = row + dy[d];
        if (c < 0 || c >= BoardSize || r < 0 || r >= BoardSize) continue;
        if (cells[c][r].kind != kind || seen[c][r]) continue;
        collectFrom(cells, c, r, kind, list, seen);
    }
    if (list.length < 10) list.cells[list.length++] = {column, row};
    else list.cells[9] = {column, row};
}

// Empties on `cells` every group of three or more through the line, noting their sizes and
// quops in `shot`; `byKind` (may be null) counts the quops by kind.
void explodeGroups(Board& cells, LineKind kind, int line, ShotSummary& shot, std::array<int, 6>* byKind) {
    shot.quops = 0;
    shot.groupCount = 0;
    shot.groupSizes.fill(0);
    GroupList group;
    for (int p = 0; p < BoardSize; ++p) {
        const int column = kind == LineKind::Column ? line : p;
        const int row = kind == LineKind::Column ? p : line;
        collectGroup(cells, column, row, group);
        if (group.length >= 3) {
            for (int i = 0; i < group.length; ++i) {
                Cell& cell = cells[group.cells[i].column][group.cells[i].row];
                if (byKind) (*byKind)[cell.kind - 1] += 1;
                cell.kind = 0;
                shot.quops += 1;
            }
            shot.groupSizes[shot.groupCount++] = group.length;
        }
    }
}

}  // namespace

void collectGroup(const Board& cells, int column, int row, GroupList& list) {
    list.length = 0;
    const int kind = cells[column][row].kind;
    if (kind == 0) return;
    std::array<std::array<bool, 10>, 10> seen{};
    collectFrom(cells, column, row, kind, list, seen);
}

ShotSummary thinkShot(Board& cells, ShooterSide side, int shooterIndex, int kind) {
    ShotSummary shot;
    const Line line = lineFacing(cells, side, shooterIndex);
    const Landing l = landingOn(line);
    if (l.hit < 0) return shot;
    shiftLine(line, l.hit, l.gap >= 0 ? l.gap : l.far, kind);
    explodeGroups(cells, line.kind, line.index, shot, nullptr);
    if (shot.groupCount > 0) shot.score = shotScore(shot);
    return shot;
}

int shotScore(const ShotSummary& shot) {
    int sum = 0;
    for (int g = 0; g < shot.groupCount; ++g) sum += 2 * shot.groupSizes[g] - 3;
    return sum * shot.groupCount;
}

void resolveGroups(LineKind kind, int line) {
    ShotSummary& last = playState.lastShot;
    explodeGroups(board, kind, line, last, &playState.quopsExplodedByKind);
    shotFrame();
    if (last.groupSizes[0] == 0) {
        takeMissPenalty();
    } else {
        // The first explosion frame is on the screen: now it may bang.
        playShotSound();
        last.score = shotScore(last);
        playState.scores[playState.currentPlayer] += last.score;
        int exploded = 0;
        for (int n : playState.quopsExplodedByKind) exploded += n;
        playState.quopsExploded = exploded;
        playState.consecutiveMisses = 0;
        countBoard();
        shotFrame();
    }
    // Records first: the mode's step may pass the turn to the next player.
    raiseShotRecords();
    if (playState.afterShot) playState.afterShot();
    const ShotGoal& goal = playState.shotGoal;
    if (goal.met && goal.met(last, goal.target)) playState.endFlag = 2;
}

namespace {

// The fired quop flies up to the first quop of its line, pushes the quops up to the gap (or
// to the far end) one cell along and takes the first cell; the groups through the line
// are resolved, and with no gap the far quop is shot off the board.
void pushIntoLine(const Line& line, const Landing& landing) {
    Cell& quop = playState.currentQuop;
    const int hit = landing.hit, far = landing.far, gap = landing.gap;
    const int hitCoordinate = restPosition(hit);
    line.alongTarget(quop) = hitCoordinate;
    flyUntil(line, hitCoordinate - 16 * line.away);  // touching the hit quop

    // The quops up to the gap (or to the far end) are pushed one cell along.
    const int lastPushed = gap >= 0 ? gap - line.away : far;
    for (int pos = hit;; pos += line.away) {
        line.alongTarget(line.at(pos)) += 16 * line.away;
        if (pos == lastPushed) break;
    }
    flyUntil(line, hitCoordinate);

    const int firedKind = quop.kind;
    if (gap >= 0) {
        shiftLine(line, hit, gap, firedKind);
        resolveGroups(line.kind, line.index);
    } else {
        const int shotOffKind = line.at(far).kind;
        shiftLine(line, hit, far, firedKind);
        quop.kind = shotOffKind;
        // On Top and Left the quop leaves from 4 pixels past where it slid to.
        line.along(quop) = restPosition(far) + (line.away > 0 ? 20 : -16);
        line.alongTarget(quop) = line.endValue;
        resolveGroups(line.kind, line.index);
        flyUntil(line, line.endValue);
    }
}

}  // namespace

void fireShot() {
    PlayState& p = playState;
    const Line line = lineFacing(board, p.shooterSide, p.shooterIndex);
    p.shots += 1;
    // Ready again however the shot ends (leaving the program unwinds it under the harness,
    // and the next run must not start with a quop in flight).
    struct InFlight {
        InFlight() { playState.shotReady = false; }
        ~InFlight() { playState.shotReady = true; }
    } inFlight;

    // Launch one pixel nearer the board than the rest position; the quop only moves along.
    Cell& quop = p.currentQuop;
    const Point rest = shooterRestPosition(p.shooterSide, p.shooterIndex);
    quop.x = quop.targetX = rest.x + (p.shooterSide == Left) - (p.shooterSide == Right);
    quop.y = quop.targetY = rest.y + (p.shooterSide == Top) - (p.shooterSide == Bottom);

    const Landing landing = landingOn(line);
    if (landing.hit < 0) {
        // An empty line: the quop crosses the board and is gone. No groups, no hook.
        takeMissPenalty();
        line.alongTarget(quop) = line.endValue;
        flyUntil(line, line.endValue);
    } else {
        pushIntoLine(line, landing);
    }

    p.currentQuop = p.nextQuop;
    drawNextQuop();
}
