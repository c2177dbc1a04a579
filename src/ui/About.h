// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "DialogLook.h"

// The About dialog: the game's name, version and makers. Its controls are built when it
// is first shown.
class TfrmAboutQuintaro : public TFixedDialog {
    Q_OBJECT
public:
    explicit TfrmAboutQuintaro(QWidget *parent = nullptr);
    void BitBtn1Click();

private:
    void MakeControls() override;
};
