/*
 * Turns a running game into a stream of JSON lines by two routes. Once per step it compares the
 * current level manager with what it remembered and writes a line for each change; between steps,
 * the ledger listener writes a line for each money entry. Both routes share the level number and
 * the clock kept by the step, and both end in one writer. The stream has to be opened and handed
 * over through start before anything is written.
 */
#include "app/play_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/prefs/store_folder.h"

namespace fc {
namespace {

// Times to the millisecond and money to the cent: enough for a report, short to read.
double rounded(double value, double scale) { return std::round(value * scale) / scale; }
double seconds(double t) { return rounded(t, 1000); }
// Rounding after widening to double drops the float's tail: 0.1f widens to 0.10000000149, and
// round(10.0000001) / 100 gives 0.1, which prints short.
double money(float amount) { return rounded(static_cast<double>(amount), 100); }

const char* eventOf(LedgerEntry::Kind kind) {
  switch (kind) {
    case LedgerEntry::Kind::Payout: return "payout";
    case LedgerEntry::Kind::Purchase: return "purchase";
    case LedgerEntry::Kind::Reward: return "reward";
    case LedgerEntry::Kind::Offline: return "offline";
  }
  return "?";
}

}  // namespace

PlayLog::~PlayLog() {
  // The listener captured this object, so it must be detached before the members go. A log that
  // was never started leaves the listener alone.
  if (out_.is_open()) setLedgerListener({});
}

bool PlayLog::openFile(const std::string& file, std::ofstream& out, std::string* error) {
  // A named pipe or a device would block the game on a reader that may never come (or take
  // the log away from the file a balance run reads): only a regular file, checked without
  // waiting, is then opened as the stream.
  std::string why;
  const int fd = openUserFile(file, O_WRONLY | O_CREAT | O_TRUNC, why);
  if (fd >= 0) {
    close(fd);
    out.open(file, std::ios::out | std::ios::trunc);
    if (out) return true;
    why = std::strerror(errno);
  }
  if (error) *error = "cannot write the play log " + file + ": " + why;
  return false;
}

void PlayLog::start(std::ofstream out) {
  // The stream goes in before the listener is set, because write drops lines while it is closed.
  out_ = std::move(out);
  setLedgerListener([this](const LedgerEntry& e) { onLedger(e); });
}

void PlayLog::write(nlohmann::ordered_json line) {
  if (!out_.is_open()) return;
  out_ << line.dump() << '\n';
  out_.flush();
}

void PlayLog::step(Engine& engine) {
  now_ = engine.time.now;
  AllWorkerController* level = AllWorkerController::Instance;
  if (level != levelSeen_.get()) {
    levelSeen_ = level;
    clearedLogged_ = false;
    if (level) {
      Scene* scene = level->object().scene();
      levelNumber_ = scene ? scene->buildIndex() : -1;
      levelStart_ = now_;
      // Taken as the baseline here, so the comparison at the end of step reports only later
      // changes, not the value the level began with.
      levelGameSeen_ = level->levelGame;
      write({{"t", seconds(now_)},
             {"event", "level_start"},
             {"level", levelNumber_},
             {"round", level->round},
             {"scene", scene ? scene->name() : std::string()},
             {"things", level->t2itemcout},
             {"delivered", level->itemrobbed},
             {"balance", money(level->moneyTotal)},
             {"squad", level->levelWorker},
             {"strength", level->levelStreng},
             {"speed", level->levelSpeed}});
    }
  }
  // levelNumber_ keeps its last value without a level, so ledger lines and the end line still
  // carry it; before the first level it is -1.
  if (!level) return;
  // Without the count check, a level with 0 things would pass as 0 >= 0 and be logged as cleared
  // at once.
  if (!clearedLogged_ && level->t2itemcout > 0 && level->itemrobbed >= level->t2itemcout) {
    clearedLogged_ = true;
    write({{"t", seconds(now_)},
           {"event", "level_cleared"},
           {"level", levelNumber_},
           {"in_level", seconds(now_ - levelStart_)},
           {"things", level->itemrobbed},
           {"balance", money(level->moneyTotal)}});
  }
  if (level->levelGame != levelGameSeen_) {
    levelGameSeen_ = level->levelGame;
    write({{"t", seconds(now_)}, {"event", "next_level"}, {"level", levelNumber_}, {"to", levelGameSeen_}});
  }
}

void PlayLog::onLedger(const LedgerEntry& e) {
  const double now = Engine::hasCurrent() ? Engine::current().time.now : now_;
  nlohmann::ordered_json line = {{"t", seconds(now)}, {"event", eventOf(e.kind)}, {"level", levelNumber_}};
  switch (e.kind) {
    case LedgerEntry::Kind::Payout:
      line["source"] = e.source;
      line["amount"] = money(e.amount);
      break;
    case LedgerEntry::Kind::Purchase:
      line["upgrade"] = e.source;
      line["upgrade_level"] = e.level;
      line["price"] = money(e.amount);
      break;
    case LedgerEntry::Kind::Reward:
    case LedgerEntry::Kind::Offline:
      line["kind"] = e.source;
      line["amount"] = money(e.amount);
      break;
  }
  line["balance"] = money(e.balance);
  write(std::move(line));
}

void PlayLog::finish(Engine& engine) {
  AllWorkerController* level = AllWorkerController::Instance;
  nlohmann::ordered_json line = {{"t", seconds(engine.time.now)}, {"event", "end"}, {"level", levelNumber_}};
  // With no level there is no balance to read, so the key is left out.
  if (level) line["balance"] = money(level->moneyTotal);
  write(std::move(line));
}

}  // namespace fc
