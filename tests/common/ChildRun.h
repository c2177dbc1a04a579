// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "ChildGroup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>

// A test that has to see what only a fresh program sees (a platform theme, a screen, the
// environment a case starts in) runs a program, most often itself, as a child and reads
// what it reports. The child writes one report line a record: "@@tag", then its fields,
// all separated by tabs; everything else it writes is passed over.
namespace ChildRun {

struct TChild {
    QStringList Arguments;
    // The whole environment of the child; empty: this program's own.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // Empty: this test program itself. A relative path is taken from WorkingDirectory.
    QString Program;
    QString WorkingDirectory;
    // With the standard error in Output too; else it goes to the test's own.
    bool MergeErrors = false;
    // Inside a session bus of its own when one can be made: without one each Qt program
    // on X starts one and leaves it behind.
    bool SessionBus = false;
    int TimeoutMs = 120000;
};

struct TResult {
    bool Started = false;
    // False when the child hung (it was killed) or crashed.
    bool NormalExit = false;
    int ExitCode = -1; // -1 unless it exited normally
    QByteArray Output;

    QString Text() const { return QString::fromLocal8Bit(Output); }

    // Empty when the child ran and exited 0, else why not, with what it wrote.
    QString Problem() const {
        if (Started && NormalExit && ExitCode == 0) {
            return {};
        }
        return QStringLiteral("the child failed (exit %1):\n").arg(ExitCode) + Text();
    }

    // The fields after the tag of each report line with this tag that has at least
    // `fields` of them, in the order written.
    QList<QList<QByteArray>> Records(const QByteArray &tag, int fields = 0) const {
        QList<QList<QByteArray>> records;
        for (const QByteArray &line : Output.split('\n')) {
            QList<QByteArray> f = line.split('\t');
            if (f.front() == "@@" + tag && f.size() > fields) {
                f.removeFirst();
                records << f;
            }
        }
        return records;
    }
};

inline TResult Run(const TChild &wanted) {
    QProcess child;
    child.setProcessEnvironment(wanted.Env);
    child.setProcessChannelMode(wanted.MergeErrors ? QProcess::MergedChannels
                                                   : QProcess::ForwardedErrorChannel);
    if (!wanted.WorkingDirectory.isEmpty()) {
        child.setWorkingDirectory(wanted.WorkingDirectory);
    }
    StartGroup(child);
    const QString program =
        wanted.Program.isEmpty() ? QCoreApplication::applicationFilePath() : wanted.Program;
    const QString session = wanted.SessionBus
                                ? QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"))
                                : QString();
    if (!session.isEmpty()) {
        child.start(session, QStringList{QStringLiteral("--"), program} + wanted.Arguments);
    } else {
        child.start(program, wanted.Arguments);
    }
    TResult result;
    result.Started = child.waitForStarted(10000);
    if (!result.Started) {
        result.Output = child.errorString().toLocal8Bit();
        return result;
    }
    if (!child.waitForFinished(wanted.TimeoutMs)) {
        EndGroup(child);
        child.waitForFinished(5000);
        result.Output = child.readAllStandardOutput();
        return result;
    }
    result.NormalExit = child.exitStatus() == QProcess::NormalExit;
    if (result.NormalExit) {
        result.ExitCode = child.exitCode();
    }
    result.Output = child.readAllStandardOutput();
    return result;
}

// The child's side: one report line, at once on its way.
inline void Report(const char *tag, const QStringList &fields) {
    std::printf("@@%s\t%s\n", tag, qPrintable(fields.join(QLatin1Char('\t'))));
    std::fflush(stdout);
}

// A child run once for each key and kept for every case that judges it.
template <typename TFigures> class TRuns {
public:
    struct TRun {
        QString Problem;
        TFigures Figures;
    };

    const TRun &Get(const QString &key, const std::function<void(TRun &)> &run) {
        auto found = Runs.find(key);
        if (found == Runs.end()) {
            found = Runs.emplace(key, TRun{}).first;
            run(found->second);
        }
        return found->second;
    }

private:
    std::map<QString, TRun> Runs;
};

// The program's main: the test itself, or, when the child's variable is set, the child's
// own cases alone (the parent's arguments are not passed on).
template <typename TTest, typename TChildCases>
int Main(int argc, char **argv, const char *childVariable) {
    if (qEnvironmentVariableIsEmpty(childVariable)) {
        TTest test;
        return QTest::qExec(&test, argc, argv);
    }
    TChildCases child;
    return QTest::qExec(&child, QStringList{QCoreApplication::applicationFilePath()});
}

} // namespace ChildRun
