// Quintaro - a dice game. MIT licence, see LICENSE.
// The roster operations at 10^3, 10^5 and 10^6 records, each against the baselines of
// the same run: one buffered read of the roster file and one buffered copy of it. The
// flushes to disk are skipped on both sides (the record layer's fault seam skips them)
// and measured separately by the "Synced" benchmarks. At the end the ratios are
// printed: operation time divided by its baseline's.

#include "PlayerFile.h"
#include "RecordFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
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

// Makes PlayRec.inf (and its master copy) with n records, unless it already has them.
void Prepare(std::int64_t n) {
    static std::int64_t prepared = -1;
    if (prepared == n)
        return;
    TRecordFile f;
    f.Bind(kMaster);
    f.Create();
    for (std::int64_t i = 0; i < n; ++i) {
        TPlayerRec rec = TPlayerRec::FromName(PlayerName(i));
        rec.HighScore = std::int32_t(i % 400);
        f.Write(rec);
    }
    f.Close();
    CopyFile(kMaster, kRosterFileName, false);
    prepared = n;
}

void Restore() {
    CopyFile(kMaster, kRosterFileName, false);
}

// Skips the flushes to disk while it lives.
struct TNoSync {
    TNoSync() {
        RecordFaults::SetHook([](RecordFaults::TStep step, const std::string &) {
            RecordFaults::TFault fault;
            fault.Skip = step == RecordFaults::TStep::Sync || step == RecordFaults::TStep::SyncDir;
            return fault;
        });
    }
    ~TNoSync() { RecordFaults::SetHook({}); }
};

void SetBytes(benchmark::State &state) {
    state.SetBytesProcessed(state.iterations() * state.range(0) * std::int64_t(kRecordSize));
}

void BaselineRead(benchmark::State &state) {
    Prepare(state.range(0));
    std::vector<char> buf(kChunk);
    for (auto _ : state) {
        const int fd = ::open(kRosterFileName, O_RDONLY | O_CLOEXEC);
        std::int64_t total = 0;
        for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;)
            total += n;
        ::close(fd);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(buf.data());
    }
    SetBytes(state);
}

void BaselineCopy(benchmark::State &state) {
    Prepare(state.range(0));
    for (auto _ : state)
        CopyFile(kRosterFileName, kCopy, false);
    SetBytes(state);
}

void BaselineCopySynced(benchmark::State &state) {
    Prepare(state.range(0));
    for (auto _ : state)
        CopyFile(kRosterFileName, kCopy, true);
    SetBytes(state);
}

void LoadNames(benchmark::State &state) {
    Prepare(state.range(0));
    TNoSync noSync;
    for (auto _ : state) {
        TPlayerFiles files;
        std::size_t count = 0, bytes = 0;
        LoadPlayerNames(files, [&](const std::string &name) {
            ++count;
            bytes += name.size();
        });
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(bytes);
    }
    SetBytes(state);
}

void ReadRecs(benchmark::State &state) {
    Prepare(state.range(0));
    for (auto _ : state) {
        std::int64_t sum = 0;
        std::size_t bytes = 0;
        ReadPlayerRecs([] {},
                       [&](const std::string &name, std::int32_t score) {
                           sum += score;
                           bytes += name.size();
                       });
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(bytes);
    }
    SetBytes(state);
}

void Append(benchmark::State &state) {
    Prepare(state.range(0));
    TPlayerFiles files;
    files.Roster.Bind(kRosterFileName);
    const off_t size = off_t(state.range(0)) * off_t(kRecordSize);
    for (auto _ : state) {
        AppendPlayer(files, [] { return std::optional<std::string>("A newcomer"); });
        state.PauseTiming();
        if (::truncate(kRosterFileName, size) != 0)
            std::abort();
        state.ResumeTiming();
    }
    SetBytes(state);
}

// "Clear Selected" with one name selected: every other name stays listed.
void KeepListed(benchmark::State &state, bool sync) {
    Prepare(state.range(0));
    const std::int64_t n = state.range(0);
    std::vector<std::string> listed;
    for (std::int64_t i = 0; i < n; ++i)
        if (i != n / 2)
            listed.push_back(PlayerName(i));
    TPlayerFiles files;
    files.Roster.Bind(kRosterFileName);
    std::unique_ptr<TNoSync> noSync(sync ? nullptr : new TNoSync);
    for (auto _ : state) {
        state.PauseTiming();
        Restore();
        std::vector<std::string> list = listed; // the caller's list, made outside the timing
        state.ResumeTiming();
        KeepListedPlayers(files, [&] { return std::move(list); });
    }
    SetBytes(state);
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
    for (auto _ : state) {
        state.PauseTiming();
        Restore();
        state.ResumeTiming();
        UpdateHighScores(cards);
    }
    SetBytes(state);
}

// Restoring the roster between iterations: the same work on the baseline's side.
void BaselineCopyRestored(benchmark::State &state) {
    Prepare(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Restore();
        state.ResumeTiming();
        CopyFile(kRosterFileName, kCopy, false);
    }
    SetBytes(state);
}

void Sizes(benchmark::internal::Benchmark *b) {
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Collects each run's real time per iteration, then prints the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const struct {
            const char *Operation, *Baseline, *Target;
        } rows[] = {
            {"LoadPlayerNames", "BaselineRead", "3x"},
            {"ReadPlayerRecs", "BaselineRead", "3x"},
            {"AppendPlayer", "BaselineRead", "2x"},
            {"KeepListedPlayers", "BaselineCopyRestored", "3x"},
            {"UpdateHighScores", "BaselineCopyRestored", "3x"},
            {"KeepListedPlayersSynced", "BaselineCopySynced", "-"},
            {"UpdateHighScoresSynced", "BaselineCopySynced", "-"},
        };
        std::printf("\nRatios (operation / baseline, real time):\n");
        std::printf("%-26s %-22s %8s %8s %8s   target\n", "operation", "baseline", "10^3", "10^5",
                    "10^6");
        for (const auto &row : rows) {
            std::printf("%-26s %-22s", row.Operation, row.Baseline);
            for (const char *n : {"1000", "100000", "1000000"}) {
                const auto op = Times.find(std::string(row.Operation) + "/" + n + "/real_time");
                const auto base = Times.find(std::string(row.Baseline) + "/" + n + "/real_time");
                if (op == Times.end() || base == Times.end() || base->second <= 0)
                    std::printf(" %8s", "-");
                else
                    std::printf(" %7.2fx", op->second / base->second);
            }
            std::printf("   %s\n", row.Target);
        }
    }

private:
    std::map<std::string, double> Times;
};

} // namespace

BENCHMARK(BaselineRead)->Apply(Sizes);
BENCHMARK(BaselineCopy)->Apply(Sizes);
BENCHMARK(BaselineCopyRestored)->Apply(Sizes);
BENCHMARK(BaselineCopySynced)->Apply(Sizes);
BENCHMARK(LoadNames)->Name("LoadPlayerNames")->Apply(Sizes);
BENCHMARK(ReadRecs)->Name("ReadPlayerRecs")->Apply(Sizes);
BENCHMARK(Append)->Name("AppendPlayer")->Apply(Sizes);
BENCHMARK_CAPTURE(KeepListed, nosync, false)->Name("KeepListedPlayers")->Apply(Sizes);
BENCHMARK_CAPTURE(UpdateScores, nosync, false)->Name("UpdateHighScores")->Apply(Sizes);
BENCHMARK_CAPTURE(KeepListed, sync, true)->Name("KeepListedPlayersSynced")->Apply(Sizes);
BENCHMARK_CAPTURE(UpdateScores, sync, true)->Name("UpdateHighScoresSynced")->Apply(Sizes);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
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
