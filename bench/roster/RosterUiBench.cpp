// Quintaro - a dice game. MIT licence, see LICENSE.
// The roster's steps as the player meets them, at 10^6 and 10^7 players (or the counts
// in QUINTARO_BENCH_RECORDS, comma-separated), with names of 14 and of 30 characters:
// opening the Players dialog, "Add Name To List", "Clear Selected" of the first or the
// second half of the rows, "Clear All", Scores, Display, and the rewrite at the end of a
// game. Each step runs in a child process of its own, which starts as the game does
// (both dialogs made over the roster), and reports:
//   - the time the step held the GUI thread, and the time the event loop then needed
//     before it was idle again (the views' layout), each as a ratio to a plain buffered
//     read or copy of the same roster file, timed in the same child just before;
//   - the memory the child holds after start-up and after the step (VmRSS), and its
//     peak during the step (VmHWM, reset before the step; for "start", the peak of the
//     start-up itself), in bytes a player above a child that starts over an empty
//     roster. QUINTARO_BENCH_STEPS picks steps (comma-separated names as in the table).
// Each step runs three times (QUINTARO_BENCH_REPEATS sets how often) and the run with
// the median ratio is shown. Flushes to disk are skipped on every side (the record
// layer's fault seam skips them), so that the disk's speed does not decide. 10^7
// players need about 1.5 GB in TMPDIR.

#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RecordFile.h"
#include "SystemCalls.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;
constexpr std::size_t kChunk = 64 * 1024;
const char *const kMaster = "Master.inf";

double Seconds(TClock::time_point from) {
    return std::chrono::duration<double>(TClock::now() - from).count();
}

// A unique name of exactly length characters (at least 14).
std::string PlayerName(std::int64_t i, std::size_t length) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08lld", static_cast<long long>(i));
    std::string name = "Player";
    name.append(length - 6 - 8, '-');
    return name + digits;
}

void MakeMaster(std::int64_t records, std::size_t length) {
    std::ofstream out(kMaster, std::ios::binary | std::ios::trunc);
    std::vector<unsigned char> buf;
    buf.reserve(kChunk);
    for (std::int64_t i = 0; i < records; ++i) {
        TPlayerRec rec = TPlayerRec::FromName(PlayerName(i, length));
        rec.HighScore = static_cast<std::int32_t>(i % 400);
        const TRecordBytes bytes = EncodePlayerRec(rec);
        buf.insert(buf.end(), bytes.begin(), bytes.end());
        if (buf.size() + kRecordSize > kChunk) {
            out.write(reinterpret_cast<const char *>(buf.data()), std::streamsize(buf.size()));
            buf.clear();
        }
    }
    out.write(reinterpret_cast<const char *>(buf.data()), std::streamsize(buf.size()));
}

// The baselines: one buffered copy and one buffered read of a file.
void CopyFile(const char *from, const char *to) {
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        std::abort();
    std::vector<char> buf(kChunk);
    for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;)
        if (::write(out, buf.data(), std::size_t(n)) != n)
            std::abort();
    ::close(in);
    ::close(out);
}

void ReadFile(const char *path) {
    std::vector<char> buf(kChunk);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    volatile std::int64_t total = 0;
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;)
        total = total + n;
    ::close(fd);
}

// VmRSS or VmHWM of this process, in bytes.
std::int64_t StatusBytes(const char *field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::atoll(line.c_str() + n + 1) * 1024;
    return -1;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs the event loop until nothing is left to do (a view's delayed layout included).
void Settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

template <typename T> T *Named(QWidget &in, const char *name) {
    T *w = in.findChild<T *>(QString::fromLatin1(name));
    if (w == nullptr)
        std::abort();
    return w;
}

// One step in this process; prints "held settle baseline rssStart peak rssAfter".
int RunChild(const std::string &step, std::int64_t records, std::size_t length) {
    // Flushes to disk are skipped; every other step is made.
    SystemCalls::Calls().Fsync = [](int) { return 0; };
    auto start = TClock::now();
    CopyFile(kMaster, kRosterFileName);
    const double copyTime = Seconds(start);
    start = TClock::now();
    ReadFile(kRosterFileName);
    const double readTime = Seconds(start);

    int argc = 1;
    char name[] = "bench_roster_ui";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // "start": the start-up's roster steps, the list loaded and the table made.
    start = TClock::now();
    TfrmPlayerEntry players;
    TfrmPlayerScores scores;
    const double startTime = Seconds(start);
    Settle();
    const std::int64_t rssStart = StatusBytes("VmRSS:");
    // The start-up's own peak: what loading the roster needed at most.
    const std::int64_t startPeak = StatusBytes("VmHWM:");

    // What the step needs first, untimed: the Players dialog on screen.
    const bool inPlayers =
        step != "open" && step != "scores" && step != "rewrite" && step != "start";
    if (inPlayers) {
        players.show();
        Settle();
    }
    double baseline =
        step == "clear-first" || step == "clear-second" || step == "clear-all" || step == "rewrite"
            ? copyTime
            : readTime;
    if (step == "clear-first" || step == "clear-second") {
        QListView *list = Named<QListView>(players, "lstCurrentPlayers");
        const QAbstractItemModel *model = list->model();
        const int half = model->rowCount() / 2;
        const int first = step == "clear-first" ? 0 : half;
        const int last = step == "clear-first" ? half - 1 : model->rowCount() - 1;
        list->selectionModel()->select(
            QItemSelection(model->index(first, 0), model->index(last, 0)),
            QItemSelectionModel::Select);
        Settle();
    }
    if (step == "add")
        Named<QLineEdit>(players, "edtNameEntry")->setText(QStringLiteral("Newcomer"));

    ResetPeak();
    start = TClock::now();
    if (step == "open") {
        players.show();
    } else if (step == "add") {
        Named<QPushButton>(players, "btnAddToList")->click();
    } else if (step == "clear-first" || step == "clear-second") {
        Named<QPushButton>(players, "btnRemove")->click();
    } else if (step == "clear-all") {
        Named<QPushButton>(players, "btnClearAll")->click();
    } else if (step == "scores") {
        scores.show();
    } else if (step == "rewrite") {
        UpdateHighScores({{PlayerName(records / 2, length), 1000},
                          {PlayerName(records - 1, length), 1000},
                          {"Nobody", 5}});
    }
    const double held = step == "start" ? startTime : Seconds(start);
    start = TClock::now();
    Settle();
    const double settle = Seconds(start);
    const std::int64_t peak = step == "start" ? startPeak : StatusBytes("VmHWM:");
    if (step == "scores") {
        scores.hide();
        Settle();
    }
    const std::int64_t rssAfter = StatusBytes("VmRSS:");
    std::printf("%.6f %.6f %.6f %lld %lld %lld\n", held, settle, baseline,
                static_cast<long long>(rssStart), static_cast<long long>(peak),
                static_cast<long long>(rssAfter));
    return 0;
}

struct TResult {
    double Held = 0, Settle = 0, Baseline = 0;
    std::int64_t RssStart = 0, Peak = 0, RssAfter = 0;
};

TResult Spawn(const std::string &self, const std::string &step, std::int64_t records,
              std::size_t length) {
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0)
            ::dup2(null, 2); // the toolkit's notes about the session stay out of the table
        const std::string r = std::to_string(records), l = std::to_string(length);
        ::execl(self.c_str(), self.c_str(), "--step", step.c_str(), r.c_str(), l.c_str(),
                static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "step %s at %lld failed\n", step.c_str(), (long long)records);
        std::exit(1);
    }
    TResult r;
    long long a, b, c;
    std::istringstream in(out);
    in >> r.Held >> r.Settle >> r.Baseline >> a >> b >> c;
    r.RssStart = a;
    r.Peak = b;
    r.RssAfter = c;
    return r;
}

} // namespace

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 5 && std::strcmp(argv[1], "--step") == 0)
        return RunChild(argv[2], std::atoll(argv[3]), std::size_t(std::atoll(argv[4])));

    std::vector<std::int64_t> sizes{1000000, 10000000};
    if (const char *env = std::getenv("QUINTARO_BENCH_RECORDS")) {
        sizes.clear();
        std::istringstream in(env);
        for (std::string item; std::getline(in, item, ',');)
            sizes.push_back(std::atoll(item.c_str()));
    }
    int repeats = 3;
    if (const char *env = std::getenv("QUINTARO_BENCH_REPEATS"))
        repeats = std::max(1, std::atoi(env));
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/roster-ui-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr || ::chdir(dir.c_str()) != 0)
        return 1;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    self[n] = '\0';

    std::vector<std::string> steps{"start",        "open",      "add",    "clear-first",
                                   "clear-second", "clear-all", "scores", "rewrite"};
    if (const char *env = std::getenv("QUINTARO_BENCH_STEPS")) {
        steps.clear();
        std::istringstream in(env);
        for (std::string item; std::getline(in, item, ',');)
            steps.push_back(item);
    }
    std::printf("%-9s %4s %-13s %9s %9s %7s %7s %9s %9s %9s\n", "players", "name", "step", "held s",
                "settle s", "held/b", "all/b", "B/p start", "B/p peak", "B/p after");
    for (const std::size_t length : {std::size_t(14), std::size_t(30)}) {
        MakeMaster(0, length);
        const TResult empty = Spawn(self, "start", 0, length);
        for (const std::int64_t records : sizes) {
            MakeMaster(records, length);
            for (const std::string &step : steps) {
                // The machine may be busy with other work: each step runs repeats times
                // and the run with the median ratio is shown.
                std::vector<TResult> runs;
                for (int i = 0; i < repeats; ++i)
                    runs.push_back(Spawn(self, step, records, length));
                std::sort(runs.begin(), runs.end(), [](const TResult &a, const TResult &b) {
                    return (a.Held + a.Settle) / a.Baseline < (b.Held + b.Settle) / b.Baseline;
                });
                const TResult r = runs[runs.size() / 2];
                const double per = double(records);
                std::printf("%-9lld %4zu %-13s %9.3f %9.3f %7.2f %7.2f %9.1f %9.1f %9.1f\n",
                            static_cast<long long>(records), length, step.c_str(), r.Held, r.Settle,
                            r.Held / r.Baseline, (r.Held + r.Settle) / r.Baseline,
                            double(r.RssStart - empty.RssStart) / per,
                            double(r.Peak - empty.RssStart) / per,
                            double(r.RssAfter - empty.RssStart) / per);
                std::fflush(stdout);
            }
        }
    }
    ::unlink(kMaster);
    ::unlink(kRosterFileName);
    ::unlink(kScratchFileName);
    ::rmdir(dir.c_str());
    return 0;
}
