// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QString>
#include <QStringList>

// Where the game's pictures and sounds are read from. A file of the name in the current
// folder comes first, so that a player can put faces or sounds of their own beside
// their roster; otherwise the one shipped with the game, from the folders the program
// names at start-up. Needs no application object: the faces are loaded before it.
namespace DataFiles {

// The folders of the shipped files, looked in, in this order, after the current one.
// None until set: then only the current folder counts.
void SetShippedFolders(const QStringList &folders);

// The file to open for `name` ("face1.bmp", "dice.wav"): `name` itself when the current
// folder holds it, else the path of the first shipped one. When neither has it, `name`
// itself, so that opening it fails in the current folder and the error names the file
// as the player knows it.
QString Path(const QString &name);

} // namespace DataFiles
