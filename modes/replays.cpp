#include "modes/replays.h"

#include "audio/audio.h"
#include "board/board.h"
#include "board/game_clock.h"
#include "gfx/assets.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "menus/options.h"
#include "modes/challenge.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// played. `toPlay` is the replay of --verify or --replay, loaded once.
struct ReplaySession {
    Phase phase = Phase::Idle;
    Replay current;
    std::array<int, SaveFieldCount> saveAtStart{};
    std::string recordTo;  // --record's file for the next game, "" for last.qrp
    bool loaded = false;
    bool playNext = false;  // the next game to begin is the loaded replay's
    bool watching = false;
    Replay toPlay;
    // The verdict of a playback.
    bool ended = false;
    int apartAt = -1;
    std::string problem;
    bool watcherStopped = false;
    // The records whose replays go at the next save: erased, and not set again since.
    std::array<bool, RecordReplayCount> erased{};
};
ReplaySession session;

// The records of the high-score table, in its order, and their replays' names.
struct RecordFile {
    int Records::*record;
    const char* name;
};
constexpr RecordFile recordFiles[RecordReplayCount] = {
    {&Records::overallHighScore, "overall-high-score"},
    {&Records::bestShotScore, "best-shot"},
    {&Records::longestRelTimer, "longest-rel-timer"},
    {&Records::noMissHighScore, "no-miss"},
    {&Records::mostSetsInShot, "most-sets"},
    {&Records::mostQuopsInShot, "most-quops"},
    {&Records::relTimerHighScore, "rel-timer"},
    {&Records::fixedTimerHighScore, "fixed-timer"},
};

std::string readReplayFile(const std::string& path, Replay& replay);

// Where a setting or record stands among the save file's fields.
int saveFieldOf(const int* value) {
    const auto layout = fieldsInFileOrder();
    int field = 0;
    while (layout[field] != value) ++field;
    return field;
}
int saveFieldOf(int Records::*record) { return saveFieldOf(&(records.*record)); }

std::array<int, SaveFieldCount> saveFields() {
    std::array<int, SaveFieldCount> values{};
    const auto layout = fieldsInFileOrder();
    for (int i = 0; i < SaveFieldCount; ++i) values[i] = *layout[i];
    return values;
}

ReplayStart startState() {
    ReplayStart s;
    s.save = saveFields();
    s.players = menus[MultiPlayerMenu][0].value;
    s.turnLimit = menus[MultiPlayerMenu][1].value;
    const PlayState& p = playState;
    s.mode = p.mode;
    s.currentPlayer = p.currentPlayer;
    s.playerCount = p.playerCount;
    s.timeLeft = timeLeftSeen();
    s.survivalTime = p.survivalTime;
    s.turnsLeft = p.turnsLeft;
    s.repeatPhase = repeatPhase;
    s.volumeDelta = volumeDelta;
    s.stars = starfield.count;
    return s;
}

// Puts the game where the replay's game started, through the save file's own reader, the
// settings shown in the options as start-up shows them.
void applyStart(const ReplayStart& s) {
    std::string text;
    for (int value : s.save) text += std::to_string(value) + "\n";
    const int quopSet = settings.quopSet;
    readSaveText(text.data(), text.size());
    showSettingsInOptions();
    // The pictures only change the looks: if the replay's set cannot be loaded, the set
    // already loaded shows the game as well.
    if (settings.quopSet != quopSet) (void)loadPictureSet();
    applyVolume();
    menus[MultiPlayerMenu][0].value = s.players;
    menus[MultiPlayerMenu][1].value = s.turnLimit;
    PlayState& p = playState;
    p.mode = GameMode(s.mode);
    p.currentPlayer = s.currentPlayer;
    p.playerCount = s.playerCount;
    p.timeLeft = s.timeLeft;
    p.survivalTime = s.survivalTime;
    p.turnsLeft = s.turnsLeft;
    repeatPhase = s.repeatPhase;
    volumeDelta = s.volumeDelta;
    starfield.count = s.stars;
}

ReplayEnd endState() {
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
    r.end = endState();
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
    for (int i = 0; i < RecordReplayCount; ++i) {
        if (records.*recordFiles[i].record <= session.saveAtStart[saveFieldOf(recordFiles[i].record)]) continue;
        replaceFileWhole(recordReplayPath(i).c_str(), text);
        session.erased[i] = false;
    }
}

// The replays of the records SELECT erased, once the zeros are in the save file: until then
// a restart brings the records back, and their replays must still be there.
void removeErasedReplays() {
    for (int i = 0; i < RecordReplayCount; ++i)
        if (session.erased[i]) std::remove(recordReplayPath(i).c_str());
    session.erased.fill(false);
}

// A temporary replay left by a process killed before its rename, taken for the record's
// replay where the record has none: it must read whole and end with the record as stored.
bool rescuesItsRecord(const std::string& file, int record) {
    const int stored = records.*recordFiles[record].record;
    struct stat st;
    if (stored == 0 || lstat(recordReplayPath(record).c_str(), &st) == 0 || errno != ENOENT) return false;
    Replay replay;
    if (!readReplayFile(file, replay).empty()) return false;
    return replay.end.save[saveFieldOf(recordFiles[record].record)] == stored;
}

// The watcher's volume keys, as in play: the game being played back never sees them.
void watcherVolume(int direction) { moveVolume(direction * PlayVolumeStep, PlayVolumeLimit); }

void judgePlayback() {
    const Replay& r = session.toPlay;
    session.ended = true;
    const int step = platform::logStep();
    const bool whole = platform::stopPlayback();
    if (platform::playbackDivergence() >= 0) {
        session.apartAt = platform::playbackDivergence();
        session.problem = platform::playbackProblem();
        return;
    }
    // A watcher may end the game early, as they like: there is no verdict then.
    if (session.watching && platform::watcherStopped()) {
        session.ended = false;
        session.watcherStopped = true;
        return;
    }
    if (!whole || step != r.input.steps) {
        session.apartAt = std::min(step, r.input.steps);
        session.problem = "the game ended at frame " + std::to_string(step) + ", the recording at frame " +
                          std::to_string(r.input.steps);
        return;
    }
    ReplayEnd e = endState();
    // The watcher's volume keys move the volume the game keeps: theirs, not the game's.
    if (session.watching)
        for (const int* volume : {&settings.volume, &settings.spareVolume})
            e.save[saveFieldOf(volume)] = r.end.save[saveFieldOf(volume)];
    if (e == r.end) return;
    session.apartAt = step;
    if (e.scores != r.end.scores) session.problem = "the scores differ at the end";
    else if (e.board != r.end.board) session.problem = "the board differs at the end";
    else if (e.save != r.end.save) session.problem = "the records or settings differ at the end";
    else session.problem = "the counters differ at the end";
}

}  // namespace

std::string recordReplayPath(int record) {
    return std::string(ReplayFolder) + "/" + recordFiles[record].name + ".qrp";
}

void beginGameReplay(ReplayGame game, int level) {
    if (session.phase != Phase::Idle) return;
    if (session.playNext) {
        session.playNext = false;
        session.phase = Phase::Playing;
        std::srand(session.toPlay.start.seed);
        freshStars(starfield.count);
        // The log is played once: it moves to the platform rather than being copied, and
        // only its length stays here for the verdict.
        platform::startPlayback(std::move(session.toPlay.input), session.watching);
        return;
    }
    Replay& r = session.current;
    r = Replay{};
    r.version = platform::gameVersion();
    r.date = dateNow();
    r.game = game;
    r.level = level;
    r.start = startState();
    r.start.seed = unsigned(std::rand());
    session.saveAtStart = r.start.save;
    session.phase = Phase::Recording;
    std::srand(r.start.seed);
    freshStars(r.start.stars);
    platform::startRecording();
}

void endGameReplay() {
    const Phase phase = session.phase;
    session.phase = Phase::Idle;
    if (phase == Phase::Recording) keepRecording();
    else if (phase == Phase::Playing) judgePlayback();
}

void dropGameReplay() {
    if (session.phase == Phase::Recording) platform::takeRecording();
    if (session.phase == Phase::Playing) judgePlayback();
    session.phase = Phase::Idle;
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
        for (int i = 0; i < RecordReplayCount; ++i) {
            if (!temporaryFileAbandoned(entry, std::string(recordFiles[i].name) + ".qrp")) continue;
            if (!rescuesItsRecord(file, i) || std::rename(file.c_str(), recordReplayPath(i).c_str()) != 0)
                std::remove(file.c_str());
        }
    }
}

void recordNextGameTo(const std::string& path) { session.recordTo = path; }

namespace {

std::string readReplayFile(const std::string& path, Replay& replay) {
    std::string text;
    const std::string problem = readRegularFile(path.c_str(), MaxReplayBytes, text);
    return problem.empty() ? readReplayText(text.data(), text.size(), replay) : problem;
}

}  // namespace

std::string loadReplayToPlay(const std::string& path, bool watching) {
    const std::string problem = readReplayFile(path, session.toPlay);
    if (!problem.empty()) return problem;
    session.loaded = true;
    session.watching = watching;
    session.ended = false;
    session.apartAt = -1;
    session.problem.clear();
    session.watcherStopped = false;
    return "";
}

bool replayToPlay() { return session.loaded; }

void playLoadedReplay() {
    // Nothing of the player's is written while someone else's game plays, however the
    // playback ends (a watcher's button or a game gone apart leave through the launcher).
    struct SaveFileHold {
        SaveFileHold() { saveFileHeld = true; }
        ~SaveFileHold() { saveFileHeld = false; }
    } hold;
    // A replay is played once; the program leaves after it.
    session.loaded = false;
    session.playNext = true;
    const Replay& r = session.toPlay;
    applyStart(r.start);
    platform::setWatcherVolume(watcherVolume);
    playRandomTrack();
    ScreenEnd end = ScreenEnd::None;
    switch (r.game) {
        case ReplayGame::FreePlay: end = startFreePlay(); break;
        case ReplayGame::FixedTimer: end = startFixedTimer(); break;
        case ReplayGame::RelativeTimer: end = startRelativeTimer(); break;
        case ReplayGame::NoMiss: end = startNoMiss(); break;
        case ReplayGame::MultiPlayer: end = startMultiPlayer(); break;
        case ReplayGame::Level: end = playChallengeLevel(r.level); break;
        case ReplayGame::Tutorial: end = runTutorial(); break;
    }
    // The game hands back as from the menus: their wipe is in its replay.
    handBack(end);
    endGameReplay();
}

bool playbackVerified() { return session.ended && session.apartAt < 0; }

int reportVerification(const std::string& path) {
    const Replay& r = session.toPlay;
    if (session.watcherStopped) return 0;
    if (!session.ended && session.apartAt < 0) {
        session.apartAt = platform::logStep();
        session.problem = "the game did not come to its end";
    }
    if (session.apartAt >= 0) {
        std::fprintf(stderr, "%s: went apart at frame %d: %s\n", path.c_str(), session.apartAt,
                     session.problem.c_str());
        return 1;
    }
    const ReplayEnd& e = r.end;
    std::string score;
    if (r.game == ReplayGame::MultiPlayer) {
        score = "scores";
        for (int p = 1; p <= std::min(6, std::max(1, r.start.players)); ++p) score += " " + std::to_string(e.scores[p]);
    } else {
        score = "score " + std::to_string(e.scores[e.currentPlayer]);
    }
    const int seconds = r.input.steps / 30;
    std::printf("verified: %s, %d shots, %s, %dm %02ds\n", replayGameName(r).c_str(), e.shots, score.c_str(),
                seconds / 60, seconds % 60);
    return 0;
}
