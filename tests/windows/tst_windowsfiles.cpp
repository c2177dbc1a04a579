// Quintaro - a dice game. MIT licence, see LICENSE.
// The record layer on Windows' own file API: the I/O error the game shows for a cause
// is the one it shows on Linux for the same cause, a roster in a folder named in any
// script is read and rewritten, and a rewrite replaces a roster the game itself holds
// open, which Windows does not allow of an open file.

#include "PlayerFile.h"
#include "RecordFile.h"
#include "RosterCase.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// The code a checked primitive raised, or 0.
template <typename F> int CodeOf(F &&f) {
    try {
        f();
    } catch (const EInOutError &e) {
        return e.ErrorCode();
    }
    return 0;
}

std::wstring Wide(const std::string &utf8) {
    return QString::fromStdString(utf8).toStdWString();
}

void WriteFileBytes(const std::string &path, const QByteArray &bytes) {
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestWindowsFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Case = std::make_unique<RosterCase::TCase>(); }
    void cleanup() { Case.reset(); }

    // Another program holds the roster open and shares nothing: "File access denied".
    void heldWithoutSharingIsAccessDenied() {
        WriteFileBytes(kRosterFileName, QByteArray(36, '\0'));
        const HANDLE other = CreateFileW(L"PlayRec.inf", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(other != INVALID_HANDLE_VALUE);
        TRecordFile f;
        f.Bind(kRosterFileName);
        const int code = CodeOf([&] { f.Open(); });
        CloseHandle(other);
        QCOMPARE(code, kIoAccessDenied);
        QCOMPARE(InOutErrorMessage(code), std::string("File access denied"));
    }

    // The same causes as on Linux, the same codes.
    void causesGiveTheirCodes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::newRow("missing file") << QStringLiteral("absent.inf") << kIoFileNotFound;
        QTest::newRow("missing folder") << QStringLiteral("nowhere/PlayRec.inf") << kIoFileNotFound;
        QTest::newRow("a file as a folder")
            << QStringLiteral("plain.txt/PlayRec.inf") << kIoInvalidFilename;
        QTest::newRow("a folder as the file") << QStringLiteral("folder") << kIoAccessDenied;
    }
    void causesGiveTheirCodes() {
        QFETCH(QString, path);
        QFETCH(int, code);
        WriteFileBytes("plain.txt", "x");
        QVERIFY(QDir().mkpath(QStringLiteral("folder")));
        TRecordFile f;
        f.Bind(path.toStdString());
        QCOMPARE(CodeOf([&] { f.Open(); }), code);
    }

    // A folder named in several scripts holds the roster: every operation reaches it.
    void folderInAnyScript() {
        const std::string folder =
            "\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0 \xe6\xb8\xb8\xe6\x88\xb2 "
            "\xce\xa0\xce\xb1\xce\xb9\xcf\x87\xce\xbd\xce\xaf\xce\xb4\xce\xb9";
        QVERIFY(CreateDirectoryW(Wide(folder).c_str(), nullptr));
        QVERIFY(QDir::setCurrent(QString::fromStdString(folder)));
        TPlayerFiles files;
        std::vector<std::string> names;
        LoadPlayerNames(files, [&](const std::string &n) { names.push_back(n); });
        AppendPlayer(files, "Anna");
        AppendPlayer(files, "Bert");
        UpdateHighScores({{"Bert", 99}});
        std::vector<std::pair<std::string, std::int32_t>> read;
        ReadPlayerRecs([] {},
                       [&](const std::string &n, std::int32_t s) { read.emplace_back(n, s); });
        const std::vector<std::pair<std::string, std::int32_t>> expected{{"Anna", 0}, {"Bert", 99}};
        QCOMPARE(read, expected);
        QVERIFY(QDir::setCurrent(Case->Path()));
        const std::wstring inside = Wide(folder) + L"\\PlayRec.inf";
        QVERIFY(GetFileAttributesW(inside.c_str()) != INVALID_FILE_ATTRIBUTES);
    }

    // The player dialog holds the roster open while a game's end rewrites it: the
    // rewrite replaces it, and the dialog's handle then reads the new roster.
    void rewriteReplacesARosterHeldOpen() {
        TPlayerFiles files;
        std::vector<std::string> names;
        LoadPlayerNames(files, [&](const std::string &n) { names.push_back(n); });
        AppendPlayer(files, "Anna");
        OpenPlayerFile(files);
        QVERIFY(files.Roster.IsOpen());
        UpdateHighScores({{"Anna", 50}});
        TPlayerRec rec;
        files.Roster.Seek(0);
        files.Roster.Read(rec);
        QCOMPARE(rec.HighScore, 50);
        QVERIFY(GetFileAttributesW(L"TempInf.inf") == INVALID_FILE_ATTRIBUTES);
    }

private:
    std::unique_ptr<RosterCase::TCase> Case;
};

QTEST_GUILESS_MAIN(TestWindowsFiles)
#include "tst_windowsfiles.moc"
