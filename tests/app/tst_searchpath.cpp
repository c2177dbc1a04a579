// Quintaro - a dice game. MIT licence, see LICENSE.
//
// Every program and shared object in the build folder looks for libraries only in
// folders named by an absolute path (or relative to itself): an empty or relative entry
// in its search path is taken from the folder it is started in, so the game started in
// the play folder would load a library dropped there.
#include "ElfFiles.h"

#include <QtTest>

class TestSearchPath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildFolderHoldsThePrograms();
    void noEntryDependsOnTheCurrentFolder_data();
    void noEntryDependsOnTheCurrentFolder();
};

void TestSearchPath::buildFolderHoldsThePrograms() {
    // The scan finds what it is meant to judge.
    const QStringList programs = ElfFiles::ProgramsUnder(QStringLiteral(QUINTARO_BUILD_DIR));
    for (const char *built : {QUINTARO_GAME, QUINTARO_LAUNCHER, QUINTARO_AUDIO_MODULE}) {
        const QString relative =
            QDir(QStringLiteral(QUINTARO_BUILD_DIR)).relativeFilePath(QString::fromUtf8(built));
        QVERIFY2(programs.contains(relative), qPrintable(relative));
    }
}

void TestSearchPath::noEntryDependsOnTheCurrentFolder_data() {
    QTest::addColumn<QString>("file");
    for (const QString &f : ElfFiles::ProgramsUnder(QStringLiteral(QUINTARO_BUILD_DIR))) {
        QTest::newRow(qPrintable(f)) << QStringLiteral(QUINTARO_BUILD_DIR "/") + f;
    }
}

void TestSearchPath::noEntryDependsOnTheCurrentFolder() {
    QFETCH(QString, file);
    QString error;
    const std::optional<QStringList> path = ElfFiles::SearchPath(file, &error);
    QVERIFY2(path, qPrintable(error));
    for (const QString &entry : *path) {
        QVERIFY2(entry.startsWith(QLatin1Char('/')) || entry.startsWith(QLatin1String("$ORIGIN")) ||
                     entry.startsWith(QLatin1String("${ORIGIN}")),
                 qPrintable(QStringLiteral("search path [%1]").arg(path->join(QLatin1Char(':')))));
    }
}

QTEST_GUILESS_MAIN(TestSearchPath)
#include "tst_searchpath.moc"
