// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Application.h"
#include "CommandLine.h"
#include "DataFiles.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QStringList>

int main(int argc, char **argv) {
    // The game takes no command line but --help and --version (RunQuintaro answers
    // those); anything else ends it here, before the toolkit could take an option.
    if (CommandLine::Refused(argc, argv)) {
        return CommandLine::MisuseExitCode;
    }
    // The shipped pictures and sounds: beside the program in the build tree, in
    // share/quintaro when installed. Set here, not in RunQuintaro, so that the tests that
    // run the start-up in their own process read only their folder.
    const QString here = QString::fromStdString(ProgramFolder(argc > 0 ? argv[0] : nullptr));
    if (!here.isEmpty()) {
        QStringList shipped = {here};
#ifdef QUINTARO_GAME_TO_DATA
        shipped << QDir(here).filePath(QStringLiteral(QUINTARO_GAME_TO_DATA));
#endif
        DataFiles::SetShippedFolders(shipped);
    }
    return RunQuintaro(argc, argv);
}
