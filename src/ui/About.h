// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QDialog>

// The About dialog: the game's name, version and makers. Its controls are built when it
// is first shown.
class TfrmAboutQuintaro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutQuintaro(QWidget *parent = nullptr);
    void BitBtn1Click();

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void BuildControls();
    bool Built = false;
};
