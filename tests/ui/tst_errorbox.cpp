// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Colours.h"
#include "ErrorBox.h"
#include "RecordFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <string>

// An event with two arguments, and a window whose handler takes the first of them and
// raises on a negative one.
class TSender : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void Fired(int value, const QString &text);
};

class TReceiver : public QObject {
    Q_OBJECT
public:
    void Take(int value) {
        if (value < 0) {
            throw std::runtime_error("negative " + std::to_string(value));
        }
        Taken << value;
    }
    QList<int> Taken;
};

// The standard error box: the full-stop rule, the box itself, and the net under the
// handlers.
class TestErrorBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ErrorBox::SetHook({}); }

    void boxText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "File not found"
                                << "File not found.";
        QTest::newRow("digit") << "I/O error 103"
                               << "I/O error 103.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("comma sorts before") << "a,"
                                            << "a,";
        QTest::newRow("hyphen sorts before") << "a-"
                                             << "a-";
        QTest::newRow("blank sorts before") << "a "
                                            << "a ";
        QTest::newRow("bang sorts before") << "Stop!"
                                           << "Stop!";
        QTest::newRow("slash sorts after") << "dir/"
                                           << "dir/.";
        QTest::newRow("question mark sorts after") << "Why?"
                                                   << "Why?.";
        QTest::newRow("latin-1 letter")
            << QString::fromLatin1("Zo\xEB") << QString::fromLatin1("Zo\xEB.");
        QTest::newRow("empty") << ""
                               << "";
    }
    void boxText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::BoxText(message), shown);
    }

    void applicationTitleFromExecutable() {
        // The test program is tst_errorbox; the first letter keeps its case.
        QCOMPARE(ErrorBox::ApplicationTitle(), QStringLiteral("tst_errorbox"));
    }

    void realBoxIsPlainStopOkUnderTitle() {
        QString text;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::StandardButtons buttons;
        int buttonCount = 0;
        QColor textColour;
        QColor background;
        // A dark desktop palette: the box keeps the game's own text on its own face.
        const QPalette desktop = QApplication::palette();
        QPalette dark(QColor(40, 40, 40), QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        QApplication::setPalette(dark);
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            format = box->textFormat();
            buttons = box->standardButtons();
            buttonCount = static_cast<int>(box->buttons().size());
            textColour = box->palette().color(QPalette::WindowText);
            background = box->palette().color(QPalette::Window);
            box->button(QMessageBox::Ok)->click();
        });
        ErrorBox::Show(QStringLiteral("<b>Ann</b> & Bob"));
        QApplication::setPalette(desktop);
        QCOMPARE(textColour, Colours::kWindowText);
        QCOMPARE(background, Colours::kButtonFace);
        QCOMPARE(text, QStringLiteral("<b>Ann</b> & Bob."));
        QCOMPARE(title, QStringLiteral("tst_errorbox"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(buttonCount, 1);
    }

    void guard_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no error") << 0 << QStringList{};
        QTest::newRow("input/output error") << 1 << QStringList{"File not found"};
        QTest::newRow("other exception") << 2 << QStringList{"bad thing"};
        QTest::newRow("not an exception class") << 3 << QStringList{"Unknown error"};
    }
    void guard() {
        QFETCH(int, kind);
        QFETCH(QStringList, messages);
        QStringList shown;
        ErrorBox::SetHook([&shown](const QString &m) { shown << m; });
        bool after = false;
        ErrorBox::Guard([kind] {
            switch (kind) {
            case 1:
                throw EInOutError(2, "File not found");
            case 2:
                throw std::logic_error("bad thing");
            case 3:
                throw 42;
            default:
                break;
            }
        });
        after = true; // the error ends the handler, not the caller
        QCOMPARE(shown, messages);
        QVERIFY(after);
    }

    // A handler wired with Connect gets the signal's arguments; an error it raises is
    // shown and ends that handler only: the sender goes on and the next event reaches it.
    // Once the window is gone, nothing reaches it.
    void connectGuardsTheHandler() {
        QStringList shown;
        ErrorBox::SetHook([&shown](const QString &m) { shown << m; });
        TSender sender;
        auto receiver = std::make_unique<TReceiver>();
        ErrorBox::Connect(&sender, &TSender::Fired, receiver.get(), &TReceiver::Take);
        Q_EMIT sender.Fired(3, QStringLiteral("a"));
        Q_EMIT sender.Fired(-1, QStringLiteral("b"));
        Q_EMIT sender.Fired(5, QStringLiteral("c"));
        QCOMPARE(receiver->Taken, (QList<int>{3, 5}));
        QCOMPARE(shown, QStringList{QStringLiteral("negative -1")});
        receiver.reset();
        Q_EMIT sender.Fired(-2, QStringLiteral("d"));
        QCOMPARE(shown, QStringList{QStringLiteral("negative -1")});
    }
};

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
