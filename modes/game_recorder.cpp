#include "modes/game_recorder.h"

#include "board/board.h"
#include "board/game_clock.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/menu_model.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

const char* const ReplayFolder = "replays";

static_assert(ReplayModeCount == GameModeCount, "a replay holds any game mode");
static_assert(ReplayMaxStars == MaxStars, "a replay holds any star count");

namespace {

enum class Phase { Idle, Recording, Playing };

// The game in progress: what is known of it at its start, and whether it is recorded or
// played back.
struct RecorderSession {
    Phase phase = Phase::Idle;
    Replay current;
    std::array<int, SaveFieldCount> saveAtStart{};
    std::string recordTo;  // --record's file for the next game, "" for last.qrp
    // The playback armed for the next game (armed), then the one under way (Playing).
    bool armed = false;
    GamePlayback playback;
    // The records whose replays go at the next save: erased, and not set again since.
    std::array<bool, RecordCount> erased{};
};
RecorderSession session;

// Where a record stands among the save file's fields.
int saveFieldOf(int Records::*record) { return saveFieldIndex(&(records.*record)); }

std::array<int, SaveFieldCount> saveFields() {
    std::array<int, SaveFieldCount> values{};
    const auto layout = fieldsInFileOrder();
    for (int i = 0; i < SaveFieldCount; ++i) values[i] = *layout[i];
    return values;
}

ReplayStart startState() {
    ReplayStart s;
    s.save = saveFields();
    for (const CarriedValue& v : carriedValues()) s.*v.field = *v.live;
    s.mode = playState.mode;
    s.timeLeft = timeLeftSeen();
    return s;
}

// The stars are decoration, but they draw from the same random numbers as the rules: a
// game's own stars, made from its seed, make its draws the same in every playing of it.
void freshStars(int count) {
    setStarView(MenuStarView);
    starfield.count = 0;
    addStars(count);
}

std::string dateNow() {
    const std::time_t now = platform::wallClock();
    std::tm utc{};
    char text[32] = "unknown";
    if (gmtime_r(&now, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

void keepRecording() {
    Replay& r = session.current;
    r.input = platform::takeRecording();
    r.end = gameEndState();
    if (r.input.steps > MaxReplaySteps) return;
    const std::string text = replayText(r);
    if (text.size() > MaxReplayBytes) return;
    const bool folder = mkdir(ReplayFolder, 0755) == 0 || errno == EEXIST;
    const std::string to = session.recordTo;
    session.recordTo.clear();
    // Each replay replaces its file as the save file is replaced: whole, under a temporary
    // name of its own, so two copies of the game ending games at once never cut each
    // other's replay short. --record's file was found writable at the start; if it fails
    // now, the game goes where every game goes rather than nowhere.
    const bool sent = !to.empty() && replaceFileWhole(to.c_str(), text);
    if (!to.empty() && !sent)
        std::fprintf(stderr, "quopz: the replay could not be written to %s; it goes to %s/last.qrp\n", to.c_str(),
                     ReplayFolder);
    if (!sent && folder) replaceFileWhole((std::string(ReplayFolder) + "/last.qrp").c_str(), text);
    if (!folder) return;
    for (int i = 0; i < RecordCount; ++i) {
        if (records.*recordTable[i].field <= session.saveAtStart[saveFieldOf(recordTable[i].field)]) continue;
        replaceFileWhole(recordReplayPath(i).c_str(), text);
        session.erased[i] = false;
    }
}

// The playback under way is over: its driver judges it.
void endPlayback() {
    void (*ended)() = session.playback.ended;
    session.playback = GamePlayback{};
    if (ended) ended();
}

// The replays of the records SELECT erased, once the zeros are in the save file: until then
// a restart brings the records back, and their replays must still be there.
void removeErasedReplays() {
    for (int i = 0; i < RecordCount; ++i)
        if (session.erased[i]) std::remove(recordReplayPath(i).c_str());
    session.erased.fill(false);
}

// A temporary replay left by a process killed before its rename, taken for the record's
// replay where the record has none: it must read whole and end with the record as stored.
bool rescuesItsRecord(const std::string& file, int record) {
    const int stored = records.*recordTable[record].field;
    struct stat st;
    if (stored == 0 || lstat(recordReplayPath(record).c_str(), &st) == 0 || errno != ENOENT) return false;
    Replay replay;
    if (!readReplayFile(file, replay).empty()) return false;
    return replay.end.save[saveFieldOf(recordTable[record].field)] == stored;
}

}  // namespace

std::string recordReplayPath(int record) {
    return std::string(ReplayFolder) + "/" + recordTable[record].name + ".qrp";
}

void beginGameReplay(ReplayGame game, int level) {
    if (session.phase != Phase::Idle) return;
    if (session.armed) {
        session.armed = false;
        session.phase = Phase::Playing;
        std::srand(unsigned(session.playback.seed));
        freshStars(starfield.count);
        // The log is played once: it moves to the platform rather than being copied.
        platform::startPlayback(std::move(session.playback.log), session.playback.watching);
        return;
    }
    Replay& r = session.current;
    r = Replay{};
    r.version = platform::gameVersion();
    r.date = dateNow();
    r.game = game;
    r.level = level;
    r.start = startState();
    r.start.seed = std::rand();
    session.saveAtStart = r.start.save;
    session.phase = Phase::Recording;
    std::srand(unsigned(r.start.seed));
    freshStars(r.start.stars);
    platform::startRecording();
}

void endGameReplay() {
    const Phase phase = session.phase;
    session.phase = Phase::Idle;
    if (phase == Phase::Recording) keepRecording();
    else if (phase == Phase::Playing) endPlayback();
}

void dropGameReplay() {
    const Phase phase = session.phase;
    session.phase = Phase::Idle;
    if (phase == Phase::Recording) platform::takeRecording();
    else if (phase == Phase::Playing) endPlayback();
}

void noteShotForReplay() {
    if (session.phase == Phase::Idle) return;
    // FNV-1a over what a shot decides: the board, the scores, the counters, the quops.
    uint32_t digest = 2166136261u;
    auto mix = [&](int value) {
        for (int i = 0; i < 4; ++i) {
            digest ^= uint32_t(value >> (8 * i)) & 0xff;
            digest *= 16777619u;
        }
    };
    const PlayState& p = playState;
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) mix(board[x][y].kind);
    for (int score : p.scores) mix(score);
    for (int value : {p.quopsExploded, p.consecutiveMisses, p.currentPlayer, p.currentQuop.kind, p.nextQuop.kind})
        mix(value);
    platform::logCheck(p.shots, digest);
}

void playBackNextGame(GamePlayback playback) {
    session.playback = std::move(playback);
    session.armed = true;
}

std::array<CarriedValue, CarriedValueCount> carriedValues() {
    PlayState& p = playState;
    return {{
        {&ReplayStart::players, &multiPlayerEntry(PlayersEntry).value},
        {&ReplayStart::turnLimit, &multiPlayerEntry(TurnLimitEntry).value},
        {&ReplayStart::currentPlayer, &p.currentPlayer},
        {&ReplayStart::playerCount, &p.playerCount},
        {&ReplayStart::survivalTime, &p.survivalTime},
        {&ReplayStart::turnsLeft, &p.turnsLeft},
        {&ReplayStart::repeatPhase, &repeatPhase},
        {&ReplayStart::volumeDelta, &volumeDelta},
        {&ReplayStart::stars, &starfield.count},
    }};
}

ReplayEnd gameEndState() {
    ReplayEnd e;
    for (int y = 0; y < BoardSize; ++y)
        for (int x = 0; x < BoardSize; ++x) e.board[y * 10 + x] = board[x][y].kind;
    const PlayState& p = playState;
    for (int i = 0; i < 7; ++i) e.scores[i] = p.scores[i];
    e.shots = p.shots;
    e.quopsExploded = p.quopsExploded;
    e.consecutiveMisses = p.consecutiveMisses;
    e.currentPlayer = p.currentPlayer;
    e.save = saveFields();
    return e;
}

void eraseRecordReplays() {
    session.erased.fill(true);
    afterNextSave(removeErasedReplays);
}

void tidyReplayFolder() {
    DIR* folder = opendir(ReplayFolder);
    if (!folder) return;
    std::vector<std::string> entries;
    while (const dirent* e = readdir(folder)) entries.emplace_back(e->d_name);
    closedir(folder);
    for (const std::string& entry : entries) {
        const std::string file = std::string(ReplayFolder) + "/" + entry;
        if (temporaryFileAbandoned(entry, "last.qrp")) std::remove(file.c_str());
        for (int i = 0; i < RecordCount; ++i) {
            if (!temporaryFileAbandoned(entry, std::string(recordTable[i].name) + ".qrp")) continue;
            if (!rescuesItsRecord(file, i) || std::rename(file.c_str(), recordReplayPath(i).c_str()) != 0)
                std::remove(file.c_str());
        }
    }
}

void recordNextGameTo(const std::string& path) { session.recordTo = path; }
