// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QDialog>

// The About dialog: the game's name, version and makers.
class TfrmAboutQuintaro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutQuintaro(QWidget *parent = nullptr);
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent *e) override;
};
