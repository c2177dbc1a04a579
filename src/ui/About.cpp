// Quintaro - a dice game. MIT licence, see LICENSE.
#include "About.h"
#include "AppIcon.h"
#include "DialogLook.h"
#include "ErrorBox.h"
#include "ScreenFit.h"

#include <QLabel>
#include <QPushButton>

namespace {

QLabel *MakeLine(QWidget *parent, const QString &text, int left, int top) {
    auto *line = new QLabel(text, parent);
    line->setTextFormat(Qt::PlainText);
    line->move(left, top);
    line->adjustSize();
    line->resize(line->width(), 17);
    return line;
}

} // namespace

TfrmAboutQuintaro::TfrmAboutQuintaro(QWidget *parent)
    : TFixedDialog(parent, QStringLiteral("frmAboutQuintaro"), QStringLiteral("About Quintaro"),
                   246, 147) {
    ScreenFit::Keep(*this, {384, 387});
}

void TfrmAboutQuintaro::MakeControls() {
    // Never cut the title: where only a wider face is installed it grows towards the icon.
    DialogLook::BlueLabel(this, QStringLiteral("Quintaro Version 2.0"), {8, 24, 173, 20}, 16);

    auto *Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(200, 8, 32, 32);
    Image1->setPixmap(AppIcon::Picture32());

    // The maker and the web address are the build's identity settings.
    MakeLine(this, QStringLiteral("Copyright (c) 2026 " QUINTARO_MAKER), 8, 56)
        ->setObjectName(QStringLiteral("StaticText1"));
    MakeLine(this, QStringLiteral("Made by " QUINTARO_MAKER), 8, 72)
        ->setObjectName(QStringLiteral("StaticText2"));
    MakeLine(this, QStringLiteral(QUINTARO_HOMEPAGE), 8, 96)
        ->setObjectName(QStringLiteral("StaticText3"));

    auto *BitBtn1 = DialogLook::Button(this, QStringLiteral("BitBtn1"), QStringLiteral("OK"),
                                       {176, 104, 57, 25});
    BitBtn1->setAccessibleDescription(QStringLiteral("Closes this window."));
    ErrorBox::Connect(BitBtn1, &QPushButton::clicked, this, &TfrmAboutQuintaro::BitBtn1Click);
    BitBtn1->setFocus();
}

void TfrmAboutQuintaro::BitBtn1Click() {
    accept();
}
