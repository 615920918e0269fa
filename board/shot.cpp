#include "board/shot.h"

#include "audio/audio.h"
#include "board/board_view.h"
#include "gfx/draw.h"
#include "board/records.h"

namespace {

// One column or row seen from the shooter.
struct Line {
    LineKind kind;
    int index;    // the column (Top, Bottom) or row (Left, Right)
    int away;     // +1 when positions grow away from the shooter, -1 otherwise
    int endValue; // where a quop leaving the board stops being drawn

    Cell& at(int position) const {
        return kind == LineKind::Column ? board[index][position] : board[position][index];
    }
    // The coordinate that runs along the line, and its target.
    int32_t& along(Cell& c) const { return kind == LineKind::Column ? c.y : c.x; }
    int32_t& alongTarget(Cell& c) const { return kind == LineKind::Column ? c.targetY : c.targetX; }
    // Whether a quop moving away from the shooter has reached coordinate v.
    bool reached(int coordinate, int v) const { return away > 0 ? coordinate >= v : coordinate <= v; }
};

Line lineFacing(ShooterSide side, int shooterIndex) {
    const int i = shooterIndex - 1;
    switch (side) {
        case Top: return {LineKind::Column, i, +1, 240};
        case Right: return {LineKind::Row, i, -1, 0};
        case Bottom: return {LineKind::Column, i, -1, 0};
        case Left: return {LineKind::Row, i, +1, 240};
    }
    return {LineKind::Column, i, +1, 240};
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

void collectFrom(int column, int row, int kind, GroupList& list, std::array<std::array<bool, 10>, 10>& seen) {
    seen[column][row] = true;
    static constexpr int dx[4] = {0, 1, 0, -1};  // up, right, down, left
    static constexpr int dy[4] = {-1, 0, 1, 0};
    for (int d = 0; d < 4; ++d) {
        const int c = column + dx[d], r = row + dy[d];
        if (c < 0 || c >= BoardSize || r < 0 || r >= BoardSize) continue;
        if (board[c][r].kind != kind || seen[c][r]) continue;
        collectFrom(c, r, kind, list, seen);
    }
    if (list.length < 10) list.cells[list.length++] = {column, row};
    else list.cells[9] = {column, row};
}

}  // namespace

void collectGroup(int column, int row, GroupList& list) {
    list.length = 0;
    const int kind = board[column][row].kind;
    if (kind == 0) return;
    std::array<std::array<bool, 10>, 10> seen{};
    collectFrom(column, row, kind, list, seen);
}

int shotScore(const ShotSummary& shot) {
    int sum = 0;
    for (int g = 0; g < shot.groupCount; ++g) sum += 2 * shot.groupSizes[g] - 3;
    return sum * shot.groupCount;
}

void resolveGroups(LineKind kind, int line) {
    ShotSummary& last = playState.lastShot;
    last.quops = 0;
    last.groupCount = 0;
    last.groupSizes.fill(0);
    GroupList group;
    for (int p = 0; p < BoardSize; ++p) {
        const int column = kind == LineKind::Column ? line : p;
        const int row = kind == LineKind::Column ? p : line;
        collectGroup(column, row, group);
        if (group.length >= 3) {
            for (int i = 0; i < group.length; ++i) {
                Cell& cell = board[group.cells[i].column][group.cells[i].row];
                playState.quopsExplodedByKind[cell.kind - 1] += 1;
                cell.kind = 0;
                last.quops += 1;
            }
            last.groupSizes[last.groupCount++] = group.length;
        }
        group.length = 0;
    }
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
    // Records first: the hook may pass the turn to the next player.
    raiseRecords();
    if (AfterShotHook hook = afterShotHookTable[playState.mode]) hook();
    const ShotGoal& goal = playState.shotGoal;
    if (goal.met && goal.met(last, goal.target)) playState.endFlag = 2;
}

void fireShot() {
    PlayState& p = playState;
    const Line line = lineFacing(p.shooterSide, p.shooterIndex);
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

    int hit = -1, far = -1;
    for (int step = 0; step < BoardSize; ++step) {
        const int pos = line.away > 0 ? step : BoardSize - 1 - step;
        if (line.at(pos).kind == 0) continue;
        if (hit < 0) hit = pos;
        far = pos;
    }

    if (hit < 0) {
        // An empty line: the quop crosses the board and is gone. No groups, no hook.
        takeMissPenalty();
        line.alongTarget(quop) = line.endValue;
        flyUntil(line, line.endValue);
    } else {
        const int hitCoordinate = restPosition(hit);
        line.alongTarget(quop) = hitCoordinate;
        flyUntil(line, hitCoordinate - 16 * line.away);  // touching the hit quop

        int gap = -1;
        for (int pos = hit;; pos += line.away) {
            Cell& cell = line.at(pos);
            if (cell.kind == 0) {
                gap = pos;
                break;
            }
            line.alongTarget(cell) += 16 * line.away;
            if (pos == far) break;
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

    p.currentQuop = p.nextQuop;
    drawNextQuop();
}
