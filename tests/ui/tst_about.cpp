// Quintaro - a dice game. MIT licence, see LICENSE.
#include "About.h"
#include "Controls.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

// The About dialog: its fixed content, and the ways it closes and does not close.
class TestAbout : public QObject {
    Q_OBJECT

    // Runs the dialog modally; act runs inside it. Returns whether the dialog closed by
    // itself (otherwise it is closed by force a little later).
    static bool RunModal(TfrmAboutQuintaro &dlg, const std::function<void()> &act) {
        bool forced = false;
        QTimer::singleShot(0, [&] {
            act();
            QTimer::singleShot(200, &dlg, [&] {
                if (dlg.isVisible()) {
                    forced = true;
                    dlg.done(QDialog::Rejected);
                }
            });
        });
        dlg.exec();
        return !forced;
    }

private Q_SLOTS:
    void content_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("title") << "Label1"
                               << "Quintaro Version 2.0" << QPoint(8, 24);
        QTest::newRow("rights") << "StaticText1"
                                << "Copyright (c) 2026 " QUINTARO_MAKER << QPoint(8, 56);
        QTest::newRow("maker") << "StaticText2"
                               << "Made by " QUINTARO_MAKER << QPoint(8, 72);
        QTest::newRow("web") << "StaticText3" << QUINTARO_HOMEPAGE << QPoint(8, 96);
    }
    void content() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QPoint, place);
        TfrmAboutQuintaro dlg;
        // Nothing is built until the dialog is first shown.
        QVERIFY(dlg.findChildren<QWidget *>().isEmpty());
        dlg.show();
        auto *label = Controls::Find<QLabel>(dlg, name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->pos(), place);
        // Each line is as wide as its text, so none is cut off.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
    }

    void frameIconAndTitle() {
        TfrmAboutQuintaro dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("About Quintaro"));
        QCOMPARE(dlg.minimumSize(), QSize(246, 147));
        QCOMPARE(dlg.maximumSize(), QSize(246, 147));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!dlg.windowIcon().isNull());
        QCOMPARE(dlg.palette().color(QPalette::Window), QColor(166, 202, 240));
        auto *title = Controls::Find<QLabel>(dlg, QStringLiteral("Label1"));
        QVERIFY(title);
        QCOMPARE(title->font().pixelSize(), 16);
        QVERIFY(title->font().bold());
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::blue));
        auto *image = Controls::Find<QLabel>(dlg, QStringLiteral("Image1"));
        QVERIFY(image);
        QCOMPARE(image->geometry(), QRect(200, 8, 32, 32));
        QCOMPARE(image->pixmap().size(), QSize(32, 32));
    }

    // The focused OK shows a mark a player sees at a glance: a good share of its pixels
    // differ from the same button without the focus.
    void okShowsAClearFocusMark() {
        TfrmAboutQuintaro dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto *ok = Controls::Find<QPushButton>(dlg, QStringLiteral("BitBtn1"));
        QVERIFY(ok);
        QVERIFY(ok->hasFocus());
        const QImage marked = ok->grab().toImage();
        ok->clearFocus();
        QVERIFY(!ok->hasFocus());
        const QImage plain = ok->grab().toImage();
        int differ = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                differ += plain.pixel(x, y) != marked.pixel(x, y) ? 1 : 0;
            }
        }
        QVERIFY2(differ * 10 > plain.width() * plain.height(),
                 qPrintable(QStringLiteral("%1 pixels differ").arg(differ)));
    }

    void closes_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("OK clicked") << 0 << true;
        QTest::newRow("Enter on OK") << 1 << true;
        QTest::newRow("keypad Enter on OK") << 4 << true;
        QTest::newRow("close box") << 2 << true;
        QTest::newRow("Escape") << 3 << false;
    }
    void closes() {
        QFETCH(int, how);
        QFETCH(bool, closes);
        TfrmAboutQuintaro dlg;
        // Shown twice: the dialog is the same every time it is opened.
        for (int showing = 0; showing < 2; ++showing) {
            const bool returned = RunModal(dlg, [&] {
                QVERIFY(QTest::qWaitForWindowActive(&dlg));
                auto *ok = Controls::Find<QPushButton>(dlg, QStringLiteral("BitBtn1"));
                QVERIFY(ok);
                QCOMPARE(ok->geometry(), QRect(176, 104, 57, 25));
                // Not a default button: Enter presses it because it has the focus.
                QVERIFY(!ok->isDefault());
                QVERIFY(!ok->autoDefault());
                QCOMPARE(QApplication::focusWidget(), ok);
                switch (how) {
                case 0:
                    QTest::mouseClick(ok, Qt::LeftButton);
                    break;
                case 1:
                    QTest::keyClick(ok, Qt::Key_Return);
                    break;
                case 4:
                    QTest::keyClick(ok, Qt::Key_Enter, Qt::KeypadModifier);
                    break;
                case 2:
                    dlg.close();
                    break;
                default:
                    QTest::keyClick(&dlg, Qt::Key_Escape);
                    break;
                }
            });
            QCOMPARE(returned, closes);
            QCOMPARE(Controls::Find<QLabel>(dlg, QStringLiteral("Label1"))->text(),
                     QStringLiteral("Quintaro Version 2.0"));
        }
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
