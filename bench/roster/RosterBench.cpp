// Quintaro - a dice game. MIT licence, see LICENSE.
// The roster operations at 10^3, 10^5 and 10^6 records (or the counts listed in
// QUINTARO_BENCH_RECORDS, comma-separated, e.g. "100000,1000000,10000000"; mind the disk:
// 10^7 records are 360 MB, and a rebuild holds four such files at once), each against
// its baseline: one buffered read of the roster file (the readers and AppendPlayer) or
// one buffered copy of it (the rebuilds). The machine this runs on may be busy with
// other work, so the baseline is not measured in a run of its own: every iteration times
// the baseline and the operation back to back, in alternating order, and the ratio of
// the two totals is the iteration run's result. Every benchmark is repeated (5 times
// unless --benchmark_repetitions says otherwise) and the table at the end gives the
// medians. The flushes to disk are skipped on both sides (a stand-in for fsync in the
// record layer's table of system calls) and measured separately by the "Synced" rows,
// whose baseline flushes its copy (AppendPlayer flushes its one new record; its
// baseline stays the read). "Clear Selected" (KeepListedPlayers) runs through the
// Players dialog's keep rule, TListKeep, with one name or the first half removed; the
// "StdSet" row makes the same rebuild with a plain unordered_set of the staying names,
// and TListKeepMatch times TListKeep's own match of the removed names against the
// staying ones against the same match on an unordered_set, in memory.

#include "NameList.h"
#include "PlayerFile.h"
#include "RecordFile.h"
#include "SystemCalls.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kChunk = 64 * 1024;
const char *const kMaster = "Master.inf"; // the roster as generated, to restore from
const char *const kCopy = "Copy.inf";

std::string PlayerName(std::int64_t i) {
    std::string name = "Player " + std::to_string(i);
    if (i % 3 == 0)
        name += " the Great"; // names of 8 to 24 bytes
    return name;
}

void CopyFile(const char *from, const char *to, bool sync) {
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        std::abort();
    std::vector<char> buf(kChunk);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0)
            std::abort();
        if (n == 0)
            break;
        if (::write(out, buf.data(), std::size_t(n)) != n)
            std::abort();
    }
    if (sync && ::fsync(out) != 0)
        std::abort();
    ::close(in);
    ::close(out);
}

// One buffered read of the whole roster, in chunks of the size the record layer uses.
void ReadWholeRoster() {
    static std::vector<char> buf(kChunk);
    const int fd = ::open(kRosterFileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    std::int64_t total = 0;
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;)
        total += n;
    ::close(fd);
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(buf.data());
}

// Makes the master roster with n records, unless it already has them, and PlayRec.inf
// from it.
void Prepare(std::int64_t n) {
    static std::int64_t prepared = -1;
    if (prepared != n) {
        TRecordFile f;
        f.Bind(kMaster);
        f.Create();
        for (std::int64_t i = 0; i < n; ++i) {
            TPlayerRec rec = TPlayerRec::FromName(PlayerName(i));
            rec.HighScore = std::int32_t(i % 400);
            f.Write(rec);
        }
        f.Close();
        prepared = n;
    }
    CopyFile(kMaster, kRosterFileName, false);
}

void Restore() {
    CopyFile(kMaster, kRosterFileName, false);
}

// Skips the flushes to disk while it lives.
struct TNoSync {
    TNoSync() {
        SystemCalls::Calls().Fsync = [](int) { return 0; };
    }
    ~TNoSync() { SystemCalls::Calls() = SystemCalls::Defaults(); }
};

using TClock = std::chrono::steady_clock;

template <typename F> double Seconds(F &&f) {
    const TClock::time_point start = TClock::now();
    f();
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// What one iteration does: Setup and Teardown untimed, Baseline and Operation timed
// one after the other, the order alternating from one iteration to the next so that
// neither side always finds the caches as the other left them.
struct TPair {
    std::function<void()> Setup = [] {};
    std::function<void()> Baseline;
    std::function<void()> Operation;
    std::function<void()> Teardown = [] {};
};

void RunPair(benchmark::State &state, const TPair &pair) {
    double operation = 0, baseline = 0;
    std::int64_t iteration = 0;
    for (auto _ : state) {
        pair.Setup();
        double op, base;
        if (iteration++ % 2 == 0) {
            base = Seconds(pair.Baseline);
            op = Seconds(pair.Operation);
        } else {
            op = Seconds(pair.Operation);
            base = Seconds(pair.Baseline);
        }
        pair.Teardown();
        state.SetIterationTime(op);
        operation += op;
        baseline += base;
    }
    const double n = double(iteration);
    state.counters["op_ms"] = operation * 1e3 / n;
    state.counters["base_ms"] = baseline * 1e3 / n;
    state.counters["ratio"] = baseline > 0 ? operation / baseline : 0;
    state.SetBytesProcessed(state.iterations() * state.range(0) * std::int64_t(kRecordSize));
}

void LoadNames(benchmark::State &state) {
    Prepare(state.range(0));
    TPair pair;
    pair.Baseline = ReadWholeRoster;
    pair.Operation = [] {
        TPlayerFiles files;
        std::size_t count = 0, bytes = 0;
        LoadPlayerNames(files, [&](const std::string &name) {
            ++count;
            bytes += name.size();
        });
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(bytes);
    };
    RunPair(state, pair);
}

void ReadRecs(benchmark::State &state) {
    Prepare(state.range(0));
    TPair pair;
    pair.Baseline = ReadWholeRoster;
    pair.Operation = [] {
        std::int64_t sum = 0;
        std::size_t bytes = 0;
        ReadPlayerRecs([] {},
                       [&](const std::string &name, std::int32_t score) {
                           sum += score;
                           bytes += name.size();
                       });
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(bytes);
    };
    RunPair(state, pair);
}

void Append(benchmark::State &state, bool sync) {
    Prepare(state.range(0));
    std::unique_ptr<TNoSync> noSync(sync ? nullptr : new TNoSync);
    TPlayerFiles files;
    files.Roster.Bind(kRosterFileName);
    const off_t size = off_t(state.range(0)) * off_t(kRecordSize);
    TPair pair;
    pair.Baseline = ReadWholeRoster;
    pair.Operation = [&] { AppendPlayer(files, "A newcomer"); };
    pair.Teardown = [&] {
        if (::truncate(kRosterFileName, size) != 0)
            std::abort();
    };
    RunPair(state, pair);
}

// The Players dialog's list as it stands after loading the roster: every player, each
// with its record as the hint.
const TNameList &LoadedList(std::int64_t n) {
    static TNameList list;
    static std::int64_t made = -1;
    if (made != n) {
        list.Clear();
        for (std::int64_t i = 0; i < n; ++i)
            list.Append(PlayerName(i), static_cast<std::uint32_t>(i));
        made = n;
    }
    return list;
}

// Which rows "Clear Selected" removes.
enum class TSelection { OneName, FirstHalf };

std::vector<bool> Removed(std::int64_t n, TSelection selection) {
    std::vector<bool> removed(std::size_t(n), false);
    for (std::int64_t i = 0; i < n; ++i)
        removed[std::size_t(i)] = selection == TSelection::OneName ? i == n / 2 : i < n / 2;
    return removed;
}

// "Clear Selected" as the Players dialog makes it, through TListKeep.
void KeepListed(benchmark::State &state, TSelection selection, bool sync) {
    Prepare(state.range(0));
    const std::int64_t n = state.range(0);
    const TNameList &loaded = LoadedList(n);
    const std::vector<bool> removed = Removed(n, selection);
    TPlayerFiles files;
    files.Roster.Bind(kRosterFileName);
    std::unique_ptr<TNoSync> noSync(sync ? nullptr : new TNoSync);
    TNameList list;
    std::optional<TListKeep> keep;
    TPair pair;
    pair.Setup = [&] {
        Restore();
        list = loaded; // the dialog's list, its hints as loaded, made outside the timing
    };
    pair.Baseline = [sync] { CopyFile(kRosterFileName, kCopy, sync); };
    pair.Operation = [&] {
        KeepListedPlayers(files, [&]() -> TKeepTest {
            keep.emplace(list, removed);
            return [&](std::int64_t record, std::string_view name, std::int64_t newRecord) {
                return keep->Keeps(record, name, newRecord);
            };
        });
        keep.reset();
    };
    RunPair(state, pair);
}

// The same rebuild with the plain keep test on the standard library: a record stays when
// its name is in an unordered_set of the names of the rows that stay.
void KeepListedStdSet(benchmark::State &state, TSelection selection) {
    Prepare(state.range(0));
    const std::int64_t n = state.range(0);
    const TNameList &list = LoadedList(n);
    const std::vector<bool> removed = Removed(n, selection);
    TPlayerFiles files;
    files.Roster.Bind(kRosterFileName);
    TNoSync noSync;
    std::unordered_set<std::string_view> staying;
    TPair pair;
    pair.Setup = Restore;
    pair.Baseline = [] { CopyFile(kRosterFileName, kCopy, false); };
    pair.Operation = [&] {
        KeepListedPlayers(files, [&]() -> TKeepTest {
            staying.clear();
            staying.reserve(list.Size());
            for (std::size_t row = 0; row < list.Size(); ++row)
                if (!removed[row])
                    staying.insert(list.Name(row));
            return [&](std::int64_t, std::string_view name, std::int64_t) {
                return staying.count(name) != 0;
            };
        });
        std::unordered_set<std::string_view>().swap(staying);
    };
    RunPair(state, pair);
}

// TListKeep's match of the removed names against the staying ones (which removed names
// also stay listed), half of the list removed, against the same match on the standard
// library (an unordered_set of the smaller side's names, probed by the other side's);
// no file is touched.
void MatchRemovedNames(benchmark::State &state) {
    const std::int64_t n = state.range(0);
    TNameList list = LoadedList(n);
    const std::vector<bool> removed = Removed(n, TSelection::FirstHalf);
    TPair pair;
    pair.Baseline = [&] {
        std::unordered_set<std::string_view> small;
        small.reserve(list.Size() / 2);
        for (std::size_t row = 0; row < list.Size(); ++row)
            if (removed[row])
                small.insert(list.Name(row));
        std::vector<bool> alsoStays(list.Size(), false);
        for (std::size_t row = 0; row < list.Size(); ++row)
            if (!removed[row] && small.count(list.Name(row)) != 0)
                alsoStays[row] = true;
        benchmark::DoNotOptimize(alsoStays);
    };
    pair.Operation = [&] {
        TListKeep keep(list, removed);
        benchmark::DoNotOptimize(keep);
    };
    RunPair(state, pair);
}

// The end of a game of four players, two of them with a new high score.
void UpdateScores(benchmark::State &state, bool sync) {
    Prepare(state.range(0));
    const std::int64_t n = state.range(0);
    const std::vector<TCardResult> cards{{PlayerName(n / 3), 1000},
                                         {PlayerName(n / 2), 1},
                                         {PlayerName(n - 1), 999},
                                         {"Not on the roster", 300}};
    std::unique_ptr<TNoSync> noSync(sync ? nullptr : new TNoSync);
    TPair pair;
    pair.Setup = Restore;
    pair.Baseline = [sync] { CopyFile(kRosterFileName, kCopy, sync); };
    pair.Operation = [&] { UpdateHighScores(cards); };
    RunPair(state, pair);
}

// The record counts to run: QUINTARO_BENCH_RECORDS when set, else 10^3, 10^5, 10^6.
const std::vector<std::int64_t> &RecordCounts() {
    static const std::vector<std::int64_t> counts = [] {
        std::vector<std::int64_t> list;
        const char *env = std::getenv("QUINTARO_BENCH_RECORDS");
        for (const char *p = env ? env : ""; *p != '\0';) {
            char *end = nullptr;
            const long long n = std::strtoll(p, &end, 10);
            if (end == p)
                break;
            if (n > 0)
                list.push_back(n);
            p = *end == ',' ? end + 1 : end;
        }
        if (list.empty())
            list = {1000, 100000, 1000000};
        return list;
    }();
    return counts;
}

void Sizes(benchmark::internal::Benchmark *b) {
    for (const std::int64_t n : RecordCounts())
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseManualTime();
}

// Keeps each benchmark's median ratio and times (the iteration run's own when there is
// only one repetition), then prints them as a table.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            const std::string key = run.run_name.function_name + "/" + run.run_name.args;
            TResult &r = Results[key];
            r.Ratio = Counter(run, "ratio");
            r.Operation = Counter(run, "op_ms");
            r.Baseline = Counter(run, "base_ms");
            r.Repetitions = run.repetitions;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const struct {
            const char *Operation, *Baseline, *Target;
        } rows[] = {
            {"LoadPlayerNames", "buffered read", "3x"},
            {"ReadPlayerRecs", "buffered read", "3x"},
            {"AppendPlayer", "buffered read", "2x"},
            {"KeepListedPlayers", "buffered copy", "3x"},
            {"KeepListedPlayersHalf", "buffered copy", "3x"},
            {"KeepListedPlayersHalfStdSet", "buffered copy", "-"},
            {"TListKeepMatch", "unordered_set", "-"},
            {"UpdateHighScores", "buffered copy", "3x"},
            {"KeepListedPlayersSynced", "copy, flushed", "-"},
            {"UpdateHighScoresSynced", "copy, flushed", "-"},
            {"AppendPlayerSynced", "buffered read", "-"},
        };
        std::printf("\nMedian ratios, operation time / baseline time of the same iterations "
                    "(operation ms / baseline ms):\n");
        std::printf("%-28s %-14s", "operation", "baseline");
        for (const std::int64_t n : RecordCounts())
            std::printf(" %-22lld", static_cast<long long>(n));
        std::printf(" target\n");
        std::int64_t repetitions = 0;
        for (const auto &row : rows) {
            std::printf("%-28s %-14s", row.Operation, row.Baseline);
            for (const std::int64_t n : RecordCounts()) {
                const auto it = Results.find(std::string(row.Operation) + "/" + std::to_string(n));
                char cell[64] = "-";
                if (it != Results.end()) {
                    const TResult &r = it->second;
                    std::snprintf(cell, sizeof cell, "%.2fx (%.3g/%.3g)", r.Ratio, r.Operation,
                                  r.Baseline);
                    repetitions = r.Repetitions;
                }
                std::printf(" %-22s", cell);
            }
            std::printf(" %s\n", row.Target);
        }
        std::printf("(medians of %lld repetitions)\n", static_cast<long long>(repetitions));
    }

private:
    struct TResult {
        double Ratio = 0, Operation = 0, Baseline = 0;
        std::int64_t Repetitions = 0;
    };

    static double Counter(const Run &run, const char *name) {
        const auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : double(it->second.value);
    }

    std::map<std::string, TResult> Results;
};

} // namespace

BENCHMARK(LoadNames)->Name("LoadPlayerNames")->Apply(Sizes);
BENCHMARK(ReadRecs)->Name("ReadPlayerRecs")->Apply(Sizes);
BENCHMARK_CAPTURE(Append, nosync, false)->Name("AppendPlayer")->Apply(Sizes);
BENCHMARK_CAPTURE(KeepListed, one, TSelection::OneName, false)
    ->Name("KeepListedPlayers")
    ->Apply(Sizes);
BENCHMARK_CAPTURE(KeepListed, half, TSelection::FirstHalf, false)
    ->Name("KeepListedPlayersHalf")
    ->Apply(Sizes);
BENCHMARK_CAPTURE(KeepListedStdSet, half, TSelection::FirstHalf)
    ->Name("KeepListedPlayersHalfStdSet")
    ->Apply(Sizes);
BENCHMARK(MatchRemovedNames)->Name("TListKeepMatch")->Apply(Sizes);
BENCHMARK_CAPTURE(UpdateScores, nosync, false)->Name("UpdateHighScores")->Apply(Sizes);
BENCHMARK_CAPTURE(KeepListed, sync, TSelection::OneName, true)
    ->Name("KeepListedPlayersSynced")
    ->Apply(Sizes);
BENCHMARK_CAPTURE(UpdateScores, sync, true)->Name("UpdateHighScoresSynced")->Apply(Sizes);
BENCHMARK_CAPTURE(Append, sync, true)->Name("AppendPlayerSynced")->Apply(Sizes);

int main(int argc, char **argv) {
    // Repeated by default: a single run on a busy machine says little.
    std::vector<char *> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven =
            repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions",
                                             std::strlen("--benchmark_repetitions")) == 0;
    std::string defaultRepetitions = "--benchmark_repetitions=5";
    if (!repetitionsGiven)
        args.insert(args.begin() + 1, defaultRepetitions.data());
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    // Everything happens in a directory of its own: the roster is opened by plain name.
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/roster-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr || ::chdir(dir.c_str()) != 0)
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    for (const char *name : {kRosterFileName, kScratchFileName, kMaster, kCopy})
        ::unlink(name);
    ::rmdir(dir.c_str());
    benchmark::Shutdown();
    return 0;
}
